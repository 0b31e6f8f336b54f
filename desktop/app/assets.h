#pragma once

// The front end stored in the executable: each file of frontend/dist
// compressed with brotli under its absolute path ("/index.html").

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plovern_lib {

struct EmbeddedFile {
  const char* path;
  const unsigned char* data;
  std::size_t size;
};

// The files the build embedded, sorted by path.
std::span<const EmbeddedFile> embedded_files();

// The brotli stream decompressed, or none when it is not a whole valid one.
std::optional<std::string> decompress_brotli(std::string_view compressed);

class AssetSet {
 public:
  explicit AssetSet(std::span<const EmbeddedFile> files) : files_(files) {}
  static AssetSet embedded() { return AssetSet(embedded_files()); }

  // The file's bytes, decompressed anew on every call; none when no file has
  // exactly that path.
  std::optional<std::string> get(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

 private:
  std::span<const EmbeddedFile> files_;
};

// The MIME type for a path's extension.
std::string_view mime_type(std::string_view path);

}  // namespace plovern_lib

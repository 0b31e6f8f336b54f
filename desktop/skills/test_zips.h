/*
 * Writes a zip archive in memory and returns its bytes, so tests need no file on disk. Entries
 * carry their own host and attributes, which lets a test claim file kinds and modes that the disk
 * never held.
 */
#pragma once

// Zip archives built with libzip for the skills' tests: each entry with the
// host it claims to be made on and its external attributes. For tests only.

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plovern_lib::skills::testing {

inline constexpr std::uint8_t unix_host = ZIP_OPSYS_UNIX;
inline constexpr std::uint8_t dos_host = ZIP_OPSYS_DOS;

struct ZipEntry {
  std::string name;
  std::string contents;
  std::uint8_t host = unix_host;
  // For a Unix host the mode sits in the upper 16 bits: 0100644 is a regular file, rw-r--r--.
  std::uint32_t attributes = 0100644u << 16;
};

// The mode includes the file type, so 0120777 would make the entry a symbolic link.
inline ZipEntry unix_file(std::string name, std::string contents, std::uint32_t mode = 0100644) {
  return {std::move(name), std::move(contents), unix_host, mode << 16};
}

inline std::string skill_zip_of(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close gives up the archive's hold on the source; this second reference keeps the buffer
  // for reading afterwards.
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  for (const auto& entry : entries) {
    zip_source_t* part = nullptr;
    // malloc(0) may return null, so an empty file gets no buffer.
    if (entry.contents.empty()) {
      part = zip_source_buffer(archive, nullptr, 0, 0);
    } else {
      void* copy = std::malloc(entry.contents.size());
      std::memcpy(copy, entry.contents.data(), entry.contents.size());
      // The final 1 hands the copy to libzip, which frees it.
      part = zip_source_buffer(archive, copy, entry.contents.size(), 1);
    }
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), part, ZIP_FL_ENC_RAW);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, entry.host, entry.attributes);
  }
  // The entries are written into the buffer here, so reading has to come after.
  zip_close(archive);
  zip_source_open(out);
  zip_source_seek(out, 0, SEEK_END);
  const auto size = zip_source_tell(out);
  zip_source_seek(out, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&error);
  return bytes;
}

inline std::string skill_md(const std::string& name = "pdf") {
  return "---\nname: " + name + "\ndescription: Reads PDFs.\n---\nRead it.\n";
}

}  // namespace plovern_lib::skills::testing

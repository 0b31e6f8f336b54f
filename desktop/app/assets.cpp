/*
 * Finds a file in the sorted table of embedded files, inflates its brotli stream into a new
 * string, and maps a path's extension to a MIME type. A lookup passes its hit straight to the
 * decompressor, so an unknown path and a damaged stream both come back as none.
 */
#include "desktop/app/assets.h"

#include <algorithm>
#include <cstdint>

#include <brotli/decode.h>

namespace plovern_lib {

std::optional<std::string> decompress_brotli(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(compressed.size());
  const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  std::size_t available_in = compressed.size();
  BrotliDecoderResult result;
  do {
    uint8_t buffer[16384];
    uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // available_out is the room left over: if the decoder leaves 16284 of the 16384 bytes unused,
    // 100 are appended.
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // A truncated stream leaves the loop asking for more input, and bytes after the stream's end
  // stay in available_in; both are refused.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

std::optional<std::string> AssetSet::get(std::string_view path) const {
  // The binary search needs files_ sorted by path. It gives the first path not less than the
  // wanted one, so equality is still checked below.
  auto found = std::lower_bound(files_.begin(), files_.end(), path,
                                [](const EmbeddedFile& f, std::string_view p) { return std::string_view(f.path) < p; });
  if (found == files_.end() || std::string_view(found->path) != path || !found->data) return std::nullopt;
  return decompress_brotli({reinterpret_cast<const char*>(found->data), found->size});
}

std::string_view mime_type(std::string_view path) {
  // Only the last dot counts, and case matters: "/a.min.js" gives "js", while "/A.JS" falls
  // through to the default.
  auto dot = path.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? "" : path.substr(dot + 1);
  if (ext == "html") return "text/html";
  if (ext == "js") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "json") return "application/json";
  if (ext == "woff2") return "font/woff2";
  return "application/octet-stream";
}

}  // namespace plovern_lib

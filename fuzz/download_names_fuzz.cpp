// An asset's name from the library, as a download's file name: whatever the
// name, the result and its numbered forms are one final component of a
// folder (never empty, ".", "..", nor holding "/", "\", ":", NUL or another
// control character), never reordered on screen (no bidirectional
// control), never starting or ending with white space, and a numbered form
// never equals the name itself. The same bytes read as a download's mark:
// one read names an absolute path to a temporary of our form, and reads
// back the same once written again.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/state/download_names.h"
#include "unicode/unicode.h"

namespace {

bool one_component(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

bool shows_as_written(std::string_view name) {
  for (const std::string_view control : {"\u061c", "\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d",
                                         "\u202e", "\u2066", "\u2067", "\u2068", "\u2069"})
    if (name.find(control) != std::string_view::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string name = plovern_lib::state::download_file_name(input);
  if (!one_component(name) || !shows_as_written(name)) std::abort();
  if (plovern_core::unicode::trim(name) != name) std::abort();
  if (plovern_lib::state::numbered_file_name(name, 0) != name) std::abort();
  for (std::uint64_t n : {std::uint64_t{1}, std::uint64_t{10}, UINT64_MAX}) {
    const std::string numbered = plovern_lib::state::numbered_file_name(name, n);
    if (!one_component(numbered) || !shows_as_written(numbered) || numbered == name) std::abort();
  }
  if (const auto mark = plovern_lib::state::read_partial_mark(input)) {
    if (!mark->temporary.is_absolute() ||
        !plovern_lib::state::is_partial_download_name(mark->temporary.filename().native()))
      std::abort();
    if (plovern_lib::state::read_partial_mark(plovern_lib::state::write_partial_mark(*mark)) != mark)
      std::abort();
  }
  return 0;
}

// A file the page sends as a call's raw body: the first line is the
// x-name header, the second x-mime (absent when there is no second line),
// the rest the body. A name read is valid UTF-8, a type is never empty, and
// the bytes are the body's.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/commands/call_upload.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  plovern_lib::shell::Call call;
  const auto first = input.find('\n');
  call.headers["x-name"] = std::string(input.substr(0, first));
  std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
  if (first != std::string_view::npos) {
    const auto second = rest.find('\n');
    call.headers["x-mime"] = std::string(rest.substr(0, second));
    rest = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  }
  call.body = std::string(rest);
  auto upload = plovern_lib::commands::read_call_upload(call);
  if (!upload) return 0;
  if (!plovern_core::unicode::is_valid_utf8(upload->name) || upload->mime.empty() || upload->bytes != rest)
    std::abort();
  return 0;
}

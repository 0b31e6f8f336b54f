/*
 * Turns a call that carries a file as its raw body into a name, a type and bytes. Text headers
 * must be printable ASCII, so names travel percent-encoded and are decoded here into valid UTF-8.
 * A missing body or name is an error, while a missing or unprintable type falls back to one judged
 * from the decoded name.
 */
#include "desktop/commands/call_upload.h"

#include <fmt/format.h>

#include <algorithm>

#include "files/mime.h"
#include "unicode/unicode.h"

namespace plovern_lib::commands {

namespace {

bool printable_ascii(std::string_view text, bool tabs) {
  return std::ranges::all_of(text, [tabs](char c) { return (c >= 0x20 && c <= 0x7E) || (tabs && c == '\t'); });
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decoded_name(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the sign; otherwise the sign is kept, so "100%" stays
    // as it is and "%41" becomes "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return plovern_core::unicode::to_valid_utf8(bytes);
}

Result<std::string> read_text_header(const shell::Call& call, std::string_view name) {
  const auto found = call.headers.find(name);
  if (found == call.headers.end() || !printable_ascii(found->second, true))
    return std::unexpected(fmt::format("say the file's {}", name));
  return found->second;
}

Result<CallUpload> read_call_upload(shell::Call& call) {
  if (!call.body) return std::unexpected(std::string("send the file's bytes as the call's body"));
  auto name = read_text_header(call, "x-name");
  if (!name) return std::unexpected(std::move(name.error()));
  // Moves the bytes out, so a call can be read just once: its body would still count as present
  // afterwards.
  CallUpload upload{percent_decoded_name(*name), {}, std::move(*call.body)};
  const auto mime = call.headers.find("x-mime");
  if (mime != call.headers.end() && !mime->second.empty() && printable_ascii(mime->second, false))
    upload.mime = mime->second;
  else
    upload.mime = std::string(plovern_core::files::mime_type_of_file_name(upload.name));
  return upload;
}

}  // namespace plovern_lib::commands

// Arbitrary bytes as a message text with mentions.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "messages/mentions.h"
#include "unicode/unicode.h"

using namespace plovern_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Mentions only ever give way to their labels.
  if (messages::plain_mentions(text).size() > text.size()) std::abort();
  const std::string title = messages::title_of_text(text);
  if (unicode::count_chars(title) > messages::title_chars + 1) std::abort();
  if (title.find('\n') != std::string::npos) std::abort();
  return 0;
}

#pragma once

// Mentions in message texts: `@[label](kind:id)` names an item and shows its
// label. These make such a text plain, and give it a one-line title.

#include <cstddef>
#include <string>
#include <string_view>

namespace plovern_core::messages {

// Characters a title keeps before its ellipsis.
inline constexpr std::size_t title_chars = 60;

// The text with every well-formed mention replaced by its label (escapes
// resolved); everything else copied unchanged. Linear in the text's length.
std::string plain_mentions(std::string_view text);

// The first line of the plain text, trimmed, cut to 60 characters at its last
// space and ended with "…" when longer; empty for a text of white space.
std::string title_of_text(std::string_view text);

}  // namespace plovern_core::messages

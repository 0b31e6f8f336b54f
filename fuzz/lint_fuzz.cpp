// Arbitrary text through the lint against a strict brief: findings only, in
// the fixed order, each span inside the text and never empty.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "strategy/brief.h"
#include "strategy/lint.h"
#include "unicode/characters.h"

namespace {
using namespace plovern_core::strategy;

// Each input's first byte chooses the rules: bits 0-1 the hashtag limit, bit 2 the emoji rule, bit
// 3 the link rule, bits 4-5 the task. 0x2D gives 1 hashtag, no emoji, links in the first comment
// and task 2.
brief::Brief strict(std::uint8_t selector) {
  org::Strategy org;
  org.style.avoid = {"delve", "game-changer", "go go", "\u0643\u062a\u0627\u0628", "\u0130", "\u0640"};
  org.style.prefer = {{"customers", {"users", "\u00e9t\u00e9"}}};
  org.style.length.post = 40;
  org.style.length.comment = 20;
  org.style.hashtags = selector & 3;
  org.style.emoji = (selector & 4) ? style::Emoji::never : style::Emoji::sparing;
  org.style.links = (selector & 8) ? style::Links::first_comment : style::Links::never;
  org.style.mentions = false;
  return brief::make_brief(org, {}, static_cast<brief::Task>((selector >> 4) & 3));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Spans are held against the count of decoded characters, since a byte count would let a span
  // past the end of non-ASCII text go unnoticed.
  const std::size_t chars = plovern_core::unicode::decode(text).size();
  const auto findings = lint::lint_text(text, strict(data[0]));
  int last = -1;
  for (const auto& f : findings) {
    const int kind = static_cast<int>(f.kind);
    if (kind < last) std::abort();
    // Kinds up to preferred_term may come several times in a row; a later kind may come once at
    // most.
    if (kind > static_cast<int>(lint::Kind::preferred_term) && kind == last) std::abort();
    last = kind;
    if (f.says.empty()) std::abort();
    if (f.span && (f.span->from >= f.span->to || f.span->to > chars)) std::abort();
  }
  return 0;
}

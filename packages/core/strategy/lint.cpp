/*
 * Decodes the text once into code points and runs a fixed series of checks over it, each appending
 * to one list of findings. The word checks search a `Normalised` copy, which may differ in length
 * from the text, and go back through its `origin` table to find positions. The other checks work
 * on the text itself or on a copy of equal length, so their indices need no translation. Every
 * span thus refers to the same decoded text, and `slice` can quote a match as it was written.
 */
#include "strategy/lint.h"

#include <fmt/format.h>

#include <unordered_map>

#include "unicode/characters.h"
#include "unicode/unicode.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(lint_::Kind);
PLOVERN_JSON_CODEC(lint_::Span);
PLOVERN_JSON_CODEC(lint_::Finding);
}  // namespace plovern_core::json

namespace plovern_core::strategy::lint {
namespace {

// Matching ignores case, Arabic marks and the alef forms, nothing else.
void append_normalised(std::u32string& out, char32_t c) {
  // Returning without appending means that one character can yield none: the tatweel (U+0640) and
  // the marks vanish, so the result can be shorter than the text.
  if (c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670) return;
  if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671) {
    out += U'\u0627';
    return;
  }
  // Below U+00C0 only A to Z change, 'D' (68) to 'd' (100); U+00B5 stays as it is and does not
  // match a Greek mu.
  if (c < 0xC0) {
    out += (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return;
  }
  unicode::append_lower(out, c);
}

// The text normalised for matching; each character remembers the text
// position it came from.
struct Normalised {
  std::u32string chars;
  std::vector<std::size_t> origin;
  std::vector<bool> word;
  // Where each character stands, so a word is tried only where its first
  // character is.
  std::unordered_map<char32_t, std::vector<std::size_t>> starts;

  explicit Normalised(const std::u32string& text) {
    chars.reserve(text.size());
    origin.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      append_normalised(chars, text[i]);
      // Gives position i to whatever was just appended, be it none, one or several characters.
      // U+0130 at position 0 lowers to two, both with origin 0, and the letter after it gets
      // origin 1.
      origin.resize(chars.size(), i);
    }
    word.resize(chars.size());
    for (std::size_t j = 0; j < chars.size(); ++j) {
      word[j] = unicode::is_word_char(chars[j]);
      // Pushed in ascending order, which `each_match` needs to stop early and to report in text
      // order.
      starts[chars[j]].push_back(j);
    }
  }
};

// Every match of the word, overlaps included, in the order of the text.
template <class Found>
void each_match(const Normalised& text, std::string_view word_utf8, Found&& found) {
  std::u32string word;
  for (char32_t c : unicode::decode(word_utf8)) append_normalised(word, c);
  // A word made of dropped characters alone, such as a single tatweel, is empty by now; `front()`
  // below needs at least one character.
  if (word.empty() || word.size() > text.chars.size()) return;
  const std::size_t m = word.size();
  const std::size_t n = text.chars.size();
  const auto at = text.starts.find(word.front());
  if (at == text.starts.end()) return;
  const std::u32string_view chars(text.chars);
  for (const std::size_t j : at->second) {
    if (j + m > n) break;
    if (chars.compare(j, m, word) != 0) continue;
    // Both neighbours are looked at in the normalised text, so a dropped mark cannot pass for a
    // word boundary.
    if (j > 0 && text.word[j - 1]) continue;
    if (j + m < n && text.word[j + m]) continue;
    // The end is one past the last matched character's origin, not the next character's origin, so
    // dropped marks inside the match are covered and those right after it are not.
    found(Span{text.origin[j], text.origin[j + m - 1] + 1});
  }
}

// Hashtags ('#') or mentions ('@'): the sign at a word's start, then its
// word characters.
std::vector<Span> tokens(const std::u32string& text, char32_t sign) {
  std::vector<Span> out;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != sign) continue;
    // In "##tag" the first sign fails because another sign follows it, and the second passes
    // because '#' is no word character.
    if (i > 0 && unicode::is_word_char(text[i - 1])) continue;
    if (!unicode::is_word_char(text[i + 1])) continue;
    std::size_t end = i + 1;
    while (end < text.size() && unicode::is_word_char(text[end])) ++end;
    out.push_back({i, end});
  }
  return out;
}

bool joins(char32_t c) {
  return (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x200D || c == 0x20E3 || c == 0xFE0F ||
         (c >= 0xE0020 && c <= 0xE007F);
}
bool regional_indicator(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}
bool pictograph(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x23E9 && c <= 0x23FA) ||
         (c >= 0x231A && c <= 0x231B) || (c >= 0x2B1B && c <= 0x2B1C) || c == 0x2B50 || c == 0x2B55;
}

// Fixed ranges, not the Unicode emoji properties: joiners, modifiers and
// selectors extend the last emoji, two regional indicators make one flag.
std::vector<Span> emoji(const std::u32string& text) {
  std::vector<Span> out;
  // True while the last span holds one regional indicator that awaits its partner, so `out` is not
  // empty when the pair is completed.
  bool pairing = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Has to come before the other tests: skin tones and regional indicators also lie inside the
    // pictograph range. Whatever follows a U+200D is absorbed too, so three people linked by two
    // joiners give one span of five characters.
    if (joins(c) || (i > 0 && text[i - 1] == 0x200D)) {
      if (!out.empty()) out.back().to = i + 1;
    } else if (regional_indicator(c)) {
      if (pairing) {
        out.back().to = i + 1;
        pairing = false;
      } else {
        out.push_back({i, i + 1});
        pairing = true;
      }
    } else if (pictograph(c)) {
      out.push_back({i, i + 1});
      pairing = false;
    } else {
      pairing = false;
    }
  }
  return out;
}

// The earliest link: "http://", "https://" or "www." in any case, at a word's
// start, up to the first white space.
std::optional<Span> first_link(const std::u32string& text) {
  static constexpr std::u32string_view prefixes[] = {U"http://", U"https://", U"www."};
  std::u32string lowered;
  lowered.reserve(text.size());
  std::u32string mapping;
  for (char32_t c : text) {
    if (c < 0xC0) {
      lowered += (c >= 'A' && c <= 'Z') ? c + 32 : c;
      continue;
    }
    mapping.clear();
    unicode::append_lower(mapping, c);
    // Keeps one character for each of the text's, even where lower-casing gives two, so an index
    // into `lowered` is also an index into `text`.
    lowered += mapping.empty() ? c : mapping.front();
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lowered[i] != U'h' && lowered[i] != U'w') continue;
    if (i > 0 && unicode::is_word_char(text[i - 1])) continue;
    const std::u32string_view rest = std::u32string_view(lowered).substr(i);
    bool starts = false;
    for (auto p : prefixes) starts = starts || rest.starts_with(p);
    if (!starts) continue;
    std::size_t end = i;
    while (end < text.size() && !unicode::is_white_space(text[end])) ++end;
    return Span{i, end};
  }
  return std::nullopt;
}

std::string slice(const std::u32string& text, Span s) {
  return unicode::encode(std::u32string_view(text).substr(s.from, s.to - s.from));
}

}  // namespace

std::vector<Finding> lint_text(std::string_view utf8, const brief::Brief& brief) {
  std::vector<Finding> out;
  const std::u32string text = unicode::decode(utf8);
  const style::Style& style = brief.style;

  if (!style.avoid.empty() || !style.prefer.empty()) {
    const Normalised normalised(text);
    for (const auto& word : style.avoid)
      each_match(normalised, word, [&](Span s) {
        out.push_back({Kind::avoided_word, fmt::format("\"{}\" is avoided", slice(text, s)), s});
      });
    for (const auto& preference : style.prefer)
      for (const auto& word : preference.instead_of)
        each_match(normalised, word, [&](Span s) {
          out.push_back({Kind::preferred_term,
                         fmt::format("say \"{}\", not \"{}\"", preference.term, slice(text, s)), s});
        });
  }

  const bool post = brief::is_post(brief.task);
  if (const auto limit = post ? style.length.post : style.length.comment; limit && text.size() > *limit)
    out.push_back({Kind::too_long,
                   fmt::format("{} is at most {} characters; this is {}", post ? "a post" : "a comment",
                               *limit, text.size()),
                   std::nullopt});

  if (style.hashtags) {
    const std::size_t limit = *style.hashtags;
    // The finding points at the first hashtag over the limit: with a limit of 2 and four found,
    // that is `found[2]`, which exists because the size exceeds the limit. Emoji work the same
    // way.
    const auto found = tokens(text, U'#');
    if (found.size() > limit)
      out.push_back({Kind::too_many_hashtags,
                     limit == 0 ? std::string("no hashtags here")
                                : fmt::format("at most {} hashtags; this has {}", limit, found.size()),
                     found[limit]});
  }

  std::optional<std::size_t> emoji_limit;
  if (style.emoji == style::Emoji::never) emoji_limit = 0;
  if (style.emoji == style::Emoji::sparing) emoji_limit = 2;
  if (emoji_limit) {
    const auto found = emoji(text);
    if (found.size() > *emoji_limit)
      out.push_back({Kind::emoji,
                     *emoji_limit == 0
                         ? std::string("no emoji here")
                         : fmt::format("at most {} emoji; this has {}", *emoji_limit, found.size()),
                     found[*emoji_limit]});
  }

  if (style.links == style::Links::first_comment || style.links == style::Links::never) {
    if (const auto link = first_link(text))
      out.push_back(
          {Kind::link,
           style.links == style::Links::never ? "no links here" : "the link goes in the first comment",
           link});
  }

  // An unset setting does not compare equal to false, so the check runs on an explicit false
  // alone.
  if (style.mentions == false) {
    const auto found = tokens(text, U'@');
    if (!found.empty())
      out.push_back({Kind::mention, fmt::format("no @-mentions here; this has \"{}\"", slice(text, found[0])),
                     found[0]});
  }
  return out;
}

}  // namespace plovern_core::strategy::lint

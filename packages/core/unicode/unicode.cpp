/*
 * Reads, checks, trims, counts and lower-cases UTF-8 held in byte strings. Nearly everything rests
 * on decode_at, which reports one character and the bytes it took; loops advance by that size, so
 * they stay on character boundaries and also get past ill-formed bytes. Plain ASCII often takes a
 * shortcut around it. Lower-casing splits the text at ill-formed bytes and hands the runs between
 * them to ICU.
 */
#include "unicode/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace plovern_core::unicode {

Decoded decode_at(std::string_view text, std::size_t at) {
  // No well-formed character is longer than four bytes, so a window of four
  // keeps the offsets small whatever the text's length.
  const auto* base = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
  // `at` must lie inside the text, or the subtraction wraps.
  const auto rest = static_cast<std::int32_t>(text.size() - at > 4 ? 4 : text.size() - at);
  std::int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(base, i, rest, c);
  // U8_NEXT leaves c negative for an ill-formed sequence and i just past the bytes it took. For E2
  // 82 followed by "x" the size is 2, and "x" is read next.
  if (c < 0) return {replacement_character, static_cast<std::size_t>(i), true};
  return {static_cast<char32_t>(c), static_cast<std::size_t>(i), false};
}

Decoded decode_before(std::string_view text, std::size_t end) {
  // Look back at most four bytes: no well-formed character is longer.
  const std::size_t from = end > 4 ? end - 4 : 0;
  const auto* base = reinterpret_cast<const std::uint8_t*>(text.data()) + from;
  auto i = static_cast<std::int32_t>(end - from);
  UChar32 c = 0;
  U8_PREV(base, 0, i, c);
  // U8_PREV moved i back to the start of the character, so the distance to `end` is its size: with
  // "a€" and end 4, i goes from 4 to 1, which gives 3.
  const auto size = static_cast<std::size_t>(static_cast<std::int32_t>(end - from) - i);
  if (c < 0) return {replacement_character, size, true};
  return {static_cast<char32_t>(c), size, false};
}

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Surrogates have no UTF-8 form; writing their bits would make `out` ill-formed.
    if (c >= 0xD800 && c <= 0xDFFF) return;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view text) {
  // Most text is ASCII: skip it eight bytes at a time.
  std::size_t start = 0;
  for (; start + 8 <= text.size(); start += 8) {
    std::uint64_t word;
    // Copying avoids reading a 64-bit value from an address that may not be aligned for it.
    std::memcpy(&word, text.data() + start, 8);
    // Tests the top bit of all eight bytes at once, in whatever order the machine stores them.
    // `start` stays at the head of this block, so the loop below rereads it byte by byte.
    if (word & 0x8080808080808080ull) break;
  }
  for (std::size_t at = start; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const Decoded d = decode_at(text, at);
    if (d.ill_formed) return false;
    at += d.size;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // U+FFFD takes three bytes and may stand for a single one, so the result can outgrow this and
  // the string then reallocates.
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_at(bytes, at);
    if (d.ill_formed)
      append_utf8(out, replacement_character);
    else
      out.append(bytes.substr(at, d.size));
    at += d.size;
  }
  return out;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// Returns a view into the caller's bytes, as do trim_end and trim, so the bytes must outlive it. A
// text of blanks alone gives an empty view.
std::string_view trim_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded d = decode_at(text, at);
    if (!is_white_space(d.code_point)) break;
    at += d.size;
  }
  return text.substr(at);
}

// Walks backward from the end, so the cost depends on the blanks removed and not on the length of
// the text.
std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const Decoded d = decode_before(text, end);
    if (!is_white_space(d.code_point)) break;
    end -= d.size;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : decode_at(text, at).size;
  }
  return count;
}

// The cut falls between characters: two characters of "héllo" are three bytes.
std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : decode_at(text, at).size;
  }
  return text.substr(0, at);
}

namespace {
// Lets unique_ptr close the map on every way out of lower_well_formed.
struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// Lower-cases a text without ill-formed sequences, all at once so that the
// context of a final sigma is seen.
void lower_well_formed(std::string& out, std::string_view text) {
  if (text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: no language's own rules (Turkish dotless i and the like).
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  // Without a case map the text is appended unchanged rather than lost.
  if (U_FAILURE(status)) {
    out += text;
    return;
  }
  // `out` already holds the runs before this one, so ICU writes after them and each resize counts
  // from here.
  const std::size_t start = out.size();
  // Lower-casing grows a text by at most three times (U+0130 takes two bytes
  // and gives three); one retry covers any miss.
  std::size_t room = text.size() * 3 + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(start + room);
    // ICU calls do nothing when handed a status that already holds a failure, so the retry needs a
    // fresh one.
    status = U_ZERO_ERROR;
    const std::int32_t written = ucasemap_utf8ToLower(map.get(), out.data() + start, static_cast<std::int32_t>(room),
                                                      text.data(), static_cast<std::int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the length it needed, which becomes the room for the second
      // attempt.
      room = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(start + static_cast<std::size_t>(written));
    return;
  }
  // Drops whatever a failed attempt wrote, then keeps the text in its original case.
  out.resize(start);
  out += text;
}
}  // namespace

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Ill-formed bytes are copied through; the well-formed runs between them are
  // mapped whole.
  std::size_t run = 0;
  // `run` marks where the text not yet mapped begins, and `at` reads ahead of it. For "A", FF,
  // "B": at FF the "A" is lower-cased, FF is copied and run becomes 2; the call after the loop
  // handles "B".
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const Decoded d = decode_at(text, at);
    if (d.ill_formed) {
      lower_well_formed(out, text.substr(run, at - run));
      out += text.substr(at, d.size);
      run = at + d.size;
    }
    at += d.size;
  }
  // Text without ill-formed bytes reaches this as a single run. After a trailing ill-formed
  // sequence the run is empty and nothing is added.
  lower_well_formed(out, text.substr(run));
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool ascii_digits_only(std::string_view text) {
  // The empty text is ruled out separately because all_of is true for an empty range.
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace plovern_core::unicode

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"
#include "json/messages.h"
#include "json/number.h"
#include "json/text_scan.h"

namespace plovern_core::json {

enum class Kind { null, boolean, number, string, array, object };

// Our JSON tokenizer, read by the record codecs. It reads straight into the
// records (no intermediate tree), detects duplicate keys, and fails with the
// system's own syntax messages followed by " at line L column C", C being the
// place in its line of the last byte read. At most 127 containers nest.
class TextSource {
 public:
  static constexpr bool has_position = true;
  static constexpr int max_depth = 127;

  struct Cursor {
    bool first = true;
  };

  explicit TextSource(std::string_view text);

  [[gnu::always_inline]] Kind peek() {
    if (pos_ < text_.size()) {
      const std::uint8_t kind = value_starts[static_cast<unsigned char>(text_[pos_])];
      if (kind != not_a_start) return static_cast<Kind>(kind);
    }
    return peek_after_space();
  }
  void read_null();
  bool read_bool();
  Number read_number();
  // The view stays valid until the next string is read.
  [[gnu::always_inline]] std::string_view read_string() {
    if (peek() != Kind::string) fail_invalid_type("a string");
    ++pos_;
    return parse_string_body();
  }

  [[gnu::always_inline]] Cursor begin_object() {
    if (peek() != Kind::object) fail_invalid_type("a map");
    enter();
    return {};
  }
  bool next_key(Cursor& cursor, std::string_view& key);
  [[gnu::always_inline]] Cursor begin_array() {
    if (peek() != Kind::array) fail_invalid_type("a sequence");
    enter();
    return {};
  }
  bool next_element(Cursor& cursor);

  void skip_value();
  // The value that comes next, built as a tree. A key given twice keeps its
  // first place and takes the later value; a large object is built through a
  // hashed index of its keys, so it reads in linear time.
  Json read_any();

  // For an internally tagged union: finds the tag's string value among the
  // keys of the object that comes next; rewind_after_tag() then goes back to
  // the object's start, so failures while looking name the object's end.
  std::string find_tag(std::string_view tag);
  void rewind_after_tag();

  // A place in the text to come back to, with the reader's state there.
  struct Mark {
    std::size_t pos;
    int depth;
    int secrecy;
  };
  Mark mark() const { return {pos_, depth_, secrecy.depth}; }
  void rewind(const Mark& mark) {
    pos_ = mark.pos;
    depth_ = mark.depth;
    secrecy.depth = mark.secrecy;
  }
  // For an internally tagged union read in one pass: when the object that
  // comes next has `tag` as its first key, reads up to that key's value,
  // which must be a string, and gives it (valid until the next string is
  // read); `cursor` then reads the keys after it. Otherwise goes back to the
  // object's start and gives nothing. Its failures are those find_tag()
  // would meet first.
  std::optional<std::string_view> tag_first(std::string_view tag, Cursor& cursor);

  [[noreturn]] void fail(std::string message) const;
  // A failure about the key just read names the key's place, not the colon's.
  [[noreturn]] void fail_key(std::string message);
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  [[noreturn]] void fail_array_too_long(const Cursor& cursor);
  // After the top-level value: only white space may follow.
  void finish();

  Secrecy secrecy;

 private:
  friend std::expected<Json, std::string> read_value(std::string_view, const Json::parser_callback_t&);
  bool at_end() const { return pos_ >= text_.size(); }
  char cur() const { return text_[pos_]; }
  static constexpr std::uint8_t not_a_start = 0xFF;
  // The kind of value each byte starts, not_a_start for white space and
  // anything else.
  static constexpr std::array<std::uint8_t, 256> value_starts = [] {
    std::array<std::uint8_t, 256> out{};
    out.fill(not_a_start);
    out['n'] = static_cast<std::uint8_t>(Kind::null);
    out['t'] = out['f'] = static_cast<std::uint8_t>(Kind::boolean);
    out['"'] = static_cast<std::uint8_t>(Kind::string);
    out['['] = static_cast<std::uint8_t>(Kind::array);
    out['{'] = static_cast<std::uint8_t>(Kind::object);
    out['-'] = static_cast<std::uint8_t>(Kind::number);
    for (char c = '0'; c <= '9'; ++c) out[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(Kind::number);
    return out;
  }();
  Kind peek_after_space();
  [[noreturn]] void fail_at(std::size_t pos, const char* message);
  [[gnu::always_inline]] void skip_ws() {
    while (pos_ < text_.size() && scan::is_ws(text_[pos_])) ++pos_;
  }
  [[gnu::always_inline]] void enter() {
    if (depth_ >= max_depth) fail_too_deep();
    ++depth_;
    ++pos_;
  }
  [[noreturn]] void fail_too_deep();
  void parse_ident(std::string_view rest);
  // The inline readers below take the common case (plain keys and strings of
  // a valid text, integers that fit, no white space around commas) and hand
  // anything else, from where they started, to the full reader beside them.
  std::string_view parse_string_body();
  std::string_view parse_string_rest(std::size_t start, std::size_t stop);
  Number read_number_slow();
  bool next_key_slow(Cursor& cursor, std::string_view& key);
  bool next_element_slow(Cursor& cursor);
  void append_escape();
  std::uint32_t read_hex4();
  Json read_tree(const Json::parser_callback_t* events);

  // Whether the whole text is valid UTF-8, checked once: then no string of it
  // needs checking again. Otherwise each string is checked as it is read, so
  // that failures come in the order of the text.
  bool strings_valid(std::string_view bytes) const;
  // The place of the first '"', '\\' or control character from `from`, or the end.
  std::size_t string_stop(std::size_t from) const { return scan::string_stop(text_.data(), text_.size(), from); }
  std::string_view parse_escaped_string(std::size_t start);

  std::string_view text_;
  bool text_valid_ = false;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string scratch_;
  std::size_t key_end_ = 0;
  std::size_t tag_mark_ = 0;
  int tag_depth_ = 0;
};

[[gnu::always_inline]] inline std::string_view TextSource::parse_string_body() {
  // pos_ is just past the opening quote. Most strings hold no escape.
  const std::size_t start = pos_;
  const std::size_t stop = string_stop(start);
  if (text_valid_ && stop < text_.size() && text_[stop] == '"') {
    pos_ = stop + 1;
    return {text_.data() + start, stop - start};
  }
  return parse_string_rest(start, stop);
}

[[gnu::always_inline]] inline Number TextSource::read_number() {
  // A non-negative integer of at most nineteen digits, as counts and instants are.
  const char* const text = text_.data();
  const std::size_t size = text_.size();
  const std::size_t start = pos_;
  if (start >= size || !scan::is_digit(text[start])) return read_number_slow();
  std::uint64_t magnitude = static_cast<std::uint64_t>(text[start] - '0');
  std::size_t at = start + 1;
  if (magnitude != 0) {
    // Nineteen digits always fit in 64 bits; the first sixteen are taken a
    // word at a time where the text holds them.
    if (start + 16 <= size && scan::is_digit(text[at])) {
      unsigned n = scan::leading_digits(text + start, magnitude);
      at = start + n;
      if (n == 8) {
        std::uint64_t rest;
        n = scan::leading_digits(text + at, rest);
        magnitude = magnitude * scan::powers_of_ten[n] + rest;
        at += n;
      }
    }
    const std::size_t sure = start + 19 < size ? start + 19 : size;
    while (at < sure && scan::is_digit(text[at])) magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at++] - '0');
  }
  if (at < size && (scan::is_digit(text[at]) || text[at] == '.' || text[at] == 'e' || text[at] == 'E'))
    return read_number_slow();
  pos_ = at;
  Number n;
  n.u = magnitude;
  return n;
}

[[gnu::always_inline]] inline bool TextSource::next_key(Cursor& cursor, std::string_view& key) {
  skip_ws();
  const char* const text = text_.data();
  const std::size_t size = text_.size();
  if (pos_ < size) {
    if (text[pos_] == '}') {
      ++pos_;
      --depth_;
      return false;
    }
    // `"key":` right after the brace or `,"key":` after a member.
    const std::size_t start = pos_ + (cursor.first ? 1 : 2);
    if (text_valid_ && start <= size && text[start - 1] == '"' && (cursor.first || text[pos_] == ',')) {
      const std::size_t stop = string_stop(start);
      if (stop + 1 < size && text[stop] == '"' && text[stop + 1] == ':') {
        cursor.first = false;
        key = {text + start, stop - start};
        key_end_ = stop + 1;
        pos_ = stop + 2;
        return true;
      }
    }
  }
  return next_key_slow(cursor, key);
}

[[gnu::always_inline]] inline bool TextSource::next_element(Cursor& cursor) {
  skip_ws();
  const std::size_t size = text_.size();
  if (pos_ < size) {
    const char c = text_[pos_];
    if (c == ']') {
      ++pos_;
      --depth_;
      return false;
    }
    if (cursor.first) {
      cursor.first = false;
      return true;
    }
    // A comma straight before the element's first byte.
    if (c == ',' && pos_ + 1 < size && !scan::is_ws(text_[pos_ + 1]) && text_[pos_ + 1] != ']') {
      ++pos_;
      return true;
    }
  }
  return next_element_slow(cursor);
}

inline std::optional<std::string_view> TextSource::tag_first(std::string_view tag, Cursor& cursor) {
  const Mark start = mark();
  cursor = begin_object();
  std::string_view key;
  if (next_key(cursor, key) && scan::equal(key, tag)) {
    if (peek() != Kind::string) fail_invalid_type("variant identifier");
    ++pos_;
    return parse_string_body();
  }
  rewind(start);
  return std::nullopt;
}

// One JSON text from outside (an MCP line, a page's or a relay's message, a
// peer's answer) as a value, read with this tokenizer's bounds: the 128th
// nested container fails "recursion limit exceeded" before anything deeper
// is built, and many keys read in linear time. `events`, when given, sees
// what a parser callback of the JSON library would see (container starts
// and ends, keys, values), in text order; its answer is not used. The value,
// or the syntax message with its position.
std::expected<Json, std::string> read_value(std::string_view text,
                                            const Json::parser_callback_t& events = nullptr);

}  // namespace plovern_core::json

#include "messages/mentions.h"

#include "unicode/unicode.h"

namespace plovern_core::messages {

namespace {

constexpr std::size_t none = std::string_view::npos;

// Reads the mentions of one text. Every candidate "@[" that fails is read
// again as plain text, so the searches each candidate needs (the label's
// closing "]", the target's ")", white space in the id) remember their last
// answer: candidates only move forward, and an answer found from one place
// holds for every later place up to it. Each byte is then scanned a bounded
// number of times, however many "@[" stay unclosed.
class MentionReader {
 public:
  explicit MentionReader(std::string_view text) : t_(text) {}

  std::string run() {
    std::string out;
    out.reserve(t_.size());
    std::size_t pos = 0;
    while (true) {
      const std::size_t at = t_.find("@[", pos);
      if (at == none) {
        out += t_.substr(pos);
        return out;
      }
      out += t_.substr(pos, at - pos);
      const std::size_t start = at + 2;
      const std::size_t close = label_end(start);
      std::size_t end = none;
      if (close != none && close + 1 < t_.size() && t_[close + 1] == '(') {
        end = target_end(close + 2);
        if (end != none && !target_ok(close, close + 2, end)) end = none;
      }
      if (end == none) {
        out += "@[";
        pos = start;
        continue;
      }
      append_label(out, start, close);
      pos = end + 1;
    }
  }

 private:
  // The first "]" at or after `from` that no backslash escapes. A "]" is
  // escaped when an odd run of backslashes stands right before it; since
  // every label starts after "[", that holds whichever label it is read for.
  std::size_t label_end(std::size_t from) {
    if (close_from_ != none && from >= close_from_ && (close_at_ == none || from <= close_at_)) return close_at_;
    std::size_t i = from;
    while (i < t_.size() && t_[i] != ']') i += t_[i] == '\\' ? 2 : 1;
    close_from_ = from;
    close_at_ = i < t_.size() ? i : none;
    return close_at_;
  }

  std::size_t target_end(std::size_t from) {
    if (paren_from_ != none && from >= paren_from_ && (paren_at_ == none || from <= paren_at_)) return paren_at_;
    paren_from_ = from;
    paren_at_ = t_.find(')', from);
    return paren_at_;
  }

  // The first white-space character at or after `from`, or the text's end.
  std::size_t white_space_at(std::size_t from) {
    if (space_from_ != none && from >= space_from_ && from <= space_at_) return space_at_;
    std::size_t i = from;
    while (i < t_.size()) {
      const auto d = unicode::decode_at(t_, i);
      if (!d.ill_formed && unicode::is_white_space(d.code_point)) break;
      i += d.size;
    }
    space_from_ = from;
    space_at_ = i;
    return i;
  }

  // The target `kind:id` between `from` and `end`: a kind of lower-case ASCII
  // letters and "-" that starts with a letter, and an id without white space.
  bool target_ok(std::size_t close, std::size_t from, std::size_t end) {
    if (close == checked_close_) return checked_ok_;
    checked_close_ = close;
    checked_ok_ = false;
    if (from >= end || t_[from] < 'a' || t_[from] > 'z') return false;
    std::size_t i = from;
    while (i < end && ((t_[i] >= 'a' && t_[i] <= 'z') || t_[i] == '-')) ++i;
    if (i >= end || t_[i] != ':') return false;
    const std::size_t id = i + 1;
    if (id >= end) return false;
    checked_ok_ = white_space_at(id) >= end;
    return checked_ok_;
  }

  void append_label(std::string& out, std::size_t from, std::size_t close) const {
    for (std::size_t i = from; i < close; ++i) {
      if (t_[i] == '\\') ++i;
      out += t_[i];
    }
  }

  std::string_view t_;
  std::size_t close_from_ = none, close_at_ = none;
  std::size_t paren_from_ = none, paren_at_ = none;
  std::size_t space_from_ = none, space_at_ = none;
  std::size_t checked_close_ = none;
  bool checked_ok_ = false;
};

}  // namespace

std::string plain_mentions(std::string_view text) { return MentionReader(text).run(); }

std::string title_of_text(std::string_view text) {
  const std::string plain = plain_mentions(text);
  std::string_view line = unicode::trim(plain);
  const std::size_t feed = line.find('\n');
  if (feed != none) {
    line = line.substr(0, feed);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  line = unicode::trim(line);
  if (unicode::count_chars(line) <= title_chars) return std::string(line);
  std::string_view kept = unicode::first_chars(line, title_chars);
  const std::size_t space = kept.rfind(' ');
  if (space != none) kept = kept.substr(0, space);
  std::string title(unicode::trim_end(kept));
  title += "\u2026";
  return title;
}

}  // namespace plovern_core::messages

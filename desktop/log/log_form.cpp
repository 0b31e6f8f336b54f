#include "desktop/log/log_form.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "json/json.h"
#include "unicode/unicode.h"

namespace plovern_lib::logs {

namespace {

// Deeper contexts are rare; they take the reader's road.
constexpr int max_depth = 64;

// A cursor over one line that accepts only the writer's form: compact, keys
// once per object, strings with only the escapes the writer makes, numbers as
// the JSON library writes the value the reader reads.
class WrittenForm {
 public:
  explicit WrittenForm(std::string_view text) : s_(text) {}

  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool at_end() const { return i_ == s_.size(); }

  // A string; `body` gets its text between the quotes, escapes as written.
  bool string(std::string_view* body = nullptr) {
    if (!literal("\"")) return false;
    const std::size_t start = i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        if (body) *body = s_.substr(start, i_ - start);
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\' && !escape()) return false;
      if (c != '\\') ++i_;
    }
    return false;
  }

  bool integer(std::int64_t& out) {
    const std::size_t start = i_;
    if (!digits(true)) return false;
    const std::string_view text = s_.substr(start, i_ - start);
    if (text == "-0") return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  }

  bool value(int depth) {
    if (i_ >= s_.size()) return false;
    switch (s_[i_]) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

 private:
  // Just the escapes the writer makes: the short ones, and \u00xx (lower-case
  // hexadecimal) for the other control characters.
  bool escape() {
    if (i_ + 1 >= s_.size()) return false;
    const char e = s_[i_ + 1];
    if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
      i_ += 2;
      return true;
    }
    if (e != 'u' || s_.substr(i_ + 2, 2) != "00" || i_ + 6 > s_.size()) return false;
    const auto hex = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      return -1;
    };
    const int high = hex(s_[i_ + 4]), low = hex(s_[i_ + 5]);
    if (high < 0 || low < 0) return false;
    const int c = high * 16 + low;
    if (c >= 0x20 || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') return false;
    i_ += 6;
    return true;
  }

  // An optional minus (when allowed), then 0 or digits without a leading 0.
  bool digits(bool sign) {
    if (sign && i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') return false;
    if (s_[i_] == '0') {
      ++i_;
      return i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9';
    }
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return true;
  }

  bool number() {
    const std::size_t start = i_;
    if (!digits(true)) return false;
    bool fraction = false;
    if (i_ < s_.size() && s_[i_] == '.') {
      fraction = true;
      ++i_;
      const std::size_t from = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == from) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      fraction = true;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      const std::size_t from = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == from) return false;
    }
    const std::string_view text = s_.substr(start, i_ - start);
    if (!fraction) {
      // The reader keeps integers of 64 bits as integers, written back as read.
      if (text == "-0") return false;
      if (text.front() == '-') {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        return ec == std::errc() && end == text.data() + text.size();
      }
      std::uint64_t v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      return ec == std::errc() && end == text.data() + text.size();
    }
    // A float stands as written only when the library writes its value so.
    const std::string copy(text);
    const double v = std::strtod(copy.c_str(), nullptr);
    return plovern_core::json::dump(plovern_core::json::Json(v)) == text;
  }

  bool object(int depth) {
    if (depth > max_depth || !literal("{")) return false;
    if (literal("}")) return true;
    std::vector<std::string_view> keys;
    for (;;) {
      std::string_view key;
      if (!string(&key) || !literal(":")) return false;
      // A key given twice is read as one: the writer would write it once.
      for (auto k : keys)
        if (k == key) return false;
      keys.push_back(key);
      if (!value(depth)) return false;
      if (literal("}")) return true;
      if (!literal(",")) return false;
    }
  }

  bool array(int depth) {
    if (depth > max_depth || !literal("[")) return false;
    if (literal("]")) return true;
    for (;;) {
      if (!value(depth)) return false;
      if (literal("]")) return true;
      if (!literal(",")) return false;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<std::int64_t> written_line_time(std::string_view line) {
  if (!plovern_core::unicode::is_valid_utf8(line)) return std::nullopt;
  WrittenForm form(line);
  std::int64_t at = 0;
  if (!form.literal("{\"at\":") || !form.integer(at) || !form.literal(",\"level\":")) return std::nullopt;
  if (!form.literal("\"info\"") && !form.literal("\"warn\"") && !form.literal("\"error\""))
    return std::nullopt;
  if (!form.literal(",\"event\":") || !form.string() || !form.literal(",\"message\":") || !form.string() ||
      !form.literal(",\"context\":") || !form.value(1) || !form.literal("}") || !form.at_end())
    return std::nullopt;
  return at;
}

}  // namespace plovern_lib::logs

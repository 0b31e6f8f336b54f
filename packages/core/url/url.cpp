#include "url/url.h"

#include <cstddef>

#include "unicode/unicode.h"
#include "url/percent.h"

namespace plovern_core::url {

namespace {

constexpr char32_t end_of_input = 0xFFFFFFFF;

constexpr bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr char32_t ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(static_cast<unsigned char>(a[i])) != ascii_lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
         equals_ignoring_ascii_case(s, "%2e%2e");
}

// The input as code points: leading and trailing C0 controls and spaces cut
// off, tabs and line breaks taken out wherever they stand.
std::u32string prepare(std::string_view input) {
  std::u32string points;
  points.reserve(input.size());
  for (std::size_t at = 0; at < input.size();) {
    const auto d = unicode::decode_at(input, at);
    at += d.size;
    if (d.code_point == '\t' || d.code_point == '\n' || d.code_point == '\r') continue;
    points.push_back(d.code_point);
  }
  std::size_t first = 0, last = points.size();
  while (first < last && points[first] <= 0x20) ++first;
  while (last > first && points[last - 1] <= 0x20) --last;
  return points.substr(first, last - first);
}

std::string to_utf8(std::u32string_view points) {
  std::string out;
  out.reserve(points.size());
  for (const char32_t c : points) unicode::append_utf8(out, c);
  return out;
}

enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  path_start,
  path,
  query,
  fragment,
};

class Parser {
 public:
  explicit Parser(std::u32string in) : in_(std::move(in)) {}

  std::optional<Url> run() {
    State state = State::scheme_start;
    std::u32string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    for (p_ = 0;; ++p_) {
      const char32_t c = p_ < in_.size() ? in_[p_] : end_of_input;
      switch (state) {
        case State::scheme_start:
          if (!is_ascii_alpha(c)) return std::nullopt;
          buffer.push_back(ascii_lower(c));
          state = State::scheme;
          break;
        case State::scheme:
          if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
            buffer.push_back(ascii_lower(c));
          } else if (c == ':') {
            url_.scheme = to_utf8(buffer);
            if (url_.scheme != "http" && url_.scheme != "https") return std::nullopt;
            buffer.clear();
            state = State::special_authority_slashes;
          } else {
            return std::nullopt;  // no scheme, and no base to resolve against
          }
          break;
        case State::special_authority_slashes:
          if (c == '/' && p_ + 1 < in_.size() && in_[p_ + 1] == '/') {
            ++p_;
          } else {
            --p_;
          }
          state = State::special_authority_ignore_slashes;
          break;
        case State::special_authority_ignore_slashes:
          if (c != '/' && c != '\\') {
            --p_;
            state = State::authority;
          }
          break;
        case State::authority:
          if (c == '@') {
            if (at_sign_seen) buffer.insert(0, U"%40");
            at_sign_seen = true;
            for (const char32_t b : buffer) {
              if (b == ':' && !password_token_seen) {
                password_token_seen = true;
                continue;
              }
              append_percent_encoded(password_token_seen ? url_.password : url_.username, b, EncodeSet::userinfo);
            }
            buffer.clear();
          } else if (c == end_of_input || c == '/' || c == '?' || c == '#' || c == '\\') {
            if (at_sign_seen && buffer.empty()) return std::nullopt;
            p_ -= buffer.size() + 1;
            buffer.clear();
            state = State::host;
          } else {
            buffer.push_back(c);
          }
          break;
        case State::host:
          if (c == ':' && !inside_brackets) {
            if (buffer.empty()) return std::nullopt;
            if (!take_host(buffer)) return std::nullopt;
            buffer.clear();
            state = State::port;
          } else if (c == end_of_input || c == '/' || c == '?' || c == '#' || c == '\\') {
            --p_;
            if (buffer.empty()) return std::nullopt;
            if (!take_host(buffer)) return std::nullopt;
            buffer.clear();
            state = State::path_start;
          } else {
            if (c == '[') inside_brackets = true;
            if (c == ']') inside_brackets = false;
            buffer.push_back(c);
          }
          break;
        case State::port:
          if (is_ascii_digit(c)) {
            buffer.push_back(c);
          } else if (c == end_of_input || c == '/' || c == '?' || c == '#' || c == '\\') {
            if (!buffer.empty()) {
              std::uint32_t port = 0;
              for (const char32_t d : buffer) {
                port = port * 10 + (d - '0');
                if (port > 65535) return std::nullopt;
              }
              const std::uint32_t own = url_.scheme == "http" ? 80 : 443;
              if (port != own) url_.port = static_cast<std::uint16_t>(port);
              else url_.port.reset();
              buffer.clear();
            }
            state = State::path_start;
            --p_;
          } else {
            return std::nullopt;
          }
          break;
        case State::path_start:
          state = State::path;
          if (c != '/' && c != '\\') --p_;
          break;
        case State::path:
          if (c == end_of_input || c == '/' || c == '\\' || c == '?' || c == '#') {
            const bool slash = c == '/' || c == '\\';
            if (is_double_dot(segment_)) {
              if (!url_.path.empty()) url_.path.pop_back();
              if (!slash) url_.path.emplace_back();
            } else if (is_single_dot(segment_)) {
              if (!slash) url_.path.emplace_back();
            } else {
              url_.path.push_back(std::move(segment_));
            }
            segment_.clear();
            if (c == '?') {
              url_.query.emplace();
              state = State::query;
            } else if (c == '#') {
              url_.fragment.emplace();
              state = State::fragment;
            }
          } else {
            append_percent_encoded(segment_, c, EncodeSet::path);
          }
          break;
        case State::query:
          if (c == end_of_input || c == '#') {
            for (const char32_t b : buffer) append_percent_encoded(*url_.query, b, EncodeSet::special_query);
            buffer.clear();
            if (c == '#') {
              url_.fragment.emplace();
              state = State::fragment;
            }
          } else {
            buffer.push_back(c);
          }
          break;
        case State::fragment:
          if (c != end_of_input) append_percent_encoded(*url_.fragment, c, EncodeSet::fragment);
          break;
      }
      if (c == end_of_input && p_ >= in_.size()) break;
    }
    return std::move(url_);
  }

 private:
  bool take_host(const std::u32string& buffer) {
    auto host = parse_host(to_utf8(buffer));
    if (!host) return false;
    url_.host = std::move(*host);
    return true;
  }

  std::u32string in_;
  // The place being read; stepped back by one (wrapping below zero) where the
  // standard has a state read the same code point again.
  std::size_t p_ = 0;
  std::string segment_;
  Url url_;
};

}  // namespace

std::string Url::pathname() const {
  std::string out;
  for (const auto& segment : path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ':' + password;
    out += '@';
  }
  out += host.text;
  if (port) out += ':' + std::to_string(*port);
  out += pathname();
  if (query) out += '?' + *query;
  if (fragment) out += '#' + *fragment;
  return out;
}

std::optional<Url> parse(std::string_view input) { return Parser(prepare(input)).run(); }

}  // namespace plovern_core::url

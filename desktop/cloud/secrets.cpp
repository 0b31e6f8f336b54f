#include "desktop/cloud/secrets.h"

#include <algorithm>
#include <utility>

#include "json/json.h"

namespace plovern_lib::cloud {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The characters of a bearer token (RFC 6750's b64token), so that the cut
// ends at the quote, comma or blank after it.
bool in_token(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~+/=").find(c) != std::string_view::npos;
}

// A stretch of the text as it came, [begin, end), that holds a secret.
using Range = std::pair<std::size_t, std::size_t>;

// Every place `form` stands in `text`, overlapping ones too ("aa" in "aaa"
// twice), each run of them that overlaps or touches as one range.
void add_places(std::string_view text, std::string_view form, std::vector<Range>& ranges) {
  const std::size_t first = ranges.size();
  for (auto at = text.find(form); at != std::string_view::npos; at = text.find(form, at + 1)) {
    if (ranges.size() > first && at <= ranges.back().second)
      ranges.back().second = at + form.size();
    else
      ranges.emplace_back(at, at + form.size());
  }
}

// The text with each of `ranges` (sorted by start) and all that overlap or
// touch it as one hidden_secret.
std::string with_ranges_hidden(std::string_view text, std::vector<Range>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;
  for (std::size_t r = 0; r < ranges.size();) {
    const std::size_t begin = ranges[r].first;
    std::size_t end = ranges[r].second;
    for (++r; r < ranges.size() && ranges[r].first <= end; ++r) end = std::max(end, ranges[r].second);
    out.append(text.substr(kept, begin - kept));
    out.append(hidden_secret);
    kept = end;
  }
  out.append(text.substr(kept));
  return out;
}

// The value after each "Bearer" and its blanks, as far as it runs in token
// characters and in the markers the secrets left, becomes one marker: a
// token whose middle was a secret shows neither its head nor its tail.
std::string without_bearer_values(std::string_view text) {
  static constexpr std::string_view word = "bearer";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool is_word = i + word.size() <= text.size();
    for (std::size_t k = 0; is_word && k < word.size(); ++k) is_word = lower(text[i + k]) == word[k];
    std::size_t after = i + word.size();
    if (is_word) {
      std::size_t value = after;
      while (value < text.size() && (text[value] == ' ' || text[value] == '\t')) ++value;
      std::size_t end = value;
      while (end < text.size()) {
        if (in_token(text[end]))
          ++end;
        else if (text.substr(end).starts_with(hidden_secret))
          end += hidden_secret.size();
        else
          break;
      }
      if (value > after && end > value) {
        out.append(text.substr(i, value - i));
        out.append(hidden_secret);
        i = end;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

}  // namespace

std::vector<std::string> written_forms(std::string_view secret) {
  std::vector<std::string> forms;
  if (secret.empty()) return forms;
  forms.emplace_back(secret);
  const std::string quoted = plovern_core::json::dump(plovern_core::json::Json(std::string(secret)));
  const std::string_view escaped = std::string_view(quoted).substr(1, quoted.size() - 2);
  if (escaped != secret) forms.emplace_back(escaped);
  // JSON may also write "/" as "\/", as some servers' encoders do.
  if (escaped.find('/') != std::string_view::npos) {
    std::string slashed;
    for (const char c : escaped) slashed += c == '/' ? std::string_view("\\/") : std::string_view(&c, 1);
    forms.push_back(std::move(slashed));
  }
  return forms;
}

std::string without_secrets(std::string_view text, std::span<const std::string_view> secrets) {
  std::vector<Range> ranges;
  for (const auto secret : secrets)
    for (const auto& form : written_forms(secret)) add_places(text, form, ranges);
  return without_bearer_values(with_ranges_hidden(text, ranges));
}

std::string without_secrets(std::string_view text, std::initializer_list<std::string_view> secrets) {
  return without_secrets(text, std::span<const std::string_view>(secrets.begin(), secrets.size()));
}

std::string without_secrets(std::string_view text, const Secrets& secrets) {
  const std::vector<std::string_view> views(secrets.begin(), secrets.end());
  return without_secrets(text, std::span<const std::string_view>(views));
}

}  // namespace plovern_lib::cloud

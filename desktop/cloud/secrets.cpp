#include "desktop/cloud/secrets.h"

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

std::string replace_all(std::string text, std::string_view secret) {
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + hidden_secret.size()))
    text.replace(at, secret.size(), hidden_secret);
  return text;
}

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
      while (end < text.size() && in_token(text[end])) ++end;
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

std::string without_secrets(std::string_view text, std::span<const std::string_view> secrets) {
  std::string out(text);
  for (const auto secret : secrets) {
    if (secret.empty()) continue;
    out = replace_all(std::move(out), secret);
    const std::string quoted = plovern_core::json::dump(plovern_core::json::Json(std::string(secret)));
    const std::string_view escaped = std::string_view(quoted).substr(1, quoted.size() - 2);
    if (escaped != secret) out = replace_all(std::move(out), escaped);
    // JSON may also write "/" as "\/", as some servers' encoders do.
    if (escaped.find('/') != std::string_view::npos) {
      std::string slashed;
      for (const char c : escaped) slashed += c == '/' ? std::string_view("\\/") : std::string_view(&c, 1);
      out = replace_all(std::move(out), slashed);
    }
  }
  return without_bearer_values(out);
}

std::string without_secrets(std::string_view text, std::initializer_list<std::string_view> secrets) {
  return without_secrets(text, std::span<const std::string_view>(secrets.begin(), secrets.size()));
}

std::string without_secrets(std::string_view text, const Secrets& secrets) {
  const std::vector<std::string_view> views(secrets.begin(), secrets.end());
  return without_secrets(text, std::span<const std::string_view>(views));
}

}  // namespace plovern_lib::cloud

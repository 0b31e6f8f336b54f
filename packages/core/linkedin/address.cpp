/*
 * Turns the many ways of writing a profile or company address into one string that can be
 * compared, and takes the two ids out of a comment URN. Both address functions share
 * canonical_url, which checks the host and the first path segment and leaves the second to
 * canonical_slug. A refusal at any step is nullopt, with no reason given.
 */
#include "linkedin/address.h"

#include "unicode/unicode.h"
#include "url/percent.h"
#include "url/url.h"

namespace plovern_core::linkedin {

namespace {

constexpr bool is_ascii_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
  // Without this an empty id, as in "activity:,7301", would pass the loop.
  if (text.empty()) return false;
  for (const char c : text)
    if (!is_ascii_digit(c)) return false;
  return true;
}

// The domain itself, or one label of two or three letters before it ("www",
// and the country hosts such as "uk").
bool is_linkedin_host(std::string_view host) {
  if (host == domain) return true;
  // The shortest prefix is two letters and a dot: "uk.linkedin.com" has 12 + 3 characters. The
  // length check also leaves `label` non-empty for back() below.
  if (host.size() < domain.size() + 3 || !host.ends_with(domain)) return false;
  const std::string_view label = host.substr(0, host.size() - domain.size());
  // Refuses "notlinkedin.com", whose label "not" has no closing dot.
  if (label.back() != '.') return false;
  const std::string_view letters = label.substr(0, label.size() - 1);
  if (letters.size() < 2 || letters.size() > 3) return false;
  for (const char c : letters)
    if (!is_ascii_lower_letter(c)) return false;
  return true;
}

std::optional<std::string> canonical_url(std::string_view text, std::string_view kind) {
  const std::string_view trimmed = unicode::trim(text);
  // The lowered copy serves to find the scheme. The address keeps its case, because "/In/x" must
  // not match the kind "in".
  const std::string lowered = unicode::ascii_lower(trimmed);
  std::string address;
  if (lowered.starts_with("http://") || lowered.starts_with("https://")) address = trimmed;
  else address = "https://" + std::string(trimmed);

  const auto url = url::parse(address);
  if (!url || !is_linkedin_host(url->host.text)) return std::nullopt;
  // The path of an http(s) URL always begins with "/"; its segments are the
  // pieces after it.
  if (url->path.size() < 2 || url->path[0] != kind) return std::nullopt;
  const auto name = canonical_slug(url->path[1]);
  if (!name) return std::nullopt;
  return "https://" + std::string(canonical_host) + "/" + std::string(kind) + "/" + *name;
}

}  // namespace

std::optional<std::string> canonical_profile_url(std::string_view text) { return canonical_url(text, "in"); }

std::optional<std::string> canonical_company_url(std::string_view text) { return canonical_url(text, "company"); }

std::optional<std::string> canonical_slug(std::string_view segment) {
  // A broken escape stays as text: "%2x" keeps its "%", which is then encoded, giving "%252x".
  const std::string decoded = url::percent_decode(segment);
  if (!unicode::is_valid_utf8(decoded)) return std::nullopt;
  const std::string lowered = unicode::to_lower(decoded);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(lowered.size());
  for (const char b : lowered) {
    // A plain char may be negative, which would make the shift below a wrong index. As unsigned,
    // 0xC3 gives digits 12 and 3, so "%C3".
    const auto u = static_cast<unsigned char>(b);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                       u == '.' || u == '_' || u == '~';
    if (plain) {
      out += b;
    } else {
      out += '%';
      out += digits[u >> 4];
      out += digits[u & 0xF];
    }
  }
  return out;
}

std::optional<std::pair<std::string_view, std::string_view>> comment_id_from_urn(std::string_view text) {
  constexpr std::string_view prefix = "urn:li:comment:(";
  // At least 17 characters are needed, the prefix and ")", so the length subtracted below can't
  // wrap round.
  if (text.size() <= prefix.size() || !text.starts_with(prefix) || !text.ends_with(')')) return std::nullopt;
  const std::string_view inner = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  // The first comma divides the ids. A second one stays in `comment` and fails the digit check.
  const std::size_t comma = inner.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view activity_part = inner.substr(0, comma);
  const std::string_view comment = inner.substr(comma + 1);
  // The last colon counts: "urn:li:activity:7300" gives "7300".
  const std::size_t colon = activity_part.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view activity = activity_part.substr(colon + 1);
  if (!all_digits(activity) || !all_digits(comment)) return std::nullopt;
  return std::pair{activity, comment};
}

}  // namespace plovern_core::linkedin

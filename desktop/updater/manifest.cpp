/*
 * Turns the update manifest's JSON into a Release for one platform, and parses and orders version
 * numbers. read_manifest checks each member's type before reading it and passes the version
 * through read_version, so a Release it returns has a well-formed version and a non-empty
 * signature. The signature itself is not verified here; comment_names_version serves to match a
 * trusted comment against a version.
 */
#include "desktop/updater/manifest.h"

#include <fmt/format.h>

#include <charconv>

#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::updates {

std::string_view platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

Result<Release> read_manifest(std::string_view text, std::string_view platform) {
  using plovern_core::json::Json;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // test catches.
  const Json manifest = Json::parse(text.begin(), text.end(), nullptr, false);
  const auto unreadable = [] { return std::unexpected(std::string("the update manifest is not readable")); };
  if (manifest.is_discarded() || !manifest.is_object()) return unreadable();
  const auto version = manifest.find("version");
  const auto platforms = manifest.find("platforms");
  if (version == manifest.end() || !version->is_string() || platforms == manifest.end() ||
      !platforms->is_object()) {
    return unreadable();
  }
  Release release;
  release.version = version->get<std::string>();
  // Only the form is checked here; the release keeps the version as the manifest's text.
  if (!read_version(release.version)) {
    return std::unexpected(
        fmt::format("the update manifest's version {:?} is not a version", release.version));
  }
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end())
    return std::unexpected(fmt::format("the update manifest has no release for {}", platform));
  if (!entry->is_object()) return unreadable();
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string()) return unreadable();
  if (signature == entry->end() || !signature->is_string() || signature->get<std::string>().empty()) {
    return std::unexpected(std::string("the update manifest's release is not signed"));
  }
  release.url = url->get<std::string>();
  release.signature = signature->get<std::string>();
  return release;
}

namespace {
// Nineteen digits at most always fit, since 9,999,999,999,999,999,999 is below 2^64. The end check
// refuses trailing characters, so "18x" is no number.
std::optional<std::uint64_t> part(std::string_view s) {
  if (s.empty() || s.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

// Splits at the first dash: "2.18.0-rc.1" gives 2, 18, 0 and the tag "rc.1", whose own dot is
// never counted. A dash with nothing after it is refused.
std::optional<Version> read_version(std::string_view text) {
  Version v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (v.pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = part(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  }
  return v;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (auto c = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); c != 0)
    return c;
  // With equal numbers, the side without a tag is the greater: 2.18.0-beta comes before 2.18.0.
  if (pre.empty() != other.pre.empty())
    return pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  // Two tags compare as plain text, so "beta" sorts before "rc".
  return pre <=> other.pre;
}

// Compares whole words split at spaces and tabs, since a substring search for 2.18.0 would also
// accept "version:2.18.01".
bool comment_names_version(std::string_view comment, std::string_view version) {
  const std::string word = fmt::format("version:{}", version);
  std::size_t at = 0;
  while (at < comment.size()) {
    while (at < comment.size() && (comment[at] == ' ' || comment[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < comment.size() && comment[end] != ' ' && comment[end] != '\t') ++end;
    if (comment.substr(at, end - at) == word) return true;
    at = end;
  }
  return false;
}

}  // namespace plovern_lib::updates

/*
 * Takes the zone name from TZ and, when that gives none, from the target of /etc/localtime. Both
 * routes end in looks_like_zone, and an absolute path in TZ is cut down by the same code as the
 * link.
 */
#include "desktop/platform/time_zone.h"

#include "desktop/platform/paths.h"

namespace plovern_lib::platform {

namespace {

// "EST5EDT" passes the character test and fails only at the end, for want of a slash.
bool looks_like_zone(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+'))
      return false;
  // A POSIX rule carries digits right after its abbreviation; names do not
  // start with one and hold a slash, except the few plain ones.
  return name.find('/') != std::string_view::npos || name == "UTC" || name == "GMT";
}

}  // namespace

std::optional<std::string> zone_from_link(const std::filesystem::path& target) {
  std::string text = target.generic_string();
  constexpr std::string_view marker = "zoneinfo/";
  auto at = text.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  std::string name = text.substr(at + marker.size());
  // Both prefixes are six characters long: "posix/Europe/Berlin" becomes "Europe/Berlin".
  if (name.starts_with("posix/"))
    name = name.substr(6);
  else if (name.starts_with("right/"))
    name = name.substr(6);
  if (!looks_like_zone(name)) return std::nullopt;
  return name;
}

std::optional<std::string> zone_from_tz(std::string_view tz) {
  // The colon goes first, so that ":/usr/share/zoneinfo/Asia/Tokyo" still reaches the path branch.
  if (tz.starts_with(':')) tz.remove_prefix(1);
  if (tz.starts_with('/')) return zone_from_link(std::filesystem::path(std::string(tz)));
  if (!looks_like_zone(tz)) return std::nullopt;
  return std::string(tz);
}

std::optional<std::string> system_time_zone() {
  // A TZ that is set but names no zone falls through to the link.
  if (auto tz = environment("TZ"); !tz.empty()) {
    if (auto zone = zone_from_tz(tz)) return zone;
  }
  std::error_code ec;
  // With the error code, a missing or ordinary file gives none instead of an exception.
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (ec) return std::nullopt;
  return zone_from_link(target);
}

}  // namespace plovern_lib::platform

#pragma once

// The computer's time zone as an IANA name: $TZ when it names one, else the
// zone /etc/localtime links to.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plovern_lib::platform {

// "Europe/Paris" from a TZ value (":Europe/Paris" too); none for a POSIX
// rule such as "CET-1CEST" or a path outside the zone database.
std::optional<std::string> zone_from_tz(std::string_view tz);
// The zone a link target names ("/usr/share/zoneinfo/Europe/Paris").
std::optional<std::string> zone_from_link(const std::filesystem::path& target);
std::optional<std::string> system_time_zone();

}  // namespace plovern_lib::platform

/*
 * Holds the decoded arguments of three tools as plain structs, and ties each struct to its JSON
 * form through a `description` specialization. A description names the key, the member it fills,
 * whether the key must be present, and the text shown for it in the schema. The structs carry no
 * checks of their own, so the code that takes them deals with empty lists and missing numbers.
 */
#pragma once

// The argument records of the profile view tools; they refuse other keys.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/viewings.h"
#include "json/describe.h"
#include "json/joined.h"
#include "plovern/web_hosts.h"

namespace plovern_lib::mcp {

struct ViewersArgs {
  std::vector<models::viewings::Viewer> viewers;
  bool operator==(const ViewersArgs&) const = default;
};

struct ProfilesArgs {
  std::vector<std::string> profiles;
  bool operator==(const ProfilesArgs&) const = default;
};

struct ProfileViewsArgs {
  // Empty when the key is left out, which keeps that apart from a given 0. The 90 days stand only
  // in the description's text; nothing here fills them in.
  std::optional<std::uint32_t> days;
  bool operator==(const ProfileViewsArgs&) const = default;
};

namespace texts {
// The text is cut in two around the host, which comes from a build constant. The pieces are named
// variables because Joined takes them as template arguments, and a string literal can't be one.
inline constexpr std::string_view profiles_start = "LinkedIn profiles, in any form: \"https://";
inline constexpr std::string_view profiles_end = "/in/mira-kestel/\".";
inline constexpr std::string_view profiles =
    plovern_core::json::Joined<profiles_start, plovern_core::build::linkedin_web_host, profiles_end>::text;
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ViewersArgs> = [] {
  using T = plovern_lib::mcp::ViewersArgs;
  return record<T>("plovern_lib::mcp::ViewersArgs", closed, "",
                   field("viewers", &T::viewers, required,
                         "The viewers LinkedIn's \"Who's viewed your profile\" page shows, each with their profile,\n"
                         "headline and about when, in the page's order."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ViewersArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ProfilesArgs> = [] {
  using T = plovern_lib::mcp::ProfilesArgs;
  return record<T>("plovern_lib::mcp::ProfilesArgs", closed, "",
                   field("profiles", &T::profiles, required, plovern_lib::mcp::texts::profiles));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ProfilesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ProfileViewsArgs> = [] {
  using T = plovern_lib::mcp::ProfileViewsArgs;
  return record<T>("plovern_lib::mcp::ProfileViewsArgs", closed, "",
                   field("days", &T::days, optional,
                         "How many days back to look; 90 when left out, as far as LinkedIn shows views."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ProfileViewsArgs);
}  // namespace plovern_core::json

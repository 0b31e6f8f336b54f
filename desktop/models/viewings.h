/*
 * Defines four plain value records and, for each, the description that gives its JSON names,
 * required fields and schema text. The records nest: Viewers lists LeadViews, and a LeadViews
 * pairs a lead with its ProfileViews, while Viewer stands apart as what was read from the page.
 * Descriptions follow in the same order, inner records before those that contain them, and each
 * has a codec declared right after it. A member added to a struct must also get a field line in
 * its description, because the JSON names are spelled out there.
 */
#pragma once

// Who among the leads viewed the user's LinkedIn profile, and about when: the
// viewers the extension reads from LinkedIn's page, and the views the server
// keeps of them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/leads.h"
#include "json/describe.h"
#include "json/joined.h"
#include "plovern/web_hosts.h"

namespace plovern_lib::models::viewings {

// One viewer as the page shows them; the time is reckoned back from when the
// page was read, `precision` being the unit LinkedIn rounded it to.
struct Viewer {
  // Kept as text in whatever form it came, so two Viewers for one person can compare unequal.
  std::string profile;
  std::optional<std::string> headline;
  std::int64_t viewed_at = 0;
  // For "3d ago", viewed_at is the time of reading less 3 × 86400000 = 259200000 ms, and this is
  // 86400000.
  std::int64_t precision = 0;
  // Compares member by member, so a new member joins the round-trip comparison in the tests
  // without a change here.
  bool operator==(const Viewer&) const = default;
};

// One recorded view, as the server stores it.
struct ProfileView {
  std::string id;
  // Ties the view to a lead by id, where a Viewer has just the profile's address.
  std::string lead_id;
  std::int64_t viewed_at = 0;
  std::int64_t precision = 0;
  std::optional<std::string> headline;
  std::int64_t created_at = 0;
  bool operator==(const ProfileView&) const = default;
};

// A lead with their views, the latest first.
struct LeadViews {
  leads::Lead lead;
  // Whoever fills the list must put the latest view first; nothing here sorts it.
  std::vector<ProfileView> views;
  bool operator==(const LeadViews&) const = default;
};

// The answer of the three calls and of the three tools.
struct Viewers {
  // The list sits inside an object, so an answer without leads is an object with an empty list.
  std::vector<LeadViews> leads;
  bool operator==(const Viewers&) const = default;
};

namespace texts {
inline constexpr std::string_view viewer_start =
    "Someone who viewed the user's LinkedIn profile, as the \"Who's viewed your profile\" page shows\n"
    "them, as the Chrome extension reads it there. About when is reckoned back from when the page\n"
    "was read, to the unit LinkedIn rounds to (\"Viewed 3d ago\": a day). In JSON:\n\n"
    "```json\n"
    "{ \"profile\": \"https://";
inline constexpr std::string_view viewer_end =
    "/in/oren-halvik\",\n"
    "  \"headline\": \"EBU Solutions Architect & Business Analyst @ Brindle\",\n"
    "  \"viewedAt\": 1790740800000, \"precision\": 86400000 }\n"
    "```";
// Joined at compile time from constants passed as template arguments, which is why the pieces are
// constants at namespace scope.
inline constexpr std::string_view viewer =
    plovern_core::json::Joined<viewer_start, plovern_core::build::linkedin_web_host, viewer_end>::text;
}  // namespace texts

}  // namespace plovern_lib::models::viewings

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::models::viewings::Viewer> = [] {
  using T = plovern_lib::models::viewings::Viewer;
  // The name is a plain string that differs from the C++ namespace, so moving the struct does not
  // change it. This record is closed, while the three below are open.
  return record<T>("plovern_lib::state::Viewer", closed.exact_array_form(), plovern_lib::models::viewings::texts::viewer,
      field("profile", &T::profile, required, "Their LinkedIn profile, in any form a lead's is found by."),
      field("headline", &T::headline, optional, "What they do, as the page shows it; null when it shows none."),
      field("viewedAt", &T::viewed_at, required, "About when they viewed it, in milliseconds."),
      field("precision", &T::precision, required,
            "The unit LinkedIn rounded the time to, in milliseconds: 60000 for \"48m\", 86400000 for \"3d\"."));
}();
// This is just the declaration; the matching PLOVERN_JSON_CODEC line in viewings.cpp defines the
// codec, so a new record needs both.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::viewings::Viewer);

template <>
inline constexpr auto description<plovern_lib::models::viewings::ProfileView> = [] {
  using T = plovern_lib::models::viewings::ProfileView;
  // The headline is the one optional field here; the other five must be present.
  return record<T>("plovern_lib::models::viewings::ProfileView", open,
      "One view of the user's profile by a lead, as stored. In JSON:\n\n"
      "```json\n"
      "{ \"id\": \"…\", \"leadId\": \"…\", \"viewedAt\": 1791000000000, \"precision\": 86400000,\n"
      "  \"headline\": \"EBU Solutions Architect & Business Analyst @ Brindle\", \"createdAt\": 1791000000500 }\n"
      "```",
      field("id", &T::id, required), field("leadId", &T::lead_id, required),
      field("viewedAt", &T::viewed_at, required,
            "About when, in milliseconds, as LinkedIn said it (\"Viewed 3d ago\")."),
      field("precision", &T::precision, required,
            "How precise `viewed_at` is: the unit LinkedIn rounded to, in milliseconds (86400000 for\n"
            "\"3d\", 60000 for \"48m\")."),
      field("headline", &T::headline, optional,
            "What the lead does, as the page showed it then; `None` when it showed none."),
      field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::viewings::ProfileView);

template <>
inline constexpr auto description<plovern_lib::models::viewings::LeadViews> = [] {
  using T = plovern_lib::models::viewings::LeadViews;
  return record<T>("plovern_lib::state::LeadViews", open,
      "A lead who viewed the user's profile, with their views of it, the latest first.",
      field("lead", &T::lead, required), field("views", &T::views, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::viewings::LeadViews);

template <>
inline constexpr auto description<plovern_lib::models::viewings::Viewers> = [] {
  using T = plovern_lib::models::viewings::Viewers;
  return record<T>("plovern_lib::mcp::Viewers", open,
      "Leads who viewed the user's profile, each with their views, as record_profile_views,\n"
      "profile_viewers and list_profile_views return them.",
      field("leads", &T::leads, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::viewings::Viewers);
// clang-format on
}  // namespace plovern_core::json

#pragma once

// The LinkedIn pages the member's account loaded, sent to the server so it
// can count them against the plan's limits, and the counts it answers.

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "ids/ids.h"
#include "json/describe.h"
#include "visits/counts.h"
#include "visits/member.h"

namespace plovern_lib::remote::visits {

using plovern_core::visits::MemberVisits;

// One page load, as the extension records it or as the window makes it.
struct SentVisit {
  plovern_core::ids::VisitId id;
  std::string url;
  plovern_core::visits::VisitSource source = plovern_core::visits::VisitSource::own;
  std::optional<plovern_core::visits::VisitOrigin> origin;
  std::int64_t visited_at = 0;
  bool operator==(const SentVisit&) const = default;
};

// The server's answer to one request: how many of its visits were new.
struct Recorded {
  std::uint64_t recorded = 0;
};

// How many visits one request carries at most.
inline constexpr std::size_t visits_per_request = 100;

// POST /visits {"visits": […]} with at most visits_per_request of them: how
// many were new.
Result<std::uint64_t> send_visits(const cloud::OrgSession& session, std::span<const SentVisit> visits,
                                  std::stop_token stop = {});

// An agent's list of visits; the first that does not fit fails it all.
Result<std::vector<SentVisit>> read_sent_visits(const plovern_core::json::Json& value);

// GET /v1/orgs/{org}/me/visits, or a member's /members/{id}/visits; an id
// that cannot be a path segment is NotFound and sends nothing.
std::expected<MemberVisits, cloud::CloudError> fetch_member_visits(const cloud::OrgSession& session,
                                                                   std::optional<std::string_view> member,
                                                                   std::stop_token stop = {});

}  // namespace plovern_lib::remote::visits

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::remote::visits::SentVisit> = [] {
  using T = plovern_lib::remote::visits::SentVisit;
  return record<T>("plovern_lib::remote::visits::SentVisit", closed.no_array_form(),
      "A visit as the extension records it, passed on to the API as it is; or one the window\n"
      "opened, as `record_open` makes it.\n\n"
      "```json\n"
      "{ \"id\": \"6f1c3a2e-8b4d-4f0a-9c1e-2d7b5a9e3f60\", \"url\": \"https://www.linkedin.com/in/maya-thornton/\",\n"
      "  \"source\": \"plovern\", \"origin\": \"window\", \"visitedAt\": 1795348800000 }\n"
      "```",
      field("id", &T::id, required, "The UUID made for it, so sending it twice records it once."),
      field("url", &T::url, required, "The page's address, as Chrome loaded it."),
      field("source", &T::source, required,
            "`plovern` for a page the extension or the window opened for Plovern, `own` for the\n"
            "member's browsing."),
      field("origin", &T::origin, optional,
            "Where in Plovern the page was opened from: `panel`, `window` or `agent`; null for the\n"
            "member's own visits."),
      field("visitedAt", &T::visited_at, required,
            "When Chrome loaded the page, or the window opened it, in milliseconds since 1970."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::visits::SentVisit);
// clang-format on
template <>
inline constexpr auto description<plovern_lib::remote::visits::Recorded> = [] {
  using T = plovern_lib::remote::visits::Recorded;
  return record<T>("plovern_lib::remote::visits::Recorded", open.no_array_form(), "",
                   field("recorded", &T::recorded, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::visits::Recorded);
}  // namespace plovern_core::json

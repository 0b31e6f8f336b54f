/*
 * Reads two short lists about one lead, with the same bounds on the limit for both. The feed takes
 * the lead id as a query value and hands the unbuilt path to `fetch_feed_page`, while the past has
 * the id as a path segment and so tests the built path itself. Both move the list out of the
 * record around it and pass a failure on unchanged.
 */
#include "desktop/remote/lead_history.h"

#include <algorithm>
#include <string>

#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "desktop/remote/review.h"

namespace plovern_lib::remote {

namespace {

// 0 becomes 1 and 250 becomes 100. The explicit type is needed because `limit` and the plain
// literals would otherwise give std::clamp two different types.
std::string clamped_limit(std::uint32_t limit) { return std::to_string(std::clamp<std::uint32_t>(limit, 1, 100)); }

}  // namespace

Result<std::vector<models::activities::Activity>> fetch_lead_feed(const cloud::OrgSession& session,
                                                                  std::string_view lead_id, std::uint32_t limit,
                                                                  std::stop_token stop) {
  auto feed = fetch_feed_page(
      session, cloud::PathBuilder().word("feed").query("leads", std::string(lead_id)).query("limit", clamped_limit(limit)),
      stop);
  if (!feed) return std::unexpected(std::move(feed.error()));
  return std::move(feed->activities);
}

Result<std::vector<models::past::Past>> fetch_lead_past(const cloud::OrgSession& session, std::string_view lead_id,
                                                        std::string_view except, std::uint32_t limit,
                                                        std::stop_token stop) {
  auto path = cloud::PathBuilder()
                  .word("leads")
                  .id(lead_id)
                  .word("past")
                  .query("except", std::string(except))
                  .query("limit", clamped_limit(limit))
                  .build();
  if (!path) return std::unexpected(std::string("there is no such lead"));
  auto past = cloud::get_org_json<models::past::PastList>(session, *path, stop);
  if (!past) return std::unexpected(std::move(past.error()));
  return std::move(past->past);
}

}  // namespace plovern_lib::remote

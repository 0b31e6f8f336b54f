/*
 * Sends the operations on leads and the blacklist. The functions share one pattern: make a path or
 * a body, let a typed cloud helper read the answer into a record, then hand on that record or move
 * out the one part the caller wants. `lead_path` makes paths below one lead and leaves them
 * unbuilt, the form in which `fetch_lead_cost` takes its path.
 */
#include "desktop/remote/leads.h"

#include <limits>

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
// These stand in plovern_core::json, like the matching declarations in issues.h, and ahead of the
// functions whose answers are read into these records.
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Leads);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Candidate);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Candidates);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::LeadsAdded);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Assigned);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Blacklist);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Blacklisted);
PLOVERN_JSON_CODEC(plovern_lib::remote::leads::Found);
}  // namespace plovern_core::json

namespace plovern_lib::remote::leads {

namespace json = plovern_core::json;

// Stops at the largest value instead of wrapping: the maximum plus 1 stays the maximum, where
// plain addition would give 0. On overflow the builtin returns true and the wrapped `sum` is
// ignored.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

Result<std::vector<Lead>> fetch_all_leads(const cloud::OrgSession& session, std::stop_token stop) {
  auto got = cloud::get_org_json<Leads>(session, "/leads/all", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  // `got` is a local, but its member would be copied without the move, since just a whole local is
  // moved on return.
  return std::move(got->leads);
}

Result<std::vector<Candidate>> fetch_run_candidates(const cloud::OrgSession& session, std::stop_token stop) {
  auto got = cloud::get_org_json<Candidates>(session, "/runs/candidates", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->leads);
}

Result<search::Page> fetch_archived_leads_page(const cloud::OrgSession& session,
                                               const std::optional<std::string>& search,
                                               const std::optional<std::string>& from, std::uint32_t limit,
                                               std::stop_token stop) {
  // Keeps the limit in 1 to 100: 0 becomes 1 and 250 becomes 100.
  const std::uint32_t bounded = limit == 0 ? 1 : limit > 100 ? 100 : limit;
  // `search` and `from` go in as optionals, so an absent one needs no branch here.
  const auto path = cloud::build_query_string(
      "/leads", {{"archived", "true"}, {"search", search}, {"from", from}, {"limit", std::to_string(bounded)}});
  return cloud::get_org_json<search::Page>(session, path, stop);
}

// Checks the id first, so a caller learns of a bad one before adding to the path. The answer is a
// builder and not a string, which lets the caller append more before building. An empty `below`
// gives /leads/{id}; "cost" would give /leads/{id}/cost.
std::optional<cloud::PathBuilder> lead_path(std::string_view id, std::string_view below) {
  if (!cloud::usable_id(id)) return std::nullopt;
  cloud::PathBuilder path;
  path.word("leads").id(id);
  if (!below.empty()) path.word(below);
  return path;
}

Result<std::optional<profile::Cost>> fetch_lead_cost(const cloud::OrgSession& session,
                                                     const cloud::PathBuilder& path, std::stop_token stop) {
  auto built = path.build();
  // A path that cannot be built counts as "no cost", the same answer as when the server finds
  // none, and nothing is sent.
  if (!built) return std::optional<profile::Cost>{};
  return cloud::get_org_json_or_none<profile::Cost>(session, *built, stop);
}

Result<LeadsAdded> send_new_leads(const cloud::OrgSession& session, std::string text,
                                  const std::vector<models::leads::Seen>& details, std::stop_token stop) {
  json::Json body{{"text", std::move(text)}, {"details", json::to_json(details)}};
  return cloud::post_org_json<LeadsAdded>(session, "/leads", std::move(body), stop);
}

Result<std::uint64_t> send_lead_owner(const cloud::OrgSession& session, const std::vector<std::string>& ids,
                                      std::string_view owner, std::stop_token stop) {
  // One request gives all the listed leads the same owner, with a body of the form {"leads": ["a",
  // "b"], "owner": "u"}.
  json::Json body{{"leads", ids}, {"owner", owner}};
  auto got = cloud::put_org_json<Assigned>(session, "/leads/owner", std::move(body), stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return got->assigned;
}

Result<std::uint64_t> send_leads_action(const cloud::OrgSession& session, std::string_view action,
                                        const std::vector<std::string>& ids, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("leads").word(action).build();
  // The action is a path word given by the caller, so a word that makes no path is reported as an
  // unknown action before any request.
  if (!path) return std::unexpected(std::string("no such action"));
  auto got = cloud::post_org_json<CountObject>(session, *path, json::Json{{"leads", ids}}, stop);
  if (!got) return std::unexpected(std::move(got.error()));
  std::uint64_t total = 0;
  // Just the counts matter and the keys are ignored, so this works whatever names the answer uses.
  // Counts of 2 and 5 give 7, and an empty object gives 0. The sum saturates, so large counts from
  // the server cannot wrap round to a small total.
  for (const auto& [key, count] : *got) total = add_saturating(total, count);
  return total;
}

Result<std::vector<models::blocklist::Blocked>> fetch_blocklist(const cloud::OrgSession& session,
                                                                std::stop_token stop) {
  auto got = cloud::get_org_json<Blacklist>(session, "/blacklist", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->blacklisted);
}

Result<Blacklisted> send_block(const cloud::OrgSession& session, std::string text, std::stop_token stop) {
  return cloud::post_org_json<Blacklisted>(session, "/blacklist", json::Json{{"text", std::move(text)}}, stop);
}

Result<bool> send_unblock(const cloud::OrgSession& session, std::string_view profile, std::stop_token stop) {
  // The profile is a query value and not a segment, so the path is a plain string and there is no
  // none to handle, unlike in `send_delete_link`.
  return cloud::delete_org_path(session, cloud::build_query_string("/blacklist", {{"profile", std::string(profile)}}),
                                stop);
}

Result<Found> fetch_found_lead(const cloud::OrgSession& session, std::string_view profile,
                               std::stop_token stop) {
  // Uses the plain form and not the `_or_none` one of `fetch_lead_cost`, so the result has no
  // empty case: the caller gets a Found or a failure.
  return cloud::get_org_json<Found>(session,
                                    cloud::build_query_string("/leads/find", {{"profile", std::string(profile)}}),
                                    stop);
}

}  // namespace plovern_lib::remote::leads

/*
 * Reads pages of pull requests and reads, adds or removes an issue's links to them. Two calls take
 * the organisation's session themselves and pass the reply through remote::take_answer; the other
 * two build a path and hand it with the state to call_at or remove_at. Adding and removing both
 * name the issues topic, so that views of issues can follow.
 */
#include "desktop/state/pulls.h"

#include <algorithm>

#include "desktop/cloud/requests.h"
#include "desktop/remote/worded.h"
#include "desktop/state/work_items.h"

namespace plovern_lib::state {

namespace pulls = remote::pulls;
using plovern_core::pulls::Links;

namespace {
constexpr std::string_view no_issue = "no such issue";
}  // namespace

Result<plovern_core::pulls::Pulls> fetch_pull_page(AppState& state, const pulls::PullFilter& filter,
                                                   const std::optional<std::string>& cursor, std::uint32_t limit,
                                                   std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // A limit of 0 goes out as 1 and 200 goes out as 50; an odd limit is adjusted, not refused.
  const auto bounded = std::clamp<std::uint32_t>(limit, 1, 50);
  return remote::take_answer(*session, pulls::fetch_pull_page(*session, filter, cursor, bounded, stop));
}

Result<Links> fetch_issue_pulls(AppState& state, std::string_view issue_key, std::stop_token stop) {
  return call_at(state, pulls::issue_pulls_path(issue_key), {no_issue, true}, {},
                 [&](const cloud::OrgSession& session, std::string_view path) {
                   return cloud::request_org_json<Links>(session, cloud::Method::get, path, std::nullopt, stop);
                 });
}

Result<plovern_core::pulls::Linked> create_pull_link(AppState& state, std::string_view issue_key,
                                                     const pulls::PullNamed& pull, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto linked = remote::take_answer(*session, pulls::create_pull_link(*session, issue_key, pull, stop));
  if (!linked) return linked;
  // Told only after the link was made: a failure has returned above and changes nothing.
  state.notify_changed({Topic::issues});
  return linked;
}

Result<bool> delete_pull_link(AppState& state, std::string_view issue_key, std::string_view repository_id,
                              std::uint32_t number, std::stop_token stop) {
  return remove_at(state, pulls::pull_link_path(issue_key, repository_id, number), {Topic::issues}, stop);
}

}  // namespace plovern_lib::state

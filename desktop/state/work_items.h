#pragma once

// The one shape of the work-item operations (pull requests, diffs,
// annotations, labels, projects): take the session, build the path, send,
// word a 404 where the operation does, and tell the window after success.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/cloud/requests.h"
#include "desktop/cloud/topics.h"
#include "desktop/remote/worded.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

// How an operation names what is missing: `missing` for a path that cannot be
// built (an empty, "." or ".." id: nothing is sent); when `own_404`, a 404
// answers `missing` too, else the server's text.
struct Missing {
  std::string_view missing;
  bool own_404 = true;
};

template <class Send>
using SentValue = typename decltype(std::declval<Send&>()(std::declval<const cloud::OrgSession&>(),
                                                          std::string_view()))::value_type;

// send(session, path) answers std::expected<T, CloudError>; sent through the
// session given (an edit's, read once when it began).
template <class Send>
Result<SentValue<Send>> call_in(AppState& state, const cloud::OrgSession& session,
                                const std::optional<std::string>& path, Missing wording,
                                const cloud::Topics& topics, Send send) {
  if (!path) return std::unexpected(std::string(wording.missing));
  auto outcome = send(session, std::string_view(*path));
  auto value = wording.own_404 ? remote::take_answer(session, std::move(outcome), wording.missing)
                               : remote::take_answer(session, std::move(outcome));
  if (value && !topics.empty()) state.notify_changed(topics);
  return value;
}

// call_in through the session as it stands now.
template <class Send>
Result<SentValue<Send>> call_at(AppState& state, const std::optional<std::string>& path, Missing wording,
                                const cloud::Topics& topics, Send send) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return call_in(state, *session, path, wording, topics, std::move(send));
}

// DELETE of the path: true when removed, false for a 404 or a path that
// cannot be built (nothing sent); the topics are told only after a removal.
inline Result<bool> remove_at(AppState& state, const std::optional<std::string>& path,
                              const cloud::Topics& topics, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!path) return false;
  auto removed = cloud::delete_org_path(*session, *path, stop);
  if (removed && *removed) state.notify_changed(topics);
  return removed;
}

}  // namespace plovern_lib::state

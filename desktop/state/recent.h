#pragma once

// The organisation's values fetched at most once a minute (AppState's
// Recent members). A value is served only to the session it was fetched
// with, and a fetch that ends after a sign-out, a sign-in or a change of
// organisation keeps nothing, though its caller still gets what it asked.

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

inline constexpr auto recent_lifetime = std::chrono::seconds(60);
inline constexpr const char* stopped_sentence = "Plovern stopped before the list was read.";

// True while the held session is still the one copied into `session`.
inline bool session_unchanged(AppState& state, const cloud::OrgSession& session) {
  auto now = cloud::require_org_session(state.cloud);
  return now && now->token == session.token && now->org == session.org;
}

namespace detail {
template <class T>
typename Recent<T>::Value fresh_recent(AppState& state, Recent<T>& recent, const cloud::OrgSession& session) {
  std::lock_guard lock(recent.lock);
  if (!recent.kept || recent.kept->token != session.token || recent.kept->org != session.org) return nullptr;
  // One stored at an instant ahead of the clock counts as fresh too.
  if (state.clocks.steady() - recent.kept->at >= recent_lifetime) return nullptr;
  return recent.kept->value;
}
}  // namespace detail

// The value kept for this session while it is fresh; otherwise the one
// fetch in flight, or a new one: fetch(session, stop) -> Result<T>. A failed
// fetch leaves what was kept. A caller stopped before it asks gets nothing;
// once it waits it waits for the fetch's end (the request's own time-out, or
// the pool's shutdown, ends it), so that no fetch outlives the calls of the
// state it stores into.
template <class T, class Fetch>
Result<typename Recent<T>::Value> recent_value(AppState& state, Recent<T>& recent,
                                               const cloud::OrgSession& session, Fetch fetch,
                                               std::stop_token stop = {}) {
  using Kept = typename Recent<T>::Kept;
  if (auto kept = detail::fresh_recent(state, recent, session)) return kept;
  if (stop.stop_requested()) return std::unexpected(std::string(stopped_sentence));
  // A fetch in flight for another session is waited out, then this one's made.
  for (int round = 0; round < 2; ++round) {
    auto fetched = recent.refresh.run(
        std::monostate{},
        [&state, &recent, session, fetch](std::stop_token pool) -> Result<Kept> {
          if (auto kept = detail::fresh_recent(state, recent, session))
            return Kept{kept, state.clocks.steady(), session.token, session.org};
          auto got = fetch(session, pool);
          if (!got) return std::unexpected(std::move(got.error()));
          Kept made{std::make_shared<const T>(std::move(*got)), state.clocks.steady(), session.token, session.org};
          if (session_unchanged(state, session)) {
            std::lock_guard lock(recent.lock);
            recent.kept = made;
          }
          return made;
        });
    if (!fetched) return std::unexpected(std::string(stopped_sentence));
    if (!*fetched) return std::unexpected(std::move(fetched->error()));
    if ((*fetched)->token == session.token && (*fetched)->org == session.org) return std::move((*fetched)->value);
  }
  return std::unexpected(std::string("The session changed while the list was read. Try again."));
}

}  // namespace plovern_lib::state

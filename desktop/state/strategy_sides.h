/*
 * Holds the strategy operations as templates over a side. Org and Own supply the paths, record
 * types and request functions, and the templates pick them up by name, so one body serves both.
 * Reads go to the server without waiting for anything. Writes of a draft or of the published
 * strategy go through `holding_draft`, which lets one run at a time per side and organisation, and
 * they tell the window once the server has accepted them. `edit_draft` joins the steps: read,
 * change a local copy, put.
 */
#pragma once

// The two sides of the strategy operations, the organisation's and the
// signed-in member's own, and the steps both share. Only the strategy
// operations include this.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/remote/strategy.h"
#include "desktop/state/app_state.h"
#include "desktop/state/edit_keys.h"
#include "json/describe.h"

namespace plovern_lib::state::sides {

// Compile-time parameters for the templates below. Own must offer the same member names, since the
// templates reach them through `Side::`.
struct Org {
  using Strategy = plovern_core::strategy::org::Strategy;
  using Versioned = remote::OrgStrategy;
  using Draft = remote::OrgDraft;
  using History = remote::OrgHistory;
  static constexpr std::string_view path = "/strategy";
  static constexpr std::string_view draft_path = "/strategy/draft";
  // The session's organisation is appended, so o1 gives `strategy-draft/org/o1` here and
  // `strategy-draft/own/o1` for the member. The different keys let edits of the two drafts run
  // side by side.
  static constexpr std::string_view gate_key = "strategy-draft/org/";
  static constexpr std::string_view nothing_drafted =
      "Nothing is drafted to publish: draft the strategy first.";
  static constexpr auto request = &remote::request_org_strategy;
  // Serves both the GET and the PUT of the draft, and either may answer that there is none.
  static constexpr auto request_draft = &remote::decode_org_strategy_draft;
  static constexpr auto delete_draft = &remote::delete_org_strategy_draft;
  static constexpr auto fetch_versions = &remote::fetch_org_strategy_versions;
  static constexpr auto delete_version = &remote::delete_org_strategy_version;
};

struct Own {
  using Strategy = plovern_core::strategy::member::MemberStrategy;
  using Versioned = remote::OwnStrategy;
  using Draft = remote::OwnDraft;
  using History = remote::OwnHistory;
  static constexpr std::string_view path = "/me/strategy";
  static constexpr std::string_view draft_path = "/me/strategy/draft";
  static constexpr std::string_view gate_key = "strategy-draft/own/";
  static constexpr std::string_view nothing_drafted =
      "Nothing is drafted to publish: draft your strategy first.";
  static constexpr auto request = &remote::request_own_strategy;
  static constexpr auto request_draft = &remote::decode_own_strategy_draft;
  static constexpr auto delete_draft = &remote::delete_own_strategy_draft;
  static constexpr auto fetch_versions = &remote::fetch_own_strategy_versions;
  static constexpr auto delete_version = &remote::delete_own_strategy_version;
};

inline constexpr std::string_view edit_stopped = "The edit was stopped before it changed the draft.";
inline constexpr std::string_view no_such_version = "No version of this strategy has that id.";

inline void tell_strategy_changed(AppState& state) {
  state.notify_changed({Topic::strategy});
}

template <class Side>
Result<typename Side::Versioned> load_published(const cloud::OrgSession& session, std::stop_token stop) {
  return Side::request(session, cloud::Method::get, Side::path, std::nullopt, stop);
}
// For reads outside an edit: it looks up the current session and takes no hold. Code inside an
// edit must use the overload with the session it was given.
template <class Side>
Result<typename Side::Versioned> load_published(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return load_published<Side>(*session, stop);
}

// There are two levels to check: the Result says whether the request worked, the optional inside
// it whether a draft exists. Testing the outer one alone would take a missing draft for a present
// one.
template <class Side>
Result<std::optional<typename Side::Draft>> load_draft(const cloud::OrgSession& session,
                                                       std::stop_token stop) {
  return Side::request_draft(session, cloud::Method::get, Side::draft_path, std::nullopt, stop);
}
template <class Side>
Result<std::optional<typename Side::Draft>> load_draft(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return load_draft<Side>(*session, stop);
}

// Runs `edit` with the session, holding the side's draft of the session's
// organisation, so that edits of one draft (whole parts, items, publishing)
// and its other writers (a save, a discard) never overlap between an edit's
// read and its write. Every request of the edit goes through the session it
// is given: one read again after the wait could name the org switched to
// meanwhile, whose draft this key does not hold.
template <class Side, class Edit>
auto holding_draft(AppState& state, std::stop_token stop, Edit&& edit)
    -> decltype(edit(std::declval<const cloud::OrgSession&>())) {
  // The key is built from the same session that `edit` receives, so the draft held and the draft
  // written belong to one organisation. `edit_stopped` is the sentence the caller gets when `stop`
  // ends the wait.
  return edit_keys::holding_in_org(
      state, [](const cloud::OrgSession& session) { return std::string(Side::gate_key) + session.org; }, stop,
      std::forward<Edit>(edit), edit_stopped);
}

// The writes, sent by an edit that holds the draft.
template <class Side>
Result<std::optional<typename Side::Draft>> put_draft(AppState& state, const cloud::OrgSession& session,
                                                      const typename Side::Strategy& strategy,
                                                      std::stop_token stop) {
  auto stored = Side::request_draft(session, cloud::Method::put, Side::draft_path,
                                    plovern_core::json::to_json(strategy), stop);
  // What counts is that the request succeeded, not what the optional holds: an answer of null
  // leaves no draft and is still a change.
  if (stored) tell_strategy_changed(state);
  return stored;
}
// Takes no hold itself, so that `publish` can call it from within its own.
template <class Side>
Result<typename Side::Versioned> put_published(AppState& state, const cloud::OrgSession& session,
                                               const typename Side::Strategy& strategy,
                                               std::stop_token stop) {
  auto stored =
      Side::request(session, cloud::Method::put, Side::path, plovern_core::json::to_json(strategy), stop);
  if (stored) tell_strategy_changed(state);
  return stored;
}

template <class Side>
Result<std::optional<typename Side::Draft>> store_draft(AppState& state,
                                                        const typename Side::Strategy& strategy,
                                                        std::stop_token stop) {
  // Nothing is read here, but without the hold this write could land between another edit's read
  // and its write and be overwritten.
  return holding_draft<Side>(state, stop, [&](const cloud::OrgSession& session) {
    return put_draft<Side>(state, session, strategy, stop);
  });
}

template <class Side>
Result<void> clear_draft(AppState& state, std::stop_token stop) {
  return holding_draft<Side>(state, stop, [&](const cloud::OrgSession& session) -> Result<void> {
    // A draft already gone is as good as one removed.
    auto cleared = Side::delete_draft(session, stop);
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    tell_strategy_changed(state);
    return {};
  });
}

template <class Side>
Result<typename Side::Versioned> store_published(AppState& state, const typename Side::Strategy& strategy,
                                                 std::stop_token stop) {
  // The draft's key guards the published strategy as well, because an edit that finds no draft
  // starts from it. A store between that read and the edit's write would be missing from the new
  // draft.
  return holding_draft<Side>(state, stop, [&](const cloud::OrgSession& session) {
    return put_published<Side>(state, session, strategy, stop);
  });
}

template <class Side>
Result<typename Side::Versioned> publish(AppState& state, std::stop_token stop) {
  return holding_draft<Side>(state, stop,
                             [&](const cloud::OrgSession& session) -> Result<typename Side::Versioned> {
                               // Reading inside the hold keeps other edits from changing the draft
                               // between this read and the put.
                               auto draft = load_draft<Side>(session, stop);
                               if (!draft) return std::unexpected(std::move(draft.error()));
                               if (!*draft) return std::unexpected(std::string(Side::nothing_drafted));
                               // Sends the strategy without the draft's other fields, and no
                               // delete of the draft follows. Calling `store_published` here would
                               // ask for the hold this edit already has.
                               return put_published<Side>(state, session, (*draft)->strategy, stop);
                             });
}

// The strategy an edit starts from: the draft's, else the published one.
template <class Side>
Result<typename Side::Strategy> load_draft_or_strategy(const cloud::OrgSession& session,
                                                       std::stop_token stop) {
  auto draft = load_draft<Side>(session, stop);
  // A failed read must not pass for a missing draft: falling back would build the edit on the
  // published strategy and then overwrite the real draft.
  if (!draft) return std::unexpected(std::move(draft.error()));
  if (*draft) return std::move((*draft)->strategy);
  auto published = load_published<Side>(session, stop);
  if (!published) return std::unexpected(std::move(published.error()));
  return std::move(published->strategy);
}
// For callers outside an edit. No hold is taken, so the draft may have changed by the time the
// answer is used.
template <class Side>
Result<typename Side::Strategy> load_draft_or_strategy(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return load_draft_or_strategy<Side>(*session, stop);
}

// Read, change in memory, store, holding the draft throughout; a change
// that refuses (its sentence) stores nothing.
template <class Side, class Change>
Result<std::optional<typename Side::Draft>> edit_draft(AppState& state, std::stop_token stop,
                                                       Change&& change) {
  return holding_draft<Side>(
      state, stop, [&](const cloud::OrgSession& session) -> Result<std::optional<typename Side::Draft>> {
        auto strategy = load_draft_or_strategy<Side>(session, stop);
        if (!strategy) return std::unexpected(std::move(strategy.error()));
        // `change` works on a local copy. It may alter part of it before refusing; the copy is
        // then dropped and the server keeps what it had.
        Result<void> changed = change(*strategy);
        if (!changed) return std::unexpected(std::move(changed.error()));
        // Sent even when `change` left everything as it was, so callers cannot take a request as a
        // sign of a difference.
        return put_draft<Side>(state, session, *strategy, stop);
      });
}

template <class Side>
Result<typename Side::History> list_versions(AppState& state, const std::optional<std::string>& from,
                                             std::uint32_t limit, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Brings the page size into 1 to 50 before asking: 0 becomes 1 and 500 becomes 50.
  return Side::fetch_versions(*session, from, std::clamp<std::uint32_t>(limit, 1, 50), stop);
}

// Takes no hold, as it neither reads nor writes the draft.
template <class Side>
Result<void> remove_version(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto removed = Side::delete_version(*session, id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  // The request can succeed and still have removed nothing. That is an error here, unlike in
  // `clear_draft`, and no change is told.
  if (!*removed) return std::unexpected(std::string(no_such_version));
  tell_strategy_changed(state);
  return {};
}

}  // namespace plovern_lib::state::sides

/*
 * Answers how the device stands by asking the server for the user and the orgs, then settles which
 * org is worked in. The client's session is the shared state: a failed call may have cleared it,
 * so it is read again before choosing between signed out and unreachable. An error result is left
 * for a session that could not be forgotten; other failures become a standing.
 */
#include "desktop/account/standing.h"

#include <algorithm>

#include "desktop/tasks/joins.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::account::standing::SignedOut);
PLOVERN_JSON_CODEC(plovern_lib::account::standing::Unreachable);
PLOVERN_JSON_CODEC(plovern_lib::account::Standing);
}  // namespace plovern_core::json

namespace plovern_lib::account {

namespace {

// After a failure that may have forgotten the session: signed out when it
// did, else unreachable with the sentence.
Standing signed_out_or_unreachable(cloud::CloudClient& client, std::string reason) {
  if (!client.session()) return standing::SignedOut{};
  return standing::Unreachable{std::move(reason)};
}

}  // namespace

Result<Standing> load_standing(cloud::CloudClient& client, std::stop_token stop) {
  auto token = cloud::require_token(client);
  // Having no token is an ordinary standing, not an error, and needs no request.
  if (!token) return Standing(standing::SignedOut{});
  // Both calls have ended before either result is looked at, so the lambdas may borrow the token
  // and client. The user's result is judged first, and a failure there settles the answer whatever
  // the orgs gave.
  auto [me, orgs] = tasks::wait_all([&] { return cloud::fetch_me_for_standing(client, *token, stop); },
                                    [&] { return cloud::fetch_orgs(client, *token, stop); });
  if (!me) {
    if (me.error().kind != cloud::CloudErrorKind::signed_out)
      return Standing(standing::Unreachable{me.error().text});
    // If forgetting fails, the error is returned instead of claiming to be signed out.
    if (auto forgot = cloud::forget_session_if_current(client, *token); !forgot)
      return std::unexpected(std::move(forgot.error()));
    return Standing(standing::SignedOut{});
  }
  if (!orgs) {
    // Only the failure goes on: the list it never had is not carried along.
    auto passed = cloud::forget_session_if_signed_out(
        client, *token, std::expected<void, cloud::CloudError>(std::unexpect, std::move(orgs.error())));
    return signed_out_or_unreachable(client, std::move(passed.error()));
  }
  auto chosen = choose_working_org(client, std::move(*me), std::move(*orgs));
  // A choice that could not be saved ends up here too, and is told as unreachable while the
  // session is still held.
  if (!chosen) return signed_out_or_unreachable(client, std::move(chosen.error()));
  return Standing(standing::SignedIn{std::move(*chosen)});
}

Result<Signed> choose_working_org(cloud::CloudClient& client, cloud::User user,
                                  std::vector<cloud::Org> orgs) {
  std::optional<std::string> saved;
  if (auto session = client.session()) saved = session->org;
  // With "o1" and "o2" listed, a saved "o2" stays and nothing is written, while a saved "o9" is
  // replaced by "o1". With an empty list, a saved "o9" becomes none, and that is written as well.
  const bool listed = saved && std::ranges::any_of(orgs, [&](const cloud::Org& o) { return o.id == *saved; });
  std::optional<std::string> working = saved;
  if (!listed) {
    working = orgs.empty() ? std::nullopt : std::optional<std::string>(orgs.front().id);
    // Only a change is saved: none for none stays as it is.
    if (working != saved) {
      if (auto written = cloud::set_working_org(client, working); !written)
        return std::unexpected(std::move(written.error()));
    }
  }
  return Signed{std::move(user), std::move(orgs), std::move(working)};
}

}  // namespace plovern_lib::account

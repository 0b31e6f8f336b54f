/*
 * Joins the account calls to the rest of the app: an operation asks the server through the cloud
 * client, and its result passes through session_started or org_entered, which tell the others. A
 * new session also wakes the writer and the differ, while a change of org does not. Both helpers
 * hand a failed result straight back.
 */
#include "desktop/state/account.h"

#include "desktop/remote/user.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "desktop/state/time_zone.h"

namespace plovern_lib::state {

namespace {

void notify_everything(AppState& state) {
  state.notify_changed({Topic::everything});
}

// After a session started: the log line, the window, both workers, the zone.
Result<account::Signed> session_started(AppState& state, Result<account::Signed> signed_in,
                                        std::stop_token stop) {
  if (!signed_in) return signed_in;
  account::log_account_change(state.cloud->connection(), "signed-in", &*signed_in);
  notify_everything(state);
  wake_writer(state);
  wake_differ(state);
  // Comes last, when the window already knows; the caller gets `signed_in` whatever comes of the
  // save.
  save_time_zone(state, stop);
  return signed_in;
}

// After the working org changed: the log line, the window, the zone.
Result<account::Signed> org_entered(AppState& state, std::string_view event, Result<account::Signed> entered,
                                    std::stop_token stop) {
  if (!entered) return entered;
  account::log_account_change(state.cloud->connection(), event, &*entered);
  notify_everything(state);
  save_time_zone(state, stop);
  return entered;
}

}  // namespace

Result<account::Standing> account(AppState& state, std::stop_token stop) {
  return account::load_standing(*state.cloud, stop);
}

Result<account::Signed> sign_in(AppState& state, const std::string& email, const std::string& password,
                                std::stop_token stop) {
  return session_started(state, account::start_session(*state.cloud, email, password, stop), stop);
}

Result<account::Signed> accept_invitation(AppState& state, const std::string& code,
                                          const std::string& password, std::stop_token stop) {
  auto& client = *state.cloud;
  // The caller has just a code and a password, so the lookup supplies the email and tells which of
  // the two ways to take.
  auto invited = account::look_up_invitation_code(client, code, stop);
  if (!invited) return std::unexpected(std::move(invited.error()));
  if (!invited->hasAccount)
    return session_started(state, account::create_invited_account(client, code, password, stop), stop);
  auto signed_in = account::start_session(client, invited->email, password, stop);
  // The acceptance replaces the sign-in's result, so the returned org is the joined one. After a
  // failed sign-in it is skipped and that error is returned.
  if (signed_in && invited->org) signed_in = account::accept_invitation_code(client, code, stop);
  // Runs once, after the join, so the log line names the org finally worked in.
  return session_started(state, std::move(signed_in), stop);
}

Result<account::Invited> look_up_invitation(AppState& state, const std::string& code, std::stop_token stop) {
  return account::look_up_invitation_code(*state.cloud, code, stop);
}

Result<account::Signed> join_org(AppState& state, const std::string& code, std::stop_token stop) {
  return org_entered(state, "org-joined", account::accept_invitation_code(*state.cloud, code, stop), stop);
}

Result<account::Signed> create_org(AppState& state, const std::string& name, std::stop_token stop) {
  // The hooks hold references to this call's arguments, so they must not outlive it.
  account::CreateOrgHooks hooks{.notify_everything = [&] { notify_everything(state); },
                                .save_time_zone = [&] { save_time_zone(state, stop); }};
  return account::create_org(*state.cloud, name, hooks, stop);
}

Result<account::Signed> switch_org(AppState& state, const std::string& org, std::stop_token stop) {
  return org_entered(state, "org-switched", account::load_account_orgs(*state.cloud, org, stop), stop);
}

Result<void> sign_out(AppState& state, std::stop_token stop) {
  // The request carries the session's token, so it has to go out before the session is forgotten.
  auto& client = *state.cloud;
  // Ended or not on the server, the session ends here.
  remote::user::send_sign_out(client, stop);
  // If forgetting fails, the error is returned before the log line and the notice to the window.
  if (auto forgot = cloud::forget_session(client); !forgot) return std::unexpected(std::move(forgot.error()));
  // No account is left to name, hence the null; the line's org is then null.
  account::log_account_change(client.connection(), "signed-out", nullptr);
  notify_everything(state);
  return {};
}

}  // namespace plovern_lib::state

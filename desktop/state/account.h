#pragma once

// The account's operations as the window's commands and the tools await
// them: the standing, signing in and out, and joining by invitation. Each
// success that starts a session or changes the working org is logged, told
// to the window as everything having changed, and saves the time zone.

#include <stop_token>
#include <string>

#include "desktop/account/sign_in.h"
#include "desktop/account/standing.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

// `account` and `get_account`.
Result<account::Standing> account(AppState& state, std::stop_token stop = {});
Result<account::Signed> sign_in(AppState& state, const std::string& email, const std::string& password,
                                std::stop_token stop = {});
// An invitation for an existing account signs in as its email (then joins
// its org, if it names one); one for a new account creates the account.
Result<account::Signed> accept_invitation(AppState& state, const std::string& code,
                                          const std::string& password, std::stop_token stop = {});
Result<account::Invited> look_up_invitation(AppState& state, const std::string& code,
                                            std::stop_token stop = {});
Result<account::Signed> join_org(AppState& state, const std::string& code, std::stop_token stop = {});
// Creates an org, makes it the working org and tells the window.
Result<account::Signed> create_org(AppState& state, const std::string& name, std::stop_token stop = {});
// Makes one of the user's orgs the working org.
Result<account::Signed> switch_org(AppState& state, const std::string& org, std::stop_token stop = {});
// Ends the session on the server (its outcome ignored), then forgets it here.
Result<void> sign_out(AppState& state, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

// The account's window commands: signing in and out, the working org, the
// account's own details and sessions, and an org's members and invitations.

#include "desktop/state/account.h"

#include "desktop/commands/rows.h"
#include "desktop/state/me.h"
#include "desktop/state/org_people.h"

namespace plovern_lib::commands {

namespace {
// Binds the names the page calls to functions in state, one row per command. A row holds the
// function as a template argument, then the command's name, then the argument keys, so the keys
// are part of the contract with the page. Keys that carry passwords are wrapped in secret(), and a
// new password argument needs the same. pick_picture takes no keys and goes through with_dialog
// instead of command. account_commands() hands out the array, which has static storage and so
// outlives its callers.
constexpr Command rows[] = {
    command<&state::create_org>("create_org", "name"),
    command<&state::accept_invitation>("accept_invitation", "code", secret("password")),
    command<&state::sign_out>("sign_out"),
    command<&state::set_member_role>("set_member_role", "org", "user", "role"),
    command<&state::remove_member>("remove_member", "org", "user"),
    command<&state::invite>("invite", "org", "email", "role"),
    command<&state::org_invitations>("org_invitations", "org"),
    command<&state::revoke_invitation>("revoke_invitation", "org", "id"),
    command<&state::sessions>("sessions"),
    command<&state::end_session>("end_session", "id"),
    command<&state::change_password>("change_password", secret("current"), secret("password")),
    command<&state::update_account>("update_account", "change"),
    with_dialog<&state::pick_picture>("pick_picture"),
    command<&state::account>("account"),
    command<&state::sign_in>("sign_in", "email", secret("password")),
    command<&state::look_up_invitation>("look_up_invitation", "code"),
    command<&state::switch_org>("switch_org", "org"),
    command<&state::join_org>("join_org", "code"),
    command<&state::org_members>("org_members", "org"),
};
}  // namespace

Table account_commands() {
  return rows;
}

}  // namespace plovern_lib::commands

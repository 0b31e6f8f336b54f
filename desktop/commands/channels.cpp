// The social accounts the organisation posts through, and whose each is: its
// channels and its Publora accounts.

#include "desktop/commands/rows.h"
#include "desktop/state/channels.h"
#include "desktop/state/socials.h"

namespace plovern_lib::commands {

namespace {
constexpr Command channel_rows[] = {
    command<&state::fetch_channels>("channels"),
    command<&state::save_channel_owner>("set_channel_owner", "channel", "owner"),
    command<&state::fetch_publora_accounts>("publora_accounts", "filter"),
    command<&state::save_publora_account_owner>("set_publora_account_owner", "id", "owner"),
};
}  // namespace

Table channel_commands() {
  return channel_rows;
}

}  // namespace plovern_lib::commands

// The organisation's Publora keys: listed, brought, changed, removed and
// synced.

#include "desktop/commands/rows.h"
#include "desktop/state/publora_keys.h"

namespace plovern_lib::commands {

namespace {
constexpr Command publora_key_rows[] = {
    command<&state::fetch_publora_keys>("publora_keys"),
    command<&state::create_publora_key>("add_publora_key", "name", secret("key")),
    command<&state::save_publora_key_change>("update_publora_key", "id", "change"),
    command<&state::delete_publora_key_record>("delete_publora_key", "id"),
    command<&state::resync_publora_key>("sync_publora_key", "id"),
};
}  // namespace

Table publora_commands() {
  return publora_key_rows;
}

}  // namespace plovern_lib::commands

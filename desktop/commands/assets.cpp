// The window's asset library: its pages, one asset, the link to its file,
// changes, removal, and a copy saved into the Downloads folder.

#include "desktop/commands/rows.h"
#include "desktop/state/assets.h"

namespace plovern_lib::commands {

namespace {
constexpr Command asset_rows[] = {
    command<&state::window_assets>("assets", "filter", "from"),
    command<&state::fetch_asset>("asset", "id"),
    command<&state::load_asset_link>("asset_link", "id"),
    command<&state::change_asset>("update_asset", "id", "change"),
    command<&state::delete_asset>("remove_asset", "id"),
    command<&state::download_asset>("download_asset", "id"),
};
}  // namespace

Table asset_commands() {
  return asset_rows;
}

}  // namespace plovern_lib::commands

// The organisation's GitHub repositories, their layers and the token.

#include "desktop/state/github.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
// The token's key is wrapped in secret(), which sets it apart from the plain keys of the other
// rows; keep the wrapper when the row changes.
constexpr Command github_rows[] = {
    command<&state::fetch_repositories>("repositories"),
    command<&state::create_repository>("add_repository", "repository", "description", "context"),
    command<&state::change_repository>("update_repository", "repository", "description", "context"),
    command<&state::delete_repository>("remove_repository", "repository"),
    command<&state::fetch_repository_layers>("repository_layers", "repository"),
    command<&state::replace_repository_layers>("set_repository_layers", "repository", "layers"),
    command<&state::store_github_token>("set_github_token", secret("token")),
};
}  // namespace

// find_command takes the first row with a matching name over all tables, so a name used here must
// not occur in another area.
Table github_commands() {
  return github_rows;
}

}  // namespace plovern_lib::commands

// Links, guides, the Chrome extension and Claude Desktop: what the window
// hands to the browser, the file manager and Claude Desktop's configuration.

#include "desktop/state/links.h"

#include "desktop/commands/rows.h"
#include "desktop/platform/claude_desktop.h"

namespace plovern_lib::commands {

namespace {

// The link commands start the visit's record as a task that outlives the
// call, so they take the state's shared handle rather than a reference.
using LinkOpening = Result<void> (*)(const std::shared_ptr<AppState>&, const std::string&);
template <LinkOpening Open>
void run_link_row(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto address = detail::read_argument<std::string>(call, "url");
  if (!address) return call.respond(std::unexpected(std::move(address.error())));
  auto opened = Open(state, *address);
  call.respond(detail::answer_json(opened));
}
template <LinkOpening Open>
constexpr Command link_row(std::string_view name) {
  return Command{name, Kind::task, &run_link_row<Open>, {"url"}, 1, false};
}

// Claude Desktop's file belongs to the user, not to a signed-in session.
using FileWork = Result<Json> (*)();
template <FileWork Work>
void run_file_row(const Command&, const std::shared_ptr<AppState>&, Call& call, std::stop_token) {
  auto done = Work();
  call.respond(detail::answer_json(done));
}
template <FileWork Work>
constexpr Command file_row(std::string_view name) {
  return Command{name, Kind::task, &run_file_row<Work>, {}, 0, true};
}

Result<std::string> download_extension(AppState& state, std::stop_token) {
  return state::download_extension(state);
}
Result<extension::Versions> extension_versions(AppState& state, std::stop_token) {
  return state::read_extension_version(state);
}
Result<void> open_guide(AppState& state, std::string guide, std::stop_token) {
  return state::open_guide(state, guide);
}

// clang-format off
constexpr Command links_rows[] = {
    file_row<&claude_desktop_status>("claude_desktop"),
    file_row<&add_to_claude_desktop>("add_to_claude_desktop"),
    file_row<&remove_from_claude_desktop>("remove_from_claude_desktop"),
    command<&extension_versions>("extension_versions"),
    command<&download_extension>("download_extension"),
    link_row<&state::open_linkedin>("open_linkedin"),
    link_row<&state::open_link>("open_link"),
    command<&open_guide>("open_guide", "guide"),
    file_row<&mcp_connection>("mcp_connection"),
};
// clang-format on

}  // namespace

Table links_commands() {
  return links_rows;
}

}  // namespace plovern_lib::commands

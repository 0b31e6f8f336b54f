// The window's Ideas board: its ideas, their comment threads, the board's
// groups and the org's content tags, through the operations the content
// tools await too.

#include "desktop/state/ideas.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {

// The window reads 50 ideas or threads at a time.
constexpr std::uint32_t window_board_page = 50;

// Fixes the page size, because the row below binds only what the page sends: filter and from come
// from its arguments, the state and the stop token from the dispatcher.
Result<state::IdeaPage> window_ideas(AppState& s, const cloud::IdeaFilter& filter,
                                     const std::optional<std::string>& from, std::stop_token stop) {
  return state::ideas_page(s, filter, from, window_board_page, stop);
}

// The same binding for threads; code that wants another page size has to call state::idea_comments
// itself.
Result<state::IdeaCommentPage> window_idea_comments(AppState& s, std::string_view id,
                                                    const std::optional<std::string>& from, std::stop_token stop) {
  return state::idea_comments(s, id, from, window_board_page, stop);
}

// The strings after a command's name are its argument keys, in the order of the function's own
// parameters between the state and the stop token: for ideas, filter and then from. A name needs 3
// to 27 characters, or find_command returns null without looking at the rows.
constexpr Command content_rows[] = {
    command<&window_ideas>("ideas", "filter", "from"),
    command<&state::load_idea>("idea", "id"),
    command<&state::add_idea>("add_idea", "idea"),
    command<&state::send_idea_change>("update_idea", "id", "change"),
    command<&state::move_idea>("move_idea", "id", "groupId", "index"),
    command<&state::remove_idea>("remove_idea", "id"),
    command<&window_idea_comments>("idea_comments", "id", "from"),
    command<&state::comment_on_idea>("comment_on_idea", "id", "body", "replyTo"),
    command<&state::update_idea_comment>("edit_idea_comment", "id", "body"),
    command<&state::remove_idea_comment>("remove_idea_comment", "id"),
    command<&state::idea_groups>("idea_groups"),
    command<&state::add_idea_group>("add_idea_group", "name"),
    command<&state::rename_idea_group>("rename_idea_group", "id", "name"),
    command<&state::order_idea_groups>("order_idea_groups", "ids"),
    command<&state::remove_idea_group>("remove_idea_group", "id"),
    command<&state::content_tags>("content_tags"),
    command<&state::add_content_tag>("add_content_tag", "name"),
    command<&state::rename_content_tag>("rename_content_tag", "id", "name"),
    command<&state::remove_content_tag>("remove_content_tag", "id"),
};

}  // namespace

// dispatch_row keeps a pointer to the row until the queued call has run, so the rows have to
// outlive the calls, as this namespace-scope array does.
Table content_commands() {
  return content_rows;
}

}  // namespace plovern_lib::commands

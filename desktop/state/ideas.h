#pragma once

// The organisation's Ideas board: its ideas, their comment threads, the
// board's groups and the content tags. Each operation takes the session,
// sends one request and, after a change, tells the window of the ideas (the
// content tags for a tag's change). The board's rules are the server's.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/paging.h"
#include "desktop/remote/ideas.h"
#include "desktop/result.h"
#include "edits/edit.h"
#include "ideas/ideas.h"

namespace plovern_lib {

class AppState;

namespace state {

using plovern_core::ideas::ContentTag;
using plovern_core::ideas::Idea;
using plovern_core::ideas::IdeaComment;
using plovern_core::ideas::IdeaCommentPage;
using plovern_core::ideas::IdeaGroup;
using plovern_core::ideas::IdeaPage;

// Pages hold 1 to 100 ideas or threads: a limit outside is brought inside.
Result<IdeaPage> ideas_page(AppState& state, const cloud::IdeaFilter& filter, const std::optional<std::string>& from,
                            std::uint32_t limit, std::stop_token stop = {});
Result<Idea> load_idea(AppState& state, std::string_view id, std::stop_token stop = {});
Result<Idea> add_idea(AppState& state, const remote::ideas::NewIdea& idea, std::stop_token stop = {});
// Sends only the parts the change gives; the empty change still goes.
Result<Idea> send_idea_change(AppState& state, std::string_view id, const remote::ideas::IdeaChange& change,
                              std::stop_token stop = {});
Result<Idea> move_idea(AppState& state, std::string_view id, std::string_view group_id, std::uint32_t index,
                       std::stop_token stop = {});
// True when removed, false when the server has no such idea.
Result<bool> remove_idea(AppState& state, std::string_view id, std::stop_token stop = {});
// edit_idea: the text read, edited and written back while this process holds
// the idea, so two edits of it never start from one read.
Result<plovern_core::edits::Edited> edit_idea_text(AppState& state, std::string_view id,
                                                   const std::vector<plovern_core::edits::Edit>& edits,
                                                   std::stop_token stop = {});

Result<IdeaCommentPage> idea_comments(AppState& state, std::string_view idea_id,
                                      const std::optional<std::string>& from, std::uint32_t limit,
                                      std::stop_token stop = {});
// Opens a thread, or replies in the one `reply_to` opens.
Result<IdeaComment> comment_on_idea(AppState& state, std::string_view idea_id, std::string_view body,
                                    const std::optional<std::string>& reply_to, std::stop_token stop = {});
Result<IdeaComment> update_idea_comment(AppState& state, std::string_view comment_id, std::string_view body,
                                        std::stop_token stop = {});
Result<bool> remove_idea_comment(AppState& state, std::string_view comment_id, std::stop_token stop = {});

// Left to right.
Result<std::vector<IdeaGroup>> idea_groups(AppState& state, std::stop_token stop = {});
Result<IdeaGroup> add_idea_group(AppState& state, std::string_view name, std::stop_token stop = {});
Result<IdeaGroup> rename_idea_group(AppState& state, std::string_view id, std::string_view name,
                                    std::stop_token stop = {});
// The ids go as given; the answer is the server's new order.
Result<std::vector<IdeaGroup>> order_idea_groups(AppState& state, const std::vector<std::string>& ids,
                                                 std::stop_token stop = {});
Result<bool> remove_idea_group(AppState& state, std::string_view id, std::stop_token stop = {});

Result<std::vector<ContentTag>> content_tags(AppState& state, std::stop_token stop = {});
Result<ContentTag> add_content_tag(AppState& state, std::string_view name, std::stop_token stop = {});
Result<ContentTag> rename_content_tag(AppState& state, std::string_view id, std::string_view name,
                                      std::stop_token stop = {});
Result<bool> remove_content_tag(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

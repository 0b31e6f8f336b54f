#pragma once

// The knowledge operations of the window and the tools: the view, the
// member's folders, uploads and deletes. Every one but the log export first
// passes check_not_moving_to_cloud.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/knowledge.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace shell {
class Shell;
}
namespace state {

// Brings the knowledge in step (and reads the member's settings beside it),
// then shows it.
Result<knowledge::View> knowledge_view(AppState& state, std::stop_token stop = {});

// Adds a folder of the user's (canonical) to the member's folders.
Result<knowledge::Folder> keep_knowledge_folder(AppState& state, std::string_view path, std::stop_token stop = {});
// Drops every entry equal to `path`; true when one was there.
Result<bool> forget_knowledge_folder(AppState& state, std::string_view path, std::stop_token stop = {});

// Deletes an uploaded file on the server and its copy here.
Result<bool> delete_knowledge_file(AppState& state, std::string_view name, std::stop_token stop = {});
// Deletes a kept link on the server, and, when it was deleted, its page and
// list entry here.
Result<bool> delete_link_and_page(AppState& state, std::string_view id, std::stop_token stop = {});

// Fetches and keeps a page given by its address (normalised first).
Result<links::Link> add_knowledge_link(AppState& state, std::string_view url, std::stop_token stop = {});
// Fetches a kept link's page again; "no link {}" for an id not kept.
Result<links::Link> refresh_knowledge_link(AppState& state, std::string_view id, std::stop_token stop = {});

// Saves an agent's text as an uploaded file under a free name.
Result<knowledge::File> add_knowledge_file(AppState& state, std::string_view name, std::string_view text,
                                           std::stop_token stop = {});
// Uploads files the user chose, all checked before any is sent, one after
// another; the first failure in their order answers, the others stay.
Result<std::vector<knowledge::File>> upload_chosen_files(AppState& state, const std::vector<std::filesystem::path>& paths,
                                                         std::stop_token stop = {});


// The window's ways, through the shell's dialogs. Files: the chosen ones
// uploaded as upload_chosen_files does, none when the dialog closed.
Result<std::vector<knowledge::File>> choose_knowledge_files(AppState& state, shell::Shell& shell,
                                                            std::stop_token stop = {});
// A folder: kept as keep_knowledge_folder does; none when the dialog closed.
Result<std::optional<knowledge::Folder>> choose_knowledge_folder(AppState& state, shell::Shell& shell,
                                                                 std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

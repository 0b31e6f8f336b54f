/*
 * Manages what the AI engine may read about the member: folders, uploaded files and kept web
 * pages. The server holds the lasting record, while state.knowledge and its "files" and "links"
 * folders hold the copy here. Operations get their session from check_not_moving_to_cloud, changes
 * go to the server before the local copy, and a finished change tells Topic::knowledge. Folder
 * changes replace the whole list, so they hold enter_folder_edit from before the fresh read until
 * the save is done. The dialog functions only gather paths and hand them to the same operations.
 */
#include "desktop/state/knowledge.h"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/checks/chosen_file.h"
#include "desktop/checks/link.h"
#include "desktop/cloud/typed.h"
#include "desktop/knowledge/pages.h"
#include "desktop/knowledge/readable.h"
#include "desktop/knowledge/store.h"
#include "desktop/knowledge/uploads.h"
#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/remote/knowledge.h"
#include "desktop/remote/settings.h"
#include "desktop/shell/shell.h"
#include "desktop/state/app_state.h"
#include "desktop/state/session.h"
#include "desktop/tasks/joins.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {
namespace {

namespace fs = std::filesystem;
using knowledge::file_error;

// Shared by three cases of refuse_folder: the root, the home folder itself, and a folder inside or
// around Plovern's data.
const char* const whole_disk_refusal =
    "choose a folder that holds only what the AI engine may read about you, not your whole disk, your home "
    "folder or Plovern's own data";
const char* const hidden_refusal =
    "choose a folder that holds only what the AI engine may read about you, not your keys, keyrings or "
    "browser profiles";
const char* const system_refusal =
    "choose a folder that holds only what the AI engine may read about you, not the system's own /proc, /sys "
    "or /dev";

// Whether `inner` is `outer` or lies inside it, part by part.
bool is_within(const fs::path& inner, const fs::path& outer) {
  // Both paths should be canonical, as "..", "." and links would be compared as plain names.
  // Comparing parts keeps "/data/books" out of "/data/book", where a text prefix would match.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  // All parts of `outer` were matched, so `inner` is equal to it or deeper.
  return true;
}

// fs::canonical fails for a path that does not exist. Such a folder cannot hold the chosen one, so
// refuse_folder skips its test.
std::optional<fs::path> canonical_or_none(const Result<fs::path>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  auto out = fs::canonical(*path, ec);
  if (ec) return std::nullopt;
  return out;
}

// The folders no agent may be given, the hidden ones under home included.
std::optional<std::string> refuse_folder(const fs::path& canonical, const fs::path& data_folder) {
  // Only a bare root such as "/" has no relative path.
  if (!canonical.has_relative_path()) return whole_disk_refusal;
  // Compared after links are resolved: "/proc/self" is "/proc/<pid>" by then.
  for (const char* system : {"/proc", "/sys", "/dev"})
    if (is_within(canonical, system)) return system_refusal;
  // Home is resolved too, as it may itself be reached through a link and would then never equal a
  // canonical path.
  const auto home = canonical_or_none(platform::home_folder());
  // Only home itself is refused here; a folder such as Documents inside it goes on to the later
  // tests.
  if (home && canonical == *home) return whole_disk_refusal;
  // Both directions count: a folder inside the data would expose it, and so would one that
  // contains it. This runs before the hidden test, so a dot folder around the data gets this
  // wording.
  if (const auto data = canonical_or_none(data_folder);
      data && (is_within(canonical, *data) || is_within(*data, canonical)))
    return whole_disk_refusal;
  if (home && canonical != *home && is_within(canonical, *home)) {
    auto part = canonical.begin();
    // With home "/home/u" the distance is 3 ("/", "home", "u"), so "/home/u/.ssh/old" gives ".ssh"
    // and is refused, while "/home/u/work/.git" gives "work" and passes this test. The condition
    // above ensures there is a part to land on.
    std::advance(part, std::distance(home->begin(), home->end()));  // the part right under home
    if (part->native().starts_with('.')) return hidden_refusal;
  }
  // These folders can be set to places without a leading dot, which the test above would let
  // through.
  for (const auto& xdg : {platform::user_config_folder(), platform::user_data_folder()})
    if (const auto folder = canonical_or_none(xdg); folder && is_within(canonical, *folder)) return hidden_refusal;
  return std::nullopt;
}

Result<remote::MemberSettings> save_folders(const cloud::OrgSession& session, const std::vector<std::string>& folders,
                                            std::stop_token stop) {
  // The list replaces the stored one, so callers build it from a fresh read under the folder edit;
  // an older list would drop folders added since.
  return remote::save_member_settings(session, Json{{"folders", folders}}, stop);
}

knowledge::Folder shown_folder(std::string path) {
  // A folder that is gone is still shown, marked as not existing, so the user can see it and
  // forget it.
  if (!knowledge::is_existing_folder(path)) return {std::move(path), false, 0};
  // Counted before the return, because the path is moved away as the first part of the result.
  const auto count = knowledge::scan_folder(path).count;
  return {std::move(path), true, count};
}

Result<links::Link> keep_page(AppState& state, const cloud::OrgSession& session, const std::string& url,
                              std::stop_token stop) {
  const knowledge::PageFetch how{&session.client->connection().http(), state.clocks.system};
  auto link = knowledge::fetch_and_keep_page(*state.knowledge, session, how, url, stop);
  // Told only on success; a failed fetch goes back to the caller without a notice.
  if (link) state.notify_changed({Topic::knowledge});
  return link;
}

}  // namespace

Result<links::Link> add_knowledge_link(AppState& state, std::string_view url, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  auto address = checks::normalize_link(url);
  if (!address) return std::unexpected(std::move(address.error()));
  // The normalised address is fetched, not the text as typed.
  return keep_page(state, *session, address->href(), stop);
}

Result<links::Link> refresh_knowledge_link(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  // The id is looked up in the server's list, not the local copy, which may be out of step.
  auto kept = remote::fetch_knowledge(*session, stop);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const auto link = std::find_if(kept->links.begin(), kept->links.end(), [&](const links::Link& l) { return l.id == id; });
  if (link == kept->links.end()) return std::unexpected(fmt::format("no link {}", id));
  // The address goes as the server stored it, without another normalize_link.
  return keep_page(state, *session, link->url, stop);
}

Result<knowledge::View> knowledge_view(AppState& state, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto& store = *state.knowledge;
  // This must come before the copies below: it brings the store in step, and they only read what
  // the store then holds.
  auto settings = knowledge::read_knowledge(store, *session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  knowledge::View view;
  view.instructions = std::move(settings->instructions);
  for (auto& path : knowledge::copy_knowledge_folders(store)) view.folders.push_back(shown_folder(std::move(path)));
  // Files are listed from the folder on disk, while folders and links come from the store's own
  // lists.
  auto files = knowledge::list_knowledge_files(store.folder);
  if (!files) return std::unexpected(std::move(files.error()));
  view.files = std::move(*files);
  view.links = knowledge::copy_kept_links(store);
  return view;
}

Result<knowledge::Folder> keep_knowledge_folder(AppState& state, std::string_view path, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  const std::string trimmed(plovern_core::unicode::trim(path));
  const fs::path given(trimmed);
  // A relative path is refused because its meaning would depend on the process's working
  // directory.
  if (!given.is_absolute() || !knowledge::is_existing_folder(given))
    return std::unexpected(fmt::format("{} is not a folder", trimmed));
  std::error_code ec;
  // Resolving links makes the checks judge the real target and gives each folder one spelling:
  // "/data/./books" and "/data/books" become the same entry.
  const auto canonical = fs::canonical(given, ec);
  if (ec) return std::unexpected(file_error(ec.message()));
  // The store's folder lies directly in Plovern's data folder, so its parent is the folder to
  // protect.
  if (auto refused = refuse_folder(canonical, state.knowledge->folder.parent_path()))
    return std::unexpected(std::move(*refused));
  const std::string text = canonical.native();
  // File names on Linux are plain bytes, but the path is sent as JSON, which needs valid UTF-8.
  if (!plovern_core::unicode::is_valid_utf8(text))
    return std::unexpected(std::string("that folder's name has characters Plovern cannot store; rename it first"));

  // `held` must live until the function returns. Released earlier, another folder edit could read
  // the old list and save over this one.
  auto held = knowledge::enter_folder_edit(*state.knowledge, *session, stop);
  if (!held) return std::unexpected(std::move(held.error()));
  auto settings = remote::fetch_member_settings_afresh(*session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  auto folders = settings->folders;
  // A folder already listed is not added twice, yet the list is still saved and copied, which also
  // brings the local copy up to date.
  if (std::find(folders.begin(), folders.end(), text) == folders.end()) folders.push_back(text);
  auto saved = save_folders(*session, folders, stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  // The local copy takes the list the server answered, not the one sent.
  knowledge::replace_knowledge_folders(*state.knowledge, std::move(saved->folders));
  const auto count = knowledge::scan_folder(canonical).count;
  state.notify_changed({Topic::knowledge});
  return knowledge::Folder{text, true, count};
}

Result<bool> forget_knowledge_folder(AppState& state, std::string_view path, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  auto held = knowledge::enter_folder_edit(*state.knowledge, *session, stop);
  if (!held) return std::unexpected(std::move(held.error()));
  auto settings = remote::fetch_member_settings_afresh(*session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  auto folders = settings->folders;
  // The text is compared as given, neither trimmed nor resolved, so a folder that no longer exists
  // can still be forgotten. From "/a", "/b", "/a", forgetting "/a" leaves "/b" and answers true.
  const bool removed = std::erase(folders, std::string(path)) > 0;
  // Without a match nothing is saved, which spares a request.
  if (removed) {
    auto saved = save_folders(*session, folders, stop);
    if (!saved) return std::unexpected(std::move(saved.error()));
    knowledge::replace_knowledge_folders(*state.knowledge, std::move(saved->folders));
  }
  state.notify_changed({Topic::knowledge});
  return removed;
}

Result<bool> delete_knowledge_file(AppState& state, std::string_view name, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  bool deleted = false;
  // The name becomes part of a path on disk. One that fails the check reaches neither the server
  // nor the disk, and the answer is false, not an error.
  if (cloud::check_plain_file_name(name)) {
    auto sent = remote::send_delete_knowledge_file(*session, name, stop);
    if (!sent) return std::unexpected(std::move(sent.error()));
    deleted = *sent;
    std::error_code ec;
    // Runs even when the server had no such file, so a leftover copy goes too. A copy already gone
    // is no failure.
    fs::remove(state.knowledge->folder / "files" / name, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(file_error(ec.message()));
  }
  state.notify_changed({Topic::knowledge});
  return deleted;
}

Result<bool> delete_link_and_page(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto& store = *state.knowledge;
  // The page's file name is taken before the request, because the entry that holds it is dropped
  // further down.
  std::optional<std::string> file;
  for (const auto& link : knowledge::copy_kept_links(store))
    if (link.id == id) {
      file = link.file;
      break;
    }
  auto deleted = remote::send_delete_link(*session, id, stop);
  if (!deleted) return deleted;
  // When the server deleted nothing, the page and its entry here stay as they are.
  if (*deleted) {
    if (file && cloud::check_plain_file_name(*file)) {
      // A page that cannot be removed does not turn a finished server delete into an error; the
      // entry is dropped all the same.
      std::error_code ignored;
      fs::remove(store.folder / "links" / *file, ignored);
    }
    knowledge::drop_kept_link(store, id);
  }
  state.notify_changed({Topic::knowledge});
  return deleted;
}

Result<knowledge::File> add_knowledge_file(AppState& state, std::string_view name, std::string_view text,
                                           std::stop_token stop) {
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  // Only success matters here: if the store cannot be brought in step, nothing is uploaded.
  if (auto read = knowledge::read_knowledge(*state.knowledge, *session, stop); !read)
    return std::unexpected(std::move(read.error()));
  auto kept = knowledge::upload_knowledge_file(*state.knowledge, *session, name, text, stop);
  if (!kept) return std::unexpected(std::move(kept.error()));
  state.notify_changed({Topic::knowledge});
  // The agent is told what it sent, whatever the server counts.
  return knowledge::File{std::move(kept->name), text.size()};
}

Result<std::vector<knowledge::File>> upload_chosen_files(AppState& state, const std::vector<fs::path>& paths,
                                                         std::stop_token stop) {
  // A first pass over all paths: with three files and the second refused, none is sent.
  for (const auto& path : paths)
    if (auto checked = checks::check_chosen_file(path); !checked) return std::unexpected(std::move(checked.error()));
  auto session = check_not_moving_to_cloud(state);
  if (!session) return std::unexpected(std::move(session.error()));
  if (auto read = knowledge::read_knowledge(*state.knowledge, *session, stop); !read)
    return std::unexpected(std::move(read.error()));
  std::vector<knowledge::File> uploaded;
  std::optional<std::string> first_failure;
  for (const auto& path : paths) {
    // The lambda lets each early return end the work on one file only, so the loop goes on to the
    // next.
    auto one = [&]() -> Result<knowledge::File> {
      // Checked again because the file may have changed since the first pass, and to get the name
      // to upload under.
      auto name = checks::check_chosen_file(path);
      if (!name) return std::unexpected(std::move(name.error()));
      auto bytes = platform::read_file(path, knowledge::max_upload_bytes);
      if (!bytes) return std::unexpected(file_error(bytes.error().text));
      auto kept = knowledge::upload_knowledge_file(*state.knowledge, *session, *name, *bytes, stop);
      if (!kept) return std::unexpected(std::move(kept.error()));
      return knowledge::File{std::move(kept->name), kept->bytes};
    }();
    // If the first and third files upload and the second fails, the answer is the second's error,
    // though the other two are kept.
    if (one) uploaded.push_back(std::move(*one));
    else if (!first_failure) first_failure = std::move(one.error());
  }
  // Told before the failure is answered, since some files may have been uploaded.
  state.notify_changed({Topic::knowledge});
  if (first_failure) return std::unexpected(std::move(*first_failure));
  return uploaded;
}

Result<std::vector<knowledge::File>> choose_knowledge_files(AppState& state, shell::Shell& shell,
                                                            std::stop_token stop) {
  auto chosen = shell.choose_paths(shell::FileDialog::files("Upload files to Plovern", "Text and PDF",
                                                           {knowledge::READABLE.begin(), knowledge::READABLE.end()}));
  if (!chosen) return std::unexpected("could not use those files: " + chosen.error());
  // A closed dialog is an empty list and not an error, and it is answered before any session is
  // needed.
  if (chosen->empty()) return std::vector<knowledge::File>{};
  return upload_chosen_files(state, *chosen, stop);
}

Result<std::optional<knowledge::Folder>> choose_knowledge_folder(AppState& state, shell::Shell& shell,
                                                                 std::stop_token stop) {
  auto chosen = shell.choose_file(shell::FileDialog::folder("Choose a folder Plovern may read"));
  if (!chosen) return std::unexpected("could not use that folder: " + chosen.error());
  // The Result tells failure from success and the optional tells a closed dialog from a kept
  // folder.
  if (!*chosen) return std::optional<knowledge::Folder>{};
  // A folder picked in the dialog passes the same refusals as one given as text.
  auto kept = keep_knowledge_folder(state, (*chosen)->native(), stop);
  if (!kept) return std::unexpected(std::move(kept.error()));
  return std::optional<knowledge::Folder>(std::move(*kept));
}

}  // namespace plovern_lib::state

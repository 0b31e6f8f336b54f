/*
 * Brings the local copy of a member's knowledge in line with what the server keeps, and answers
 * questions about it from that copy. read_knowledge fetches the settings and the kept items side
 * by side, downloads missing files and pages, removes those no longer kept, and finally replaces
 * the link list in memory. Folder rows still in the local database are first moved into the
 * settings under the folder edit hold. The lists in memory are guarded by one lock each, and no
 * function here holds both locks at once.
 */
#include "desktop/knowledge/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <variant>

#include "desktop/cloud/typed.h"
#include "desktop/knowledge/readable.h"
#include "desktop/platform/files.h"
#include "desktop/remote/knowledge.h"
#include "desktop/remote/settings.h"
#include "desktop/tasks/joins.h"
#include "unicode/unicode.h"

namespace plovern_lib::knowledge {
namespace {

namespace fs = std::filesystem;
namespace unicode = plovern_core::unicode;

// Downloads of one run, all awaited before the next run starts.
constexpr std::size_t fetch_run = 8;
// In characters, as movable counts them, not bytes.
constexpr std::size_t moved_path_limit = 1000;

// `path` is as stored and may still carry the "\\\\?\\" prefix, so comparisons go through
// ordinary_form; `id` is what the delete uses.
struct FolderRow {
  std::string id;
  std::string path;
};

std::string database_error(std::string_view reason) { return fmt::format("the database failed: {}", reason); }

Result<std::vector<FolderRow>> read_folder_rows(const DatabaseHandle& db) {
  std::vector<FolderRow> rows;
  // No database means no rows, which lets read_folders go straight to the settings.
  if (!db) return rows;
  return db->with([&](db::Connection& connection) -> Result<std::vector<FolderRow>> {
    // Oldest first, so when the member's list has room for only some rows, the oldest are added.
    // The columns are then found by name, so their order in the table does not matter.
    auto stmt = connection.prepare("SELECT * FROM folders ORDER BY created_at, path");
    if (!stmt) return std::unexpected(database_error(stmt.error().text()));
    int id = -1, path = -1;
    for (int i = 0; i < stmt->column_count(); ++i) {
      const auto name = stmt->column_name(i);
      if (name == "id") id = i;
      if (name == "path") path = i;
    }
    if (id < 0 || path < 0) return std::unexpected(database_error("the folders table has no id or path"));
    for (;;) {
      auto more = stmt->step();
      if (!more) return std::unexpected(database_error(more.error().text()));
      if (!*more) break;
      rows.push_back({stmt->column_text(id), stmt->column_text(path)});
    }
    return rows;
  });
}

// Needs a database: unlike read_folder_rows it does not test for none. move_folder_rows calls it
// only for rows that were read from one.
Result<void> delete_folder_row(const DatabaseHandle& db, const std::string& id) {
  return db->with([&](db::Connection& connection) -> Result<void> {
    auto stmt = connection.prepare("DELETE FROM folders WHERE id = ?1");
    if (!stmt) return std::unexpected(database_error(stmt.error().text()));
    if (auto bound = stmt->bind(1, id); !bound) return std::unexpected(database_error(bound.error().text()));
    if (auto ran = stmt->run(); !ran) return std::unexpected(database_error(ran.error().text()));
    return {};
  });
}

// Accepts "/home", a path that begins with two backslashes, and a drive path such as "C:\\Notes"
// or "C:/Notes". "C:" and "C:Notes" are refused, since without the separator they depend on the
// drive's current folder.
bool is_full_path(std::string_view path) {
  if (path.starts_with('/') || path.starts_with("\\\\")) return true;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return path.size() >= 3 && letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// Whether a path could ever be added: one the move skips whatever the list
// holds is dropped from the table.
bool movable(std::string_view path) {
  // The prefix needs its own test because is_full_path accepts anything that begins with two
  // backslashes. Callers pass the result of ordinary_form, so a prefix still present is one that
  // could not be taken off.
  return unicode::count_chars(path) <= moved_path_limit && !path.starts_with("\\\\?\\") && is_full_path(path);
}

// The member's folders with the table's rows added as far as they may be.
std::vector<std::string> with_moved_rows(std::vector<std::string> folders, const std::vector<FolderRow>& rows) {
  for (const auto& row : rows) {
    const auto path = ordinary_form(row.path);
    if (folders.size() >= moved_folder_limit) continue;
    // Compared in ordinary form against the growing list, so two rows that differ only by the
    // prefix add one folder.
    if (std::find(folders.begin(), folders.end(), path) != folders.end()) continue;
    if (!movable(path)) continue;
    folders.push_back(path);
  }
  return folders;
}

// Whether a row may go, the member's settings holding `folders`: they hold
// its path, or it could never be added to them (a path the move skips, or a
// list already full). A row the settings do not hold for any other reason
// (a save the server answered without it) stays for a later run.
bool settled(const FolderRow& row, const std::vector<std::string>& folders) {
  // The same form with_moved_rows adds: a row "\\\\?\\C:\\Notes" is settled once the settings hold
  // "C:\\Notes".
  const auto path = ordinary_form(row.path);
  return folders.size() >= moved_folder_limit ||
         std::find(folders.begin(), folders.end(), path) != folders.end() || !movable(path);
}

// The table's rows moved into the member's settings as one edit of their
// folder list: the rows and the settings read again under the hold (another
// run may have moved them meanwhile, and the member removed one since), then
// saved and deleted before the hold goes.
Result<remote::MemberSettings> move_folder_rows(const KnowledgeStore& store, const cloud::OrgSession& session,
                                                std::stop_token stop) {
  // Held until the function returns, so the reading, the save, the deletes and the update of the
  // list in memory form one edit.
  auto held = enter_folder_edit(store, session, stop);
  if (!held) return std::unexpected(std::move(held.error()));
  auto rows = read_folder_rows(store.db);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto settings = remote::fetch_member_settings_afresh(session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  auto folders = with_moved_rows(settings->folders, *rows);
  // Nothing is saved when the settings already hold every row that may be added, as after a run
  // that saved but failed to delete.
  if (folders != settings->folders) {
    auto saved = remote::save_member_settings(session, plovern_core::json::Json{{"folders", folders}}, stop);
    if (!saved) return std::unexpected(std::move(saved.error()));
    // The answer to the save replaces what was sent, so settled judges the rows by the folders the
    // answer holds.
    settings = std::move(saved);
  }
  // From here to the list's update nothing looks at the stop token: once the
  // settings hold the rows, the rows go.
  for (const auto& row : *rows) {
    if (!settled(row, settings->folders)) continue;
    // A failure here leaves this row and those after it in the table, and the list in memory as it
    // was. A later run that finds their paths in the settings only has to delete them.
    if (auto deleted = delete_folder_row(store.db, row.id); !deleted)
      return std::unexpected(std::move(deleted.error()));
  }
  replace_knowledge_folders(store, settings->folders);
  return std::move(*settings);
}

// `read`: the settings the caller has read already, or none to read them.
Result<remote::MemberSettings> read_folders(const KnowledgeStore& store, const cloud::OrgSession& session,
                                           std::optional<remote::MemberSettings> read, std::stop_token stop) {
  auto rows = read_folder_rows(store.db);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // Settings the caller has already read are not used on this path: the move must read them afresh
  // under the hold. This first look at the table only chooses the path, and the rows are read
  // again there.
  if (!rows->empty()) return move_folder_rows(store, session, stop);
  Result<remote::MemberSettings> settings =
      read ? Result<remote::MemberSettings>(std::move(*read)) : remote::fetch_member_settings(session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  // Reached only with an empty table, so the settings alone give the folder list.
  replace_knowledge_folders(store, settings->folders);
  return std::move(*settings);
}

// Downloads `bodies` in runs, writing each answered one to folder/name.
Result<void> fetch_and_write(const cloud::OrgSession& session, const fs::path& folder,
                             const std::vector<remote::BodyToFetch>& bodies, const std::vector<std::string>& names,
                             std::stop_token stop) {
  // Twenty bodies go in runs of 8, 8 and 4. `names` must match `bodies` in length and order,
  // because body at + i is written under names[at + i]. A failed run ends the work, but files
  // written by earlier runs stay.
  for (std::size_t at = 0; at < bodies.size(); at += fetch_run) {
    const std::size_t end = std::min(bodies.size(), at + fetch_run);
    std::vector<remote::BodyToFetch> run(bodies.begin() + static_cast<std::ptrdiff_t>(at),
                                         bodies.begin() + static_cast<std::ptrdiff_t>(end));
    auto got = remote::fetch_kept_bodies(session, run, stop);
    if (!got) return std::unexpected(std::move(got.error()));
    for (std::size_t i = 0; i < run.size(); ++i) {
      // A body that did not come back is passed over without an error, and the rest of the run is
      // still written.
      if (!(*got)[i]) continue;
      if (auto written = platform::replace_file(folder / names[at + i], *(*got)[i]); !written)
        return std::unexpected(file_error(written.error()));
    }
  }
  return {};
}

// The names in a folder, or the file error of opening or reading it.
Result<std::vector<std::string>> entry_names(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(file_error(errno));
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(file_error(error));
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It
    // must be cleared before each call, or an older value could pass for a failure.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      const int error = errno;
      ::closedir(dir);
      if (error != 0) return std::unexpected(file_error(error));
      return names;
    }
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
}

// Removes every entry of "links" that no kept link names.
Result<void> remove_stray_pages(const fs::path& links, const std::vector<links::Link>& kept) {
  // Names are compared with the `file` of each link, not its id. Hidden entries are not spared.
  std::set<std::string> named;
  for (const auto& link : kept) named.insert(link.file);
  auto names = entry_names(links);
  if (!names) return std::unexpected(std::move(names.error()));
  std::vector<std::string> strays;
  for (auto& name : *names)
    if (!named.contains(name)) strays.push_back(std::move(name));
  for (const auto& name : strays) {
    std::error_code ignored;
    // An entry that cannot be removed, such as a folder that is not empty, stays and does not fail
    // the call.
    fs::remove(links / name, ignored);
  }
  return {};
}

}  // namespace

// The key is made from the organization, so edits for the same one meet at the same gate. The
// caller must keep the returned hold alive until its change is complete, as move_folder_rows does;
// failing to enter is reported as a stop before anything was saved.
Result<tasks::KeyedGate::Held> enter_folder_edit(const KnowledgeStore& store,
                                                 const cloud::OrgSession& session, std::stop_token stop) {
  auto held = store.folder_edits.enter("folders/" + session.org, stop);
  if (!held) return std::unexpected(std::string("The change was stopped before it was saved."));
  return std::move(*held);
}

std::string file_error(std::string_view reason) {
  return fmt::format("could not read or write the file: {}", reason);
}
std::string file_error(int error) { return file_error(platform::error_text(error)); }

// Returns a copy, so the lock is released before the caller works with the links.
std::vector<links::Link> copy_kept_links(const KnowledgeStore& store) {
  std::lock_guard lock(store.links_lock);
  return store.links;
}
std::vector<std::string> copy_knowledge_folders(const KnowledgeStore& store) {
  std::lock_guard lock(store.folders_lock);
  return store.folders;
}
// Swaps the whole list under its lock, so a reader copies either the old list or the new one,
// never a mixture.
void replace_knowledge_folders(const KnowledgeStore& store, std::vector<std::string> folders) {
  std::lock_guard lock(store.folders_lock);
  store.folders = std::move(folders);
}
// Any entry with the same id goes first, so a link kept again moves to the front instead of
// standing twice. `link` must not refer to an element of store.links, because the erase moves or
// destroys elements before it is copied.
void put_kept_link_first(const KnowledgeStore& store, const links::Link& link) {
  std::lock_guard lock(store.links_lock);
  std::erase_if(store.links, [&](const links::Link& l) { return l.id == link.id; });
  store.links.insert(store.links.begin(), link);
}
// An id that is not in the list changes nothing.
void drop_kept_link(const KnowledgeStore& store, std::string_view id) {
  std::lock_guard lock(store.links_lock);
  std::erase_if(store.links, [&](const links::Link& l) { return l.id == id; });
}

Result<std::vector<File>> list_knowledge_files(const fs::path& folder) {
  const auto files = folder / "files";
  auto names = entry_names(files);
  if (!names) return std::unexpected(std::move(names.error()));
  std::vector<File> out;
  for (auto& name : *names) {
    // A name skipped here is also left alone by read_knowledge, which removes only files that this
    // function lists.
    if (name.starts_with('.') || !unicode::is_valid_utf8(name)) continue;
    struct stat info {};
    // lstat looks at the entry itself, so a link is not taken for a regular file even when it
    // leads to one.
    if (::lstat((files / name).c_str(), &info) != 0) continue;  // gone meanwhile
    if (!S_ISREG(info.st_mode)) continue;
    out.push_back({std::move(name), static_cast<std::uint64_t>(info.st_size)});
  }
  std::sort(out.begin(), out.end(), [](const File& a, const File& b) { return a.name < b.name; });
  return out;
}

// Takes the "\\\\?\\" prefix off a drive path, but only if the rest names the same place without
// it: "\\\\?\\C:\\Notes" becomes "C:\\Notes". Windows reads a prefixed path literally and an
// ordinary one by extra rules, so a single part that those rules would change or refuse returns
// the path untouched.
std::string ordinary_form(std::string path) {
  constexpr std::string_view prefix = "\\\\?\\";
  // The two further characters are needed because rest[0] and rest[1] are read next.
  if (!path.starts_with(prefix) || path.size() < prefix.size() + 2) return path;
  const std::string_view rest = std::string_view(path).substr(prefix.size());
  const char letter = rest[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) || rest[1] != ':') return path;
  static const std::set<std::string> reserved = {"con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4",
                                                 "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3",
                                                 "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  // Starts behind the drive letter and colon. The leading backslash gives an empty part, which is
  // skipped like a doubled one.
  std::string_view parts = rest.substr(2);
  while (!parts.empty()) {
    const auto cut = parts.find('\\');
    const auto part = parts.substr(0, cut);
    parts = cut == std::string_view::npos ? std::string_view() : parts.substr(cut + 1);
    if (part.empty()) continue;
    for (const unsigned char c : part)
      if (c < 0x20 || c == 0x7f || std::string_view("\"*:<>?|").find(static_cast<char>(c)) != std::string_view::npos)
        return path;
    // Windows drops a dot or blank at the end of a name in an ordinary path, so the shorter form
    // would name something else.
    if (part.back() == '.' || part.back() == ' ') return path;
    // Device names are reserved with an extension too: "NUL.txt" gives "nul" and keeps the prefix,
    // while "console" is no match.
    std::string base(part.substr(0, part.find('.')));
    for (auto& c : base) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (reserved.contains(base)) return path;
    std::size_t units = 0;
    for (std::size_t at = 0; at < part.size();) {
      const auto d = unicode::decode_at(part, at);
      // Windows measures a name in UTF-16 units, and a character above U+FFFF takes two: 128 such
      // characters make 256 units and are too long.
      units += d.code_point > 0xFFFF ? 2 : 1;
      at += d.size;
    }
    if (units > 255) return path;
  }
  return std::string(rest);
}

Result<remote::MemberSettings> read_knowledge(const KnowledgeStore& store, const cloud::OrgSession& session,
                                             std::optional<remote::MemberSettings> read, std::stop_token stop) {
  // Both reads must succeed before any local file is touched. The folder list in memory is the
  // exception, since read_folders replaces it itself and a later failure does not put it back.
  auto both = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token s) { return read_folders(store, session, std::move(read), s); },
      [&](std::stop_token s) { return remote::fetch_knowledge(session, s); });
  if (!both) return std::unexpected(std::move(both.error()));
  const Kept kept = std::move(std::get<1>(*both));
  remote::MemberSettings settings = std::move(std::get<0>(*both));

  const auto files_folder = store.folder / "files";
  auto listed = list_knowledge_files(store.folder);
  if (!listed) return std::unexpected(std::move(listed.error()));
  std::vector<remote::BodyToFetch> files;
  std::vector<std::string> file_names;
  for (const auto& file : kept.files) {
    // The name becomes part of a local path, so one that the check refuses is not fetched.
    if (!cloud::check_plain_file_name(file.name)) continue;
    // Name and size together decide that the local copy is current: a file kept with 120 bytes and
    // listed here with 100 is fetched again.
    const bool same = std::any_of(listed->begin(), listed->end(),
                                  [&](const File& f) { return f.name == file.name && f.size == file.bytes; });
    if (same) continue;
    files.push_back({remote::BodyToFetch::Kind::file, file.name});
    file_names.push_back(file.name);
  }
  // Downloads come before the removals, so a failed one returns while the files no longer kept are
  // still in place.
  if (auto fetched = fetch_and_write(session, files_folder, files, file_names, stop); !fetched)
    return std::unexpected(std::move(fetched.error()));
  // Walks the listing taken before the downloads. A file that has just been fetched is in
  // kept.files, so it could not be removed here either way.
  for (const auto& local : *listed) {
    const bool kept_here =
        std::any_of(kept.files.begin(), kept.files.end(), [&](const KeptFile& f) { return f.name == local.name; });
    std::error_code ignored;
    if (!kept_here) fs::remove(files_folder / local.name, ignored);
  }

  std::vector<remote::BodyToFetch> pages;
  std::vector<std::string> page_names;
  // The pointers lead into kept.links, which therefore has to outlive this loop.
  for (const links::Link* link : cloud::links_missing_pages(kept.links, store.folder)) {
    pages.push_back({remote::BodyToFetch::Kind::link, link->id});
    page_names.push_back(link->file);
  }
  if (auto fetched = fetch_and_write(session, store.folder / "links", pages, page_names, stop); !fetched)
    return std::unexpected(std::move(fetched.error()));
  // Runs after the pages are written and goes by the kept links, so it spares the new pages.
  if (auto removed = remove_stray_pages(store.folder / "links", kept.links); !removed)
    return std::unexpected(std::move(removed.error()));

  // Replaced last: after any error above, the store still shows the links of the previous
  // successful read.
  std::lock_guard lock(store.links_lock);
  store.links = kept.links;
  return settings;
}

Result<remote::MemberSettings> read_knowledge(const KnowledgeStore& store, const cloud::OrgSession& session,
                                             std::stop_token stop) {
  return read_knowledge(store, session, std::nullopt, stop);
}

// Folders missing on this computer are left out of the answer only. They stay in the store's list
// and show up again once the path exists.
std::vector<std::string> existing_knowledge_folders(const KnowledgeStore& store) {
  std::vector<std::string> out;
  for (auto& path : copy_knowledge_folders(store))
    if (is_existing_folder(path)) out.push_back(std::move(path));
  return out;
}

// Uses the lists in memory and the disk, with no request to the server. Folders and links are
// copied under separate locks at different moments, so a change made in between may show in one
// part and not in the other.
Result<KnowledgeInventory> read_knowledge_inventory(const KnowledgeStore& store) {
  KnowledgeInventory inventory;
  for (auto& path : existing_knowledge_folders(store)) {
    auto scan = scan_folder(path);
    // The count may be larger than the number of paths beside it, since the scan stops listing
    // paths at its limit but goes on counting.
    inventory.folders.push_back({std::move(path), std::move(scan.files), scan.count});
  }
  auto files = list_knowledge_files(store.folder);
  // Failing to list the kept files fails the whole inventory, whereas a member's folder that
  // cannot be opened just scans as empty.
  if (!files) return std::unexpected(std::move(files.error()));
  for (auto& file : *files) inventory.files.push_back(std::move(file.name));
  inventory.links = copy_kept_links(store);
  return inventory;
}

}  // namespace plovern_lib::knowledge

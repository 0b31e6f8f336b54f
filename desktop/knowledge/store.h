#pragma once

// The knowledge on this computer: its two lists, the listing of the
// uploaded files' copies, bringing the copies and lists in step with the
// server (`read_knowledge`), and what the AI engine is told of it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/knowledge/handle.h"
#include "desktop/models/knowledge.h"
#include "desktop/remote/settings.h"
#include "desktop/result.h"

namespace plovern_lib::knowledge {

// The member's folders that the local table of earlier versions may add.
inline constexpr std::size_t moved_folder_limit = 20;

// Holds the member's folder list for one edit, from its read (with
// remote::fetch_member_settings_afresh) to its save; fails with
// "The change was stopped before it was saved." once `stop` fires first.
// Not re-entrant: a holder never calls read_knowledge.
Result<tasks::KeyedGate::Held> enter_folder_edit(const KnowledgeStore& store,
                                                 const cloud::OrgSession& session, std::stop_token stop);

// "could not read or write the file: {}"
std::string file_error(std::string_view reason);
std::string file_error(int error);

std::vector<links::Link> copy_kept_links(const KnowledgeStore& store);
std::vector<std::string> copy_knowledge_folders(const KnowledgeStore& store);
void replace_knowledge_folders(const KnowledgeStore& store, std::vector<std::string> folders);
// Drops every link of the answer's id and puts the answer first.
void put_kept_link_first(const KnowledgeStore& store, const links::Link& link);
void drop_kept_link(const KnowledgeStore& store, std::string_view id);

// The plain files directly in folder/"files" (no folders, links, hidden or
// non-UTF-8 names) with their sizes, in byte order of name; or the file
// error's sentence.
Result<std::vector<File>> list_knowledge_files(const std::filesystem::path& folder);

// A path of the extended-length drive form ("\\?\C:\...") without its
// prefix when the short form names the same file; any other path as it is.
std::string ordinary_form(std::string path);

// Brings "files", "links" and both lists in step with the server, moving
// the rows of the local `folders` table into the member's settings, and
// answers those settings as they now stand, so that a caller needing them
// reads them no second time. The rows are moved under enter_folder_edit,
// from the settings read afresh, and a row goes only once the settings the
// server answered hold it (or it could never be added). Its failure is a
// sentence: the cloud's, a file error or "the database failed: {}". What was
// written before a failure stays.
Result<remote::MemberSettings> read_knowledge(const KnowledgeStore& store, const cloud::OrgSession& session,
                                              std::stop_token stop = {});
// The same from the member's settings the caller has just `read`, which it
// reads no second time (unless rows are to be moved); with none, as above.
Result<remote::MemberSettings> read_knowledge(const KnowledgeStore& store, const cloud::OrgSession& session,
                                              std::optional<remote::MemberSettings> read,
                                              std::stop_token stop = {});

// The member's folders that are folders here, in order.
std::vector<std::string> existing_knowledge_folders(const KnowledgeStore& store);

struct InventoryFolder {
  std::string path;
  std::vector<std::string> files;  // at most the first 100 readable ones
  std::uint64_t count = 0;
};
struct KnowledgeInventory {
  std::vector<std::string> files;
  std::vector<links::Link> links;
  std::vector<InventoryFolder> folders;
  bool empty() const { return files.empty() && links.empty() && folders.empty(); }
};

// What the AI engine is told of the knowledge; fails only when "files"
// cannot be listed (the file error's sentence).
Result<KnowledgeInventory> read_knowledge_inventory(const KnowledgeStore& store);

}  // namespace plovern_lib::knowledge

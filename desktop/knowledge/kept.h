#pragma once

// What the user keeps about themselves, as an agent's prompt lists it: the
// uploaded files, the kept links and the local folders. Until the knowledge
// store mirrors the organisation's files and tracks the member's folders,
// nothing is kept; the "files" folder is still checked, since a run must not
// start on a knowledge folder that cannot be read.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/knowledge/handle.h"
#include "desktop/result.h"
#include "desktop/writer/prompt.h"

namespace plovern_lib::knowledge {

struct KeptLink {
  std::string file;  // the saved page's file in "links"
  std::optional<std::string> title;
  std::string url;
};

struct KeptFolder {
  std::filesystem::path path;
  std::vector<std::string> files;  // the first ones found
  std::size_t count = 0;
};

struct Kept {
  std::vector<std::string> files;
  std::vector<KeptLink> links;
  std::vector<KeptFolder> folders;
  bool empty() const { return files.empty() && links.empty() && folders.empty(); }
};

// Brings this computer's copy of the knowledge up to date; its error is a
// sentence.
Result<void> read_knowledge(const KnowledgeStore& store, const cloud::OrgSession& session,
                                                std::stop_token stop = {});

// Fails with "could not read or write the file: {}" when the store's "files"
// folder cannot be read.
Result<Kept> list_knowledge(const KnowledgeStore& store);

// The member's local folders that exist here as folders, in order.
std::vector<std::filesystem::path> list_knowledge_folders(const KnowledgeStore& store);

// "What you know about the user"; only for something kept.
prompt::Section render_knowledge_section(const Kept& kept);

}  // namespace plovern_lib::knowledge

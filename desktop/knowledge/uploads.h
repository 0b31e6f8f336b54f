#pragma once

// Uploading one file into the organisation's knowledge: its name checked,
// a free name taken in "files" (the name itself, else "{stem} ({n}).{ext}"),
// the copy written there, then sent; a refused upload takes its copy back.

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/knowledge/handle.h"
#include "desktop/models/knowledge.h"
#include "desktop/result.h"

namespace plovern_lib::knowledge {

inline constexpr std::size_t max_upload_bytes = 10'485'760;

// Whether anything stands at folder/"files"/name.
bool knowledge_file_exists(const std::filesystem::path& folder, std::string_view name);

// The file as the server keeps it, or a sentence. The caller has brought
// "files" in step with the server first, so its names are the organisation's.
Result<KeptFile> upload_knowledge_file(const KnowledgeStore& store, const cloud::OrgSession& session,
                                       std::string_view name, std::string_view bytes, std::stop_token stop = {});

}  // namespace plovern_lib::knowledge

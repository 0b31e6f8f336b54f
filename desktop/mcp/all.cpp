// The one list of the tool tables, in the order they are merged.
#include <atomic>

#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

namespace {

const ToolTable main_set[] = {
    status_tools,       account_tools, run_tools,      lead_tools,   settings_tools, knowledge_tools,
    extension_tools,    analytics_tools, profile_view_tools, channel_tools, bulk_tools, schedule_tools,
    review_tools,       feed_tools,    proposal_tools, note_tools,   tag_tools,
};
const ToolTable other_families[] = {
    content_tools, asset_tools,       ref_tools,     publication_tools, strategy_tools, skills_tools,
    github_tools,  issues_tools,      projects_tools, pulls_tools,      annotations_tools, company_tools,
    tagging_tools, publora_tools,     visit_tools,   stage_tools,       page_tools,
};

// Order matters: where two tables name the same tool, the later row wins, so a chat tool would
// replace any other of its name.
ToolSet merged(bool with_chat) {
  ToolSet set;
  for (const auto& table : main_set) set.merge(table);
  for (const auto& table : other_families) set.merge(table);
  if (with_chat) set.merge(chat_tools);
  return set;
}

}  // namespace

std::span<const ToolTable> main_set_tables() {
  return main_set;
}

// Null for an unknown name; otherwise the table's own row, not a copy.
const Tool* ToolSet::find(std::string_view name) const {
  auto it = tools.find(name);
  return it == tools.end() ? nullptr : it->second;
}

// Identities start at 1, and the atomic increment keeps them distinct across threads.
std::uint64_t new_tool_set_identity() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// The set keeps pointers to the rows, so a table's rows must outlive it. Each merge takes a new
// identity, even one that adds nothing.
void ToolSet::merge(ToolTable table) {
  for (const Tool& row : table) {
    auto [it, added] = tools.insert_or_assign(row.name, &row);
    if (!added) ++replaced;
  }
  identity = new_tool_set_identity();
}

// Merged once, on the first call; later calls share the same set and identity.
const ToolSet& full_tool_set() {
  static const ToolSet set = merged(false);
  return set;
}

const ToolSet& extension_tool_set() {
  static const ToolSet set = merged(true);
  return set;
}

// A null name, or one that differs at all from the extension's, gets the set without the chat
// tools.
const ToolSet& pick_tool_set(const std::string* client_name) {
  if (client_name && *client_name == extension_client_name) return extension_tool_set();
  return full_tool_set();
}

}  // namespace plovern_lib::mcp

#pragma once

// The tool tables of every family and the two tool sets merged from them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "desktop/mcp/tool.h"

namespace plovern_lib::mcp {

// Each family's table, in its own file.
extern const ToolTable review_tools, content_tools, asset_tools, ref_tools, publication_tools,
    strategy_tools, skills_tools, github_tools, issues_tools, projects_tools, pulls_tools, annotations_tools,
    company_tools, tagging_tools, publora_tools, visit_tools, stage_tools, page_tools, chat_tools;
// The areas of the main set: the application's status, the account, runs,
// leads, settings, knowledge, the extension, analytics, profile views,
// channels, bulk actions, schedules, the review queue, the activity feed,
// proposals, lead notes, and activity tags with importance.
extern const ToolTable status_tools, account_tools, run_tools, lead_tools, settings_tools, knowledge_tools,
    extension_tools, analytics_tools, profile_view_tools, channel_tools, bulk_tools, schedule_tools, feed_tools,
    proposal_tools, note_tools, tag_tools;
// The main set's tables, in the order they are merged.
std::span<const ToolTable> main_set_tables();

// A fresh name for a tool set's contents, never given before in this process.
std::uint64_t new_tool_set_identity();

// Tools by name, in byte order of the names.
struct ToolSet {
  std::map<std::string_view, const Tool*> tools;
  // How many rows replaced an earlier row of the same name while merging.
  std::size_t replaced = 0;
  // Names what the set holds: what is worked out from it once (its listing)
  // is kept under this, which a set made where a gone one stood never
  // shares, and which a merge renews.
  std::uint64_t identity = new_tool_set_identity();
  const Tool* find(std::string_view name) const;
  void merge(ToolTable table);
};

// Every MCP client's tools, and the extension's: those and the chat tools.
// Both are immutable and shared by every session.
const ToolSet& full_tool_set();
const ToolSet& extension_tool_set();

// The client name that gets the extension's set.
inline constexpr std::string_view extension_client_name = "plovern-extension";
const ToolSet& pick_tool_set(const std::string* client_name);

}  // namespace plovern_lib::mcp

// The one list of the tool tables, in the order they are merged.
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

namespace {

const ToolTable full_set_tables[] = {
    main_tools,        review_tools,   content_tools,     asset_tools,   ref_tools,
    publication_tools, strategy_tools, skills_tools,      github_tools,  issues_tools,
    projects_tools,    pulls_tools,    annotations_tools, company_tools, tagging_tools,
    publora_tools,     visit_tools,    stage_tools,       page_tools,
};
// The main set's areas of the activity feed, proposals, lead notes and tags.
const ToolTable feed_side_tables[] = {feed_tools, proposal_tools, note_tools, tag_tools};

ToolSet merged(bool with_chat) {
  ToolSet set;
  for (const auto& table : full_set_tables) set.merge(table);
  for (const auto& table : feed_side_tables) set.merge(table);
  if (with_chat) set.merge(chat_tools);
  return set;
}

}  // namespace

const Tool* ToolSet::find(std::string_view name) const {
  auto it = tools.find(name);
  return it == tools.end() ? nullptr : it->second;
}

void ToolSet::merge(ToolTable table) {
  for (const Tool& row : table) {
    auto [it, added] = tools.insert_or_assign(row.name, &row);
    if (!added) ++replaced;
  }
}

const ToolSet& full_tool_set() {
  static const ToolSet set = merged(false);
  return set;
}

const ToolSet& extension_tool_set() {
  static const ToolSet set = merged(true);
  return set;
}

const ToolSet& pick_tool_set(const std::string* client_name) {
  if (client_name && *client_name == extension_client_name) return extension_tool_set();
  return full_tool_set();
}

}  // namespace plovern_lib::mcp

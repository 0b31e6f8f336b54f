#include <gtest/gtest.h>

#include <set>

#include "desktop/mcp/account.h"
#include "desktop/mcp/answers.h"
#include "desktop/mcp/session.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/test_state.h"
#include "json/record.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;

TEST(ToolRegistry, MergesEveryFamilyInOrderWithoutReplacing) {
  struct Family {
    const ToolTable& table;
    std::size_t size;
    std::string_view first;
  };
  const Family families[] = {
      {main_tools, 77, "get_status"},
      {review_tools, 19, "record_engagement"},
      {feed_tools, 4, "get_activity"},
      {proposal_tools, 7, "get_proposal_transcript"},
      {note_tools, 4, "get_lead_notes"},
      {tag_tools, 9, "get_importance_levels"},
      {content_tools, 20, "list_ideas"},
      {asset_tools, 8, "list_assets"},
      {ref_tools, 8, "list_refs"},
      {publication_tools, 15, "list_publications"},
      {strategy_tools, 20, "get_org_strategy"},
      {skills_tools, 8, "list_skills"},
      {github_tools, 11, "list_repositories"},
      {issues_tools, 14, "list_issues"},
      {projects_tools, 6, "list_projects"},
      {pulls_tools, 13, "search_pull_requests"},
      {annotations_tools, 8, "list_pull_request_annotations"},
      {company_tools, 12, "list_companies"},
      {tagging_tools, 6, "list_subject_tags"},
      {publora_tools, 7, "list_publora_keys"},
      {visit_tools, 4, "record_visits"},
      {stage_tools, 8, "get_lead_stage"},
      {page_tools, 5, "read_page"},
      {chat_tools, 9, "list_chats"},
  };
  for (const auto& f : families) {
    EXPECT_EQ(f.table.size(), f.size) << f.first;
    EXPECT_EQ(f.table.front().name, f.first);
  }
  EXPECT_EQ(full_tool_set().tools.size(), 293u);
  EXPECT_EQ(extension_tool_set().tools.size(), 302u);
  EXPECT_EQ(full_tool_set().replaced, 0u);
  EXPECT_EQ(extension_tool_set().replaced, 0u);
  // The main set's 120: main_tools and the areas split off it.
  EXPECT_EQ(main_tools.size() + review_tools.size() + feed_tools.size() + proposal_tools.size() +
                note_tools.size() + tag_tools.size(),
            120u);
  EXPECT_EQ(main_tools[25].name, "check_for_update");
  EXPECT_EQ(main_tools[26].name, "get_logs");
  EXPECT_EQ(main_tools.back().name, "cancel_schedule");
  EXPECT_EQ(proposal_tools.back().name, "suggest_proposal");
  for (const auto& [name, tool] : extension_tool_set().tools) {
    EXPECT_TRUE(!name.empty() &&
                name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos)
        << name;
    EXPECT_FALSE(tool->description.empty()) << name;
  }
}

TEST(ToolRegistry, ChoosesTheExtensionSetByTheExactClientName) {
  const std::string names[] = {"plovern-extension", "Plovern-extension", "plovern-extension ", "claude-code",
                               ""};
  EXPECT_EQ(&pick_tool_set(&names[0]), &extension_tool_set());
  for (int i = 1; i < 5; ++i) EXPECT_EQ(&pick_tool_set(&names[i]), &full_tool_set()) << names[i];
  EXPECT_EQ(&pick_tool_set(nullptr), &full_tool_set());
  EXPECT_EQ(full_tool_set().find("send_message"), nullptr);
  EXPECT_NE(extension_tool_set().find("send_message"), nullptr);
}

TEST(ToolRegistry, ListsInByteOrderWithFieldsLastAndNoRequiredInOutputs) {
  const Json list = list_tools(extension_tool_set())["tools"];
  ASSERT_EQ(list.size(), 302u);
  std::vector<std::string> names;
  for (const auto& tool : list) names.push_back(tool["name"]);
  EXPECT_TRUE(std::ranges::is_sorted(names));
  auto before = [&](std::string_view a, std::string_view b) {
    return std::ranges::find(names, a) < std::ranges::find(names, b);
  };
  EXPECT_TRUE(before("add_idea", "add_idea_group"));
  EXPECT_TRUE(before("list_idea_groups", "list_ideas"));
  std::function<bool(const Json&)> has_required = [&](const Json& v) {
    if (v.is_object()) {
      for (const auto& [k, sub] : v.items())
        if (k == "required" || has_required(sub)) return true;
    } else if (v.is_array()) {
      for (const auto& sub : v)
        if (has_required(sub)) return true;
    }
    return false;
  };
  for (const auto& tool : list) {
    const Json& input = tool["inputSchema"];
    // Strict clients compile each schema: the root and every root property
    // must be an object schema.
    ASSERT_TRUE(input.is_object() && input["type"] == "object") << tool["name"];
    ASSERT_TRUE(input["properties"].is_object()) << tool["name"];
    for (const auto& [key, property] : input["properties"].items()) EXPECT_TRUE(property.is_object()) << key;
    EXPECT_EQ(input["properties"].items().begin().key() == "fields", input["properties"].size() == 1);
    EXPECT_EQ(std::prev(input["properties"].end()).key(), "fields") << tool["name"];
    EXPECT_FALSE(input.contains("title") || input.contains("description")) << tool["name"];
    if (!tool.contains("outputSchema")) continue;
    const Json& output = tool["outputSchema"];
    ASSERT_TRUE(output.is_object() && output["type"] == "object") << tool["name"];
    for (const auto& [key, property] : output["properties"].items()) EXPECT_TRUE(property.is_object()) << key;
    EXPECT_TRUE(output.contains("$defs")) << tool["name"];
    EXPECT_FALSE(has_required(output)) << tool["name"];
    EXPECT_FALSE(output.contains("title") || output.contains("description")) << tool["name"];
  }
}

TEST(ToolRegistry, StripsRequiredKeywordsButNotPropertiesOfThatName) {
  Json schema = Json::parse(R"({"type":"object","properties":{"required":{"type":"boolean"},
    "inner":{"type":"object","properties":{"a":{"type":"string"}},"required":["a"]}},"required":["required"],
    "$defs":{"X":{"type":"object","required":["b"],"properties":{"b":{"type":"string"}}},
    "required":{"type":"object","required":["c"]}},"anyOf":[{"required":["x"]}],"const":{"required":1}})");
  strip_required(schema);
  EXPECT_EQ(schema, Json::parse(R"({"type":"object","properties":{"required":{"type":"boolean"},
    "inner":{"type":"object","properties":{"a":{"type":"string"}}}},
    "$defs":{"X":{"type":"object","properties":{"b":{"type":"string"}}},"required":{"type":"object"}},
    "anyOf":[{}],"const":{"required":1}})"));
}

// Schemas are compared as written, key order included: that is what clients see.
TEST(ToolRegistry, GoldenSharedSchemas) {
  const std::string dialect = json::schema_dialect;
  EXPECT_EQ(
      *json::output_schema<Done>(),
      Json::parse(
          R"({"$schema":")" + dialect +
          R"(","type":"object","properties":{"message":{"type":"string"}},"required":["message"],"$defs":{}})"));
  EXPECT_EQ(
      *json::output_schema<Removed>(),
      Json::parse(
          R"({"$schema":")" + dialect +
          R"(","type":"object","properties":{"removed":{"description":"False when nothing matched: no lead on the list, or no profile on the blocklist.","type":"boolean"}},"required":["removed"],"$defs":{}})"));
  EXPECT_EQ(json::output_schema<Removed>(), json::output_schema<Removed>());
  EXPECT_EQ(json::dump(*empty_input_schema()), R"({"type":"object","properties":{}})");
  const Tool* get_account = full_tool_set().find("get_account");
  EXPECT_EQ(get_account->input_schema(), empty_input_schema());
  const Tool* update_account = full_tool_set().find("update_account");
  EXPECT_EQ(
      *update_account->input_schema(),
      Json::parse(
          R"({"$schema":")" + dialect +
          R"(","type":"object","properties":{"name":{"description":"Their new name, trimmed, 1 to 100 characters.","type":["string","null"]}},"additionalProperties":false,"$defs":{}})"));
  const Tool* members = full_tool_set().find("list_org_members");
  EXPECT_EQ((*members->input_schema())["required"], Json::parse(R"(["orgId"])"));
  EXPECT_TRUE((*members->output_schema())["$defs"].contains("Member"));
}

}  // namespace
}  // namespace plovern_lib::mcp

/*
 * Checks the sets of tools offered to clients, from their names to the JSON schemas they are
 * listed with. The names are held against a list kept in test data, and the two sets, one for the
 * extension and one for other clients, against each other. The later tests follow a schema from
 * the type it is made from, where required is still present, to the listing, where outputs have
 * lost it and inputs have gained a fields property. Adding or removing a tool therefore means
 * changing the names file and the counts here together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "desktop/mcp/account.h"
#include "desktop/mcp/answers.h"
#include "desktop/mcp/session.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/test_state.h"
#include "json/record.h"
#include "testing/source_files.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;

// Keeps the set's own order. The caller compares the result with a sorted list, so this also tests
// that a set is walked in byte order.
std::vector<std::string> set_names(const ToolSet& set) {
  std::vector<std::string> names;
  for (const auto& [name, tool] : set.tools) names.emplace_back(name);
  return names;
}

// Both sets hold exactly the registry's names, every family merged without
// one row replacing another; the extension's set adds the chat tools.
TEST(ToolRegistry, HoldsExactlyTheRegistrysNames) {
  // One name a line. An empty line would count as a name, and a file that can't be opened gives an
  // empty list, which the size check below stops.
  std::ifstream in(plovern_testing::desktop_source_file("mcp/testdata/tool_names.txt"));
  std::vector<std::string> listed;
  for (std::string line; std::getline(in, line);) listed.push_back(line);
  ASSERT_EQ(listed.size(), 302u);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(set_names(extension_tool_set()), listed);

  std::set<std::string> chat;
  for (const Tool& row : chat_tools) chat.emplace(row.name);
  // With 302 names listed and 9 of them chat tools, the full set is expected to hold the other
  // 293.
  EXPECT_EQ(chat.size(), 9u);
  std::vector<std::string> without_chat;
  for (const auto& name : listed)
    if (!chat.contains(name)) without_chat.push_back(name);
  EXPECT_EQ(set_names(full_tool_set()), without_chat);
  // Comparing names can't show that two rows had the same name, since the later one would just
  // take the place of the first. This count does.
  EXPECT_EQ(full_tool_set().replaced, 0u);
  EXPECT_EQ(extension_tool_set().replaced, 0u);

  // The main set, which every client's server had before the other families
  // were added, keeps its 120 tools.
  std::set<std::string_view> main_set;
  std::size_t rows = 0;
  for (const ToolTable& table : main_set_tables())
    for (const Tool& row : table) {
      main_set.insert(row.name);
      ++rows;
    }
  // Rows and distinct names are counted apart: a name used twice would leave 120 rows but only 119
  // names.
  EXPECT_EQ(rows, 120u);
  EXPECT_EQ(main_set.size(), 120u);
  for (const auto& name : {"get_status", "get_logs", "check_for_update", "cancel_schedule", "suggest_proposal"})
    EXPECT_TRUE(main_set.contains(name)) << name;

  for (const auto& [name, tool] : extension_tool_set().tools) {
    EXPECT_TRUE(!name.empty() &&
                name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos)
        << name;
    EXPECT_FALSE(tool->description.empty()) << name;
  }
}

// The match is exact in case and in spaces, and any other name, an empty one or none at all gets
// the full set. Addresses are compared, so each call must return the one shared set and not a
// copy.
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
  // Assumes that both names are present: a missing second name would count as coming after
  // everything.
  auto before = [&](std::string_view a, std::string_view b) {
    return std::ranges::find(names, a) < std::ranges::find(names, b);
  };
  EXPECT_TRUE(before("add_idea", "add_idea_group"));
  // The underscore (0x5F) sorts before s (0x73), so list_idea_groups comes first. An order that
  // ignored punctuation would turn them round.
  EXPECT_TRUE(before("list_idea_groups", "list_ideas"));
  // Looks for the key at any depth and doesn't tell a keyword from a property of that name, so an
  // output with a property called required would fail here too. It is a std::function because it
  // calls itself.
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
    // The first property is fields exactly when it is the only one, as for a tool that takes no
    // arguments of its own. With the next check this puts it last, behind the tool's real
    // arguments.
    EXPECT_EQ(input["properties"].items().begin().key() == "fields", input["properties"].size() == 1);
    EXPECT_EQ(std::prev(input["properties"].end()).key(), "fields") << tool["name"];
    EXPECT_FALSE(input.contains("title") || input.contains("description")) << tool["name"];
    if (!tool.contains("outputSchema")) continue;
    const Json& output = tool["outputSchema"];
    ASSERT_TRUE(output.is_object() && output["type"] == "object") << tool["name"];
    for (const auto& [key, property] : output["properties"].items()) EXPECT_TRUE(property.is_object()) << key;
    EXPECT_TRUE(output.contains("$defs")) << tool["name"];
    // Only the listing drops required: the schema made from a type still has it, as the golden
    // test below shows for Done.
    EXPECT_FALSE(has_required(output)) << tool["name"];
    EXPECT_FALSE(output.contains("title") || output.contains("description")) << tool["name"];
  }
}

TEST(ToolRegistry, StripsRequiredKeywordsButNotPropertiesOfThatName) {
  Json schema = Json::parse(R"({"type":"object","properties":{"required":{"type":"boolean"},
    "inner":{"type":"object","properties":{"a":{"type":"string"}},"required":["a"]}},"required":["required"],
    "$defs":{"X":{"type":"object","required":["b"],"properties":{"b":{"type":"string"}}},
    "required":{"type":"object","required":["c"]}},"anyOf":[{"required":["x"]}],"const":{"required":1}})");
  // A key is judged by where it stands. Directly under properties or $defs, required is a name and
  // stays, though the schema it names is still stripped; under const it is data and isn't touched.
  // The anyOf entry that held nothing else becomes an empty object.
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
  // Asking twice for one type must give the same result, which lets tools with the same answer
  // share it.
  EXPECT_EQ(json::output_schema<Removed>(), json::output_schema<Removed>());
  EXPECT_EQ(json::dump(*empty_input_schema()), R"({"type":"object","properties":{}})");
  const Tool* get_account = full_tool_set().find("get_account");
  // A tool without arguments uses the common empty schema, which carries neither $schema nor
  // $defs.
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

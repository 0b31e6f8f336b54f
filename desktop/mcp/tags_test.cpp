#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "desktop/state/activity_tags.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;
using testing::cards::acted_json;

// Builds a tag as the server would send it. Just the id and name vary; the rest is fixed, so an
// expected answer can be made by the same call.
std::string tag_json(std::string_view id, std::string_view name) {
  return Json{{"id", id}, {"name", name}, {"description", "d"}, {"priority", nullptr}, {"createdAt", 1}}
      .dump();
}
using testing::repeat;

// Adds nothing to testing::ToolTest; it gives these cases their suite name.
class TagTools : public testing::ToolTest {};

TEST_F(TagTools, TagTextsAreCheckedBeforeAnythingIsSentAndSentAsGiven) {
  // Echoes the received name back, so the answer also shows which text reached the server.
  server.on("POST", "/v1/orgs/o1/tags", [](const plovern_testing::Recorded& r) {
    auto body = Json::parse(r.body);
    return Reply::json(201, tag_json("t9", body["name"].get<std::string>()));
  });
  struct Case {
    std::string name, description;
    std::string refusal;  // empty: sent, exactly as given
  };
  const std::string too_long = "a tag's name is at most 40 characters; say more in its description";
  const std::string no_description = "a tag needs a description: what an activity must be about to get it";
  // The limit counts characters after trimming: the padded name is 2 + 40 + 1 = 43 characters long
  // yet passes, since 40 remain. Where both texts are bad, the name's refusal is the one expected.
  const Case cases[] = {
      {std::string(40, 'n'), "d", ""},
      {std::string(41, 'n'), "d", too_long},
      {repeat("\u00e9", 40), "d", ""},  // 80 bytes, 40 characters
      {repeat("\u00e9", 41), "d", too_long},
      {"  " + std::string(40, 'n') + "\t", "d", ""},  // tested trimmed, sent padded
      {"", "", "a tag needs a name"},
      {"   ", "d", "a tag needs a name"},
      {std::string(41, 'n'), "  ", too_long},  // the name before the description
      {"Job post", " \n ", no_description},
  };
  for (const auto& c : cases) {
    const Json args = {{"name", c.name}, {"description", c.description}};
    // Taken anew for each case because the count keeps growing through the loop.
    const auto before = count_sent();
    const std::string answer = ask("add_tag", args.dump());
    if (c.refusal.empty()) {
      EXPECT_EQ(count_sent(), before + 1) << c.name;
      // Compares the whole body with the arguments, so a name trimmed or a key added on the way
      // out would fail here.
      EXPECT_EQ(last_body(), args.dump()) << c.name;
      EXPECT_EQ(answer, Json::parse(tag_json("t9", c.name)).dump()) << c.name;
    } else {
      EXPECT_EQ(answer, "error: " + c.refusal) << c.name;
      EXPECT_EQ(count_sent(), before) << c.name;
    }
  }
  // update_tag applies the same check on the name. The repeat after the session changes shows that
  // texts are tested before the session matters: the answer is still about the name, and the count
  // has not moved.
  const auto before = count_sent();
  EXPECT_EQ(ask("update_tag", R"({"tagId":"t1","name":"","description":"d"})"), "error: a tag needs a name");
  keep_session("");
  EXPECT_EQ(ask("add_tag", R"({"name":"","description":"d"})"), "error: a tag needs a name");
  EXPECT_EQ(count_sent(), before);
  // This refusal comes from decoding, hence the rpc form in place of "error: ".
  EXPECT_EQ(ask("add_tag", R"({"name":"x","description":"d","priority":1})"),
            "rpc -32602 failed to deserialize parameters: unknown field `priority`, expected `name` or "
            "`description`");
}

// Matching ignores outer spaces and case in the asked and the stored names, accented letters
// included, but needs the whole name: "Job" does not find "Job post".
TEST(TagNames, ResolvedTrimmedAndLowerCasedOnBothSides) {
  const std::vector<models::tags::Tag> tags = {
      {"t1", "Job post", "", {}, 1}, {"t2", "  Funding ", "", {}, 2}, {"t3", "Caf\u00e9", "", {}, 3}};
  // Stored names are quoted as they are, spaces included, although matching trims them.
  const std::string known = R"(the tags are "Job post", "  Funding ", "Café")";
  struct Case {
    std::vector<std::string> names;
    std::string answer;  // the ids joined, or the refusal
  };
  // Duplicates survive on both paths: "Job post" asked twice gives t1 twice, and "Launch" asked
  // twice is listed twice. Unknown names are trimmed but keep their case, and one of them turns
  // the whole call into a refusal, even beside a known name.
  const Case cases[] = {
      {{"job POST"}, "t1"},
      {{"  Job post\t"}, "t1"},
      {{"funding"}, "t2"},  // stored with spaces around it
      {{"CAF\u00c9"}, "t3"},
      {{"Job post", "job post", "Funding"}, "t1,t1,t2"},
      {{}, ""},
      {{"Launch", " hiring "}, R"(no tag named "Launch", "hiring"; )" + known},
      {{"Launch", "Job post", "x", "Launch"}, R"(no tag named "Launch", "x", "Launch"; )" + known},
      {{"Job"}, R"(no tag named "Job"; )" + known},
  };
  for (const auto& c : cases) {
    auto ids = state::resolve_tag_names(c.names, tags);
    std::string got;
    if (ids)
      for (const auto& id : *ids) got += (got.empty() ? "" : ",") + id;
    // One column serves both outcomes: joined ids on success, the message on failure.
    EXPECT_EQ(ids ? got : ids.error(), c.answer) << c.names.size();
  }
  // With no tags at all there is nothing to list, so the message ends differently. Asking for no
  // names is still a success, as the next check shows.
  EXPECT_EQ(state::resolve_tag_names({"x"}, {}).error(), R"(no tag named "x"; the user has defined no tags)");
  EXPECT_EQ(state::resolve_tag_names({}, {}).value(), std::vector<std::string>{});
}

TEST_F(TagTools, ActivityTagsReadTheListEachTimeAndSendNothingForAnUnknownName) {
  server.on(
      "GET", "/v1/orgs/o1/tags",
      Reply::json(200, R"({"tags":[)" + tag_json("t1", "Job post") + "," + tag_json("t2", "Funding") + "]}"));
  // The slash in the id a/1 must be escaped as %2F, or it would split into two path segments and
  // miss this route.
  server.on("PUT", "/v1/orgs/o1/activities/a%2F1/tags", Reply::json(200, acted_json("a/1")));
  EXPECT_EQ(Json::parse(ask("set_activity_tags",
                            R"({"activityId":"a/1","tags":[" job POST ","Funding"]})"))["activity"]["id"],
            "a/1");
  // The names went in as text and come out as ids, in the order asked.
  EXPECT_EQ(last_body(), R"({"tagIds":["t1","t2"]})");
  EXPECT_TRUE(
      Json::parse(ask("set_activity_tags", R"({"activityId":"a/1","tags":[]})")).contains("activity"));
  EXPECT_EQ(last_body(), R"({"tagIds":[]})");
  // The window hears of a change once per successful save, so two saves give two equal events.
  EXPECT_EQ(window(), std::vector<std::string>(2, R"(monitor-changed ["activities"])"));

  // Two saves so far. The count must stay there through the refusals below.
  const auto puts = server.count("PUT", "/v1/orgs/o1/activities/a%2F1/tags");
  EXPECT_EQ(ask("set_activity_tags", R"({"activityId":"a/1","tags":["Launch","Funding","hiring"]})"),
            R"(error: no tag named "Launch", "hiring"; the tags are "Job post", "Funding")");
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/activities/a%2F1/tags"), puts);
  // Three calls, three reads of the list, the one with an empty list included: nothing is kept
  // from one call to the next.
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/tags"), 3u);

  // Replaces the list for a single read, so the server's usual answer stays in place afterwards.
  server.once("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  EXPECT_EQ(ask("set_activity_tags", R"({"activityId":"a/1","tags":["x"]})"),
            R"(error: no tag named "x"; the user has defined no tags)");
  // Even [] needs the list to be read first: when that read fails, its error is the answer and the
  // tags stay as they are.
  server.once("GET", "/v1/orgs/o1/tags", Reply::refusal(403, "Down."));
  EXPECT_EQ(ask("set_activity_tags", R"({"activityId":"a/1","tags":[]})"), "error: Down.");
  EXPECT_EQ(server.count("PUT", "/v1/orgs/o1/activities/a%2F1/tags"), puts);
  // Still the two events from the saves; a refused call must not make the window reload.
  EXPECT_EQ(window().size(), 2u);
}

TEST_F(TagTools, ImportanceOfOneActivityAndWhatEachLevelMeans) {
  server.on("PUT", "/v1/orgs/o1/activities/a%2F1/importance", Reply::json(200, acted_json("a/1")));
  EXPECT_TRUE(Json::parse(ask("set_activity_importance", R"({"activityId":"a/1","importance":"high"})"))
                  .contains("activity"));
  EXPECT_EQ(last_body(), R"({"importance":"high"})");
  const auto before = count_sent();
  // rfind with position 0 tests for a prefix, so the check pins the error code and not the
  // wording. Levels are case-sensitive, unlike tag names.
  EXPECT_EQ(
      ask("set_activity_importance", R"({"activityId":"a/1","importance":"High"})").rfind("rpc -32602 ", 0),
      0u);
  EXPECT_EQ(count_sent(), before);

  // The body always holds the three keys: null when left out, texts as written.
  server.on("PUT", "/v1/orgs/o1/settings", Reply::json(200, testing::org_settings_json));
  // Left out and null both become null, while an empty text stays an empty text and spaces are
  // kept. The first row shows that even {} sends a complete body.
  const std::pair<const char*, const char*> levels[] = {
      {"{}", R"({"importance":{"high":null,"medium":null,"low":null}})"},
      {R"({"high":""})", R"({"importance":{"high":"","medium":null,"low":null}})"},
      {R"({"low":" Job posts. ","medium":null})",
       R"({"importance":{"high":null,"medium":null,"low":" Job posts. "}})"},
      {R"({"high":"a","medium":"b","low":"c"})", R"({"importance":{"high":"a","medium":"b","low":"c"}})"},
  };
  for (const auto& [args, body] : levels) {
    EXPECT_EQ(ask("set_importance_levels", args), R"({"message":"Saved."})") << args;
    EXPECT_EQ(last_body(), body) << args;
  }
  // A tool without arguments ignores stray keys, where the closed records refuse them.
  server.on("GET", "/v1/orgs/o1/settings", Reply::json(200, testing::org_settings_json));
  EXPECT_EQ(ask("get_importance_levels", R"({"ignored":true})"),
            R"({"high":"Launches","medium":null,"low":null})");
}

}  // namespace
}  // namespace plovern_lib::mcp

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;

// Written by hand from the records' documentation.
TEST(TagToolSchemas, TagsTagAndChanged) {
  const std::string dialect = json::schema_dialect;
  const auto& set = full_tool_set();
  const std::string tag = R"({
    "type": "object",
    "properties": {
      "id": { "type": "string" },
      "name": { "description": "\"Job post\"; unique whatever its case.", "type": "string" },
      "description": { "description": "What it means, which Claude follows to decide whether an activity gets it.",
                       "type": "string" },
      "priority": { "description": "Its place among the tags the user ranked by interest, 0 the highest; `None` when not\nranked. Runs check first the leads whose posts carry the highest-ranked tag\n(src/priority).",
                    "type": ["integer", "null"], "format": "uint32", "minimum": 0 },
      "createdAt": { "type": "integer", "format": "int64" }
    },
    "required": ["id", "name", "description", "createdAt"]
  })";
  // Here the tag sits under $defs and the list points to it, as it is nested in the answer.
  EXPECT_TRUE(json::cases::same_schema(*set.find("list_tags")->output_schema(), R"({
    "$schema": ")" + dialect + R"(", "type": "object",
    "properties": { "tags": { "type": "array", "items": { "$ref": "#/$defs/Tag" } } },
    "required": ["tags"], "$defs": { "Tag": )" + tag + R"( } })"));
  // add_tag answers with the tag itself, so the same text becomes the root, with the dialect added
  // and $defs empty.
  Json root = Json::parse(tag);
  root["$schema"] = dialect;
  root["$defs"] = Json::object();
  EXPECT_TRUE(json::cases::same_schema(*set.find("add_tag")->output_schema(), root.dump()));
  // Tools that answer with the same record must publish the same schema, so one hand-written text
  // covers both.
  EXPECT_EQ(set.find("add_tag")->output_schema(), set.find("update_tag")->output_schema());
  EXPECT_EQ(set.find("list_tags")->output_schema(), set.find("set_priority_tags")->output_schema());
  // Changed holds a single boolean and refers to no other record, hence the empty $defs.
  EXPECT_TRUE(json::cases::same_schema(*set.find("remove_tag")->output_schema(), R"({
    "$schema": ")" + dialect + R"(", "type": "object",
    "properties": { "changed": { "description": "False when nothing matched: the proposal was not in a state that allows it, or the id\nis unknown.", "type": "boolean" } },
    "required": ["changed"], "$defs": {} })"));
  for (const char* name : {"retry_proposal", "remove_lead_note"})
    EXPECT_EQ(set.find(name)->output_schema(), set.find("remove_tag")->output_schema()) << name;
  const Json importance = *set.find("set_activity_importance")->input_schema();
  // The enum is referred to by its qualified C++ name, so renaming the type or its namespace
  // changes the published schema.
  EXPECT_EQ(importance["properties"]["importance"]["$ref"], "#/$defs/plovern_core::activities::Importance");
  EXPECT_EQ(importance["$defs"]["plovern_core::activities::Importance"],
            Json::parse(R"({"type":"string","enum":["high","medium","low"]})"));
  // The two importance tools differ on purpose: the reader shares the empty schema, which does not
  // forbid extra keys, while the writer's schema does.
  EXPECT_EQ(set.find("get_importance_levels")->input_schema(), empty_input_schema());
  EXPECT_EQ((*set.find("set_importance_levels")->input_schema())["additionalProperties"], false);
}

}  // namespace
}  // namespace plovern_lib::mcp

/*
 * Runs the lead note tools against a scripted server and checks both ends: the request each call
 * sends and the answer it gives back. Refused arguments must send nothing, and the window must
 * hear of changes. The last test needs no server and compares the tools' schemas.
 */
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;

// Adding and updating are expected to answer with exactly this text, so its key order and spacing
// matter.
constexpr const char* note = R"({"id":"n1","leadId":"l/1","text":"x","createdAt":7})";

class NoteTools : public testing::ToolTest {};

TEST_F(NoteTools, TextsGoUntouched) {
  // Ids are escaped as one path segment: "l/1" becomes l%2F1, or its slash would split the path,
  // and the dot of "n.1" becomes %2E.
  server.on("POST", "/v1/orgs/o1/leads/l%2F1/notes", Reply::json(201, note));
  server.on("PUT", "/v1/orgs/o1/notes/n%2E1", Reply::json(200, note));
  // Each of these would come back changed, or be refused, if a tool trimmed, shortened or required
  // a non-empty text.
  const std::string texts[] = {"", "  Keep it short.  ", "\n",
                               "Reply in Egyptian Arabic \u0639\u0631\u0628\u064a", std::string(5000, 'w')};
  for (const auto& text : texts) {
    const Json added = {{"leadId", "l/1"}, {"text", text}};
    EXPECT_EQ(ask("add_lead_note", added.dump()), note);
    // The id travels in the path, so the body holds the text alone. Comparing parsed JSON leaves
    // the escaping of the Arabic letters free.
    EXPECT_EQ(Json::parse(last_body()), Json({{"text", text}}));
    const Json changed = {{"noteId", "n.1"}, {"text", text}};
    EXPECT_EQ(ask("update_lead_note", changed.dump()), note);
    EXPECT_EQ(Json::parse(last_body()), Json({{"text", text}}));
  }
  const std::string refused = "rpc -32602 failed to deserialize parameters: ";
  // Taken after the accepted calls, so an equal count at the end proves that none of the refused
  // ones reached the server.
  const auto before = count_sent();
  EXPECT_EQ(ask("add_lead_note", R"({"leadId":"l/1"})"), refused + "missing field `text`");
  EXPECT_EQ(ask("add_lead_note", R"({"leadId":"l/1","note":"x"})"),
            refused + "unknown field `note`, expected `leadId` or `text`");
  EXPECT_EQ(ask("remove_lead_note", R"({"noteId":"n1","leadId":"l1"})"),
            refused + "unknown field `leadId`, expected `noteId`");
  EXPECT_EQ(count_sent(), before);
}

TEST_F(NoteTools, ListingAndRemoving) {
  server.once("GET", "/v1/orgs/o1/leads/l1/notes", Reply::json(200, R"({"notes":[]})"));
  EXPECT_EQ(ask("get_lead_notes", R"({"leadId":"l1"})"), R"({"notes":[]})");
  server.once("GET", "/v1/orgs/o1/leads/l1/notes",
              Reply::json(200, std::string(R"({"notes":[)") + note + "]}"));
  EXPECT_EQ(ask("get_lead_notes", R"({"leadId":"l1"})"), std::string(R"({"notes":[)") + note + "]}");
  // The first removal uses up the 204; the second falls through to the standing 404.
  server.once("DELETE", "/v1/orgs/o1/notes/n1", Reply::json(204, ""));
  server.on("DELETE", "/v1/orgs/o1/notes/n1", Reply::refusal(404, "No such note."));
  EXPECT_EQ(ask("remove_lead_note", R"({"noteId":"n1"})"), R"({"changed":true})");
  // A note already gone is no error for a removal, just no change, while the update below reports
  // the same 404 as an error.
  EXPECT_EQ(ask("remove_lead_note", R"({"noteId":"n1"})"), R"({"changed":false})");
  server.on("PUT", "/v1/orgs/o1/notes/n2", Reply::refusal(404, "No such note."));
  EXPECT_EQ(ask("update_lead_note", R"({"noteId":"n2","text":"t"})"), "error: No such note.");
  // Five calls succeeded or failed above, yet exactly two events are expected.
  EXPECT_EQ(window(), std::vector<std::string>(2, R"(monitor-changed ["leads"])"));
}

TEST(NoteToolSchemas, NoteAtTheRootNotesWithOneDefinition) {
  // A std::string, so that the raw literals below can be joined to it with +.
  const std::string dialect = json::schema_dialect;
  const auto& set = full_tool_set();
  EXPECT_TRUE(json::cases::same_schema(*set.find("get_lead_notes")->output_schema(), R"({
    "$schema": ")" + dialect + R"(", "type": "object",
    "properties": { "notes": { "type": "array", "items": { "$ref": "#/$defs/Note" } } },
    "required": ["notes"],
    "$defs": { "Note": { "type": "object", "properties": { "id": { "type": "string" },
      "leadId": { "type": "string" }, "text": { "type": "string" },
      "createdAt": { "type": "integer", "format": "int64" } },
      "required": ["id", "leadId", "text", "createdAt"] } }
  })"));
  EXPECT_EQ(set.find("add_lead_note")->output_schema(), set.find("update_lead_note")->output_schema());
  // These tools answer with the note itself, so its required keys stand at the root, not behind a
  // $ref as in the list.
  EXPECT_EQ((*set.find("add_lead_note")->output_schema())["required"],
            Json::parse(R"(["id","leadId","text","createdAt"])"));
  EXPECT_TRUE(json::cases::same_schema(*set.find("get_lead_notes")->input_schema(), R"({
    "$schema": ")" + dialect + R"(", "type": "object",
    "properties": { "leadId": { "description": "The lead's id, from list_leads.", "type": "string" } },
    "required": ["leadId"], "additionalProperties": false, "$defs": {}
  })"));
}

}  // namespace
}  // namespace plovern_lib::mcp

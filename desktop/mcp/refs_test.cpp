// The refs through both dispatchers, the window's commands and the agents'
// tools, against the stand-in cloud: the request each sends, what each
// answers (a ref always whole, 24 keys), what the window is told, the
// arguments each refuses before sending, and the schemas the tools share.
#include <gtest/gtest.h>

#include "desktop/mcp/tools.h"
#include "desktop/mcp/two_sides_test_support.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// Each path expected below is this prefix plus the ref's own part, so a request for any other org
// fails its row.
const std::string refs_tool_org = "/v1/orgs/o1";
// Expected only in the rows where a write succeeds. Reads, and writes the server answers with 404,
// expect the window to be told nothing, since no ref has changed.
const std::string refs_tool_told = R"(monitor-changed ["refs"])";

// A link ref as the server answers it (a key it does not name passed over),
// and as both sides write it back.
const std::string served_link_ref =
    R"({"id":"r1","kind":"link","url":"https://acme.com/careers","text":"Jobs","title":"Careers","site":"Acme",)"
    R"("pageLength":12400,"author":{},"media":[],"counts":{},"tags":[{"id":"t1","name":"Hiring","createdAt":3}],)"
    R"("savedBy":"u1","createdAt":1,"updatedAt":2,"score":9})";
// What the server leaves out, such as note and urn, is written as null, and its empty author and
// counts gain each of their keys as null. The score it sent is dropped. A key added to a ref must
// be added here too, whether or not the server sends it.
const std::string shown_link_ref =
    R"({"id":"r1","kind":"link","urn":null,"url":"https://acme.com/careers","assetId":null,"file":null,)"
    R"("source":null,"author":{"name":null,"url":null,"pictureUrl":null,"headline":null},"context":null,)"
    R"("text":"Jobs","media":[],"counts":{"reactions":null,"comments":null,"reposts":null},"posted":null,)"
    R"("title":"Careers","site":"Acme","imageUrl":null,"pageLength":12400,"pageUrl":null,"activityId":null,)"
    R"("note":null,"tags":[{"id":"t1","name":"Hiring","createdAt":3}],"savedBy":"u1","createdAt":1,"updatedAt":2})";

using RefCallRow = TwoSidedRow;
using RefCalls = TwoSidedTest;

// Each row pairs a window command with the agents' tool for the same operation and gives one
// request for both, so a change that reaches only one side breaks the row. Rows whose first three
// values are empty concern the tool alone, either because the window has no such argument, as with
// limit, or because only the tool's form of the call is under test.
TEST_F(RefCalls, EachSendsItsRequestAndAnswersItsRecord) {
  const std::string o = refs_tool_org;
  // The cursor holds a space to show that an answer gives it back as it came. Escaping belongs to
  // the request alone, where the cursor r&2 is sent as from=r%262.
  const std::string page = R"({"refs":[)" + served_link_ref + R"(],"next":"r 0"})";
  const std::string shown_page = R"({"refs":[)" + shown_link_ref + R"(],"next":"r 0"})";
  // A server page that has no next and one whose next is null both come out as this.
  const std::string empty = R"({"refs":[],"next":null})";
  // A 404 is worded by the operation that met it: get_ref and tag_ref give this sentence,
  // update_ref and read_ref the two that follow, and remove_ref answers false instead of an error.
  const std::string no_ref = "error: there is no such ref: list_refs gives the org's";
  const std::string no_file_ref =
      "error: there is no such file ref: only a file's title, url and source change; list_refs gives the org's";
  // A missing page and a missing ref are both a 404 here, so the sentence speaks of the page and
  // sends the reader to get_ref for the rest.
  const std::string nothing_kept =
      "error: that ref has no page kept: only a link's is, when it could be read; get_ref gives the rest";
  // The server's own wording is different from the sentences above on purpose: a row that served
  // this body and let it through to the answer would fail.
  const std::string gone = R"({"error":"no such ref"})";
  // A row reads in this order: the window's command, arguments and answer; the tool's name,
  // arguments and answer; the method, path and body sent; the server's reply; what the window is
  // told; and the status where it matters. The limit is held between 1 and 100: 0 is sent as 1,
  // 500 as 100, and null or nothing as 50. A filter or record may also come as a list in field
  // order, so ["linkedin-post", null, "urn:li:share:1"] sets kind, leaves tag out and sets urn.
  const std::vector<RefCallRow> rows = {
      {"refs", {{"filter", Json::object()}}, shown_page, "list_refs", "{}", shown_page, "GET", o + "/refs?limit=50",
       "", page, {}},
      {"refs", {{"filter", {{"kind", "file"}, {"tag", "t/1"}, {"urn", nullptr}, {"search", "a b"}}}, {"from", "r&2"}},
       empty, "list_refs", R"({"kind":"file","tag":"t/1","urn":null,"search":"a b","cursor":"r&2"})", empty, "GET",
       o + "/refs?kind=file&tag=t%2F1&search=a%20b&from=r%262&limit=50", "", R"({"refs":[]})", {}},
      {"refs", {{"filter", Json::array({"linkedin-post", nullptr, "urn:li:share:1"})}, {"from", nullptr}}, empty,
       "list_refs", R"({"kind":"linkedin-post","urn":"urn:li:share:1","limit":null})", empty, "GET",
       o + "/refs?kind=linkedin-post&urn=urn%3Ali%3Ashare%3A1&limit=50", "", R"({"refs":[],"next":null})", {}},
      {"", {}, "", "list_refs", R"({"limit":0})", empty, "GET", o + "/refs?limit=1", "", R"({"refs":[]})", {}},
      {"", {}, "", "list_refs", R"({"limit":500})", empty, "GET", o + "/refs?limit=100", "", R"({"refs":[]})", {}},
      {"", {}, "", "get_ref", R"({"refId":"r/1"})", shown_link_ref, "GET", o + "/refs/r%2F1", "", served_link_ref, {}},
      {"", {}, "", "get_ref", R"({"refId":"gone"})", no_ref, "GET", o + "/refs/gone", "", gone, {}, 404},
      {"read_ref", {{"id", "r1"}, {"from", 3}}, R"({"text":"page","from":3,"total":7,"next":null})", "read_ref",
       R"({"refId":"r1","from":3})", R"({"text":"page","from":3,"total":7,"next":null})", "GET", o + "/refs/r1/page",
       "", R"({"text":"a\u00e9\ud83d\ude00page"})", {}},
      {"", {}, "", "read_ref", R"({"refId":"r1"})", R"({"text":"page","from":0,"total":4,"next":null})", "GET",
       o + "/refs/r1/page", "", R"(["page"])", {}},
      {"read_ref", {{"id", "r1"}, {"from", 0}}, nothing_kept, "read_ref", R"({"refId":"r1","from":null})",
       nothing_kept, "GET", o + "/refs/r1/page", "", gone, {}, 404},
      {"tag_ref", {{"id", "r1"}, {"tagIds", {"t2", "t2"}}}, shown_link_ref, "tag_ref",
       R"({"refId":"r1","tagIds":["t2","t2"]})", shown_link_ref, "PUT", o + "/refs/r1/tags", R"({"tagIds":["t2","t2"]})",
       served_link_ref, {refs_tool_told}},
      {"tag_ref", {{"id", "r1"}, {"tagIds", Json::array()}}, no_ref, "tag_ref", R"({"refId":"r1","tagIds":[]})", no_ref,
       "PUT", o + "/refs/r1/tags", R"({"tagIds":[]})", gone, {}, 404},
      {"set_ref_note", {{"id", "r1"}, {"note", "  why\n"}}, shown_link_ref, "set_ref_note",
       R"({"refId":"r1","note":"  why\n"})", shown_link_ref, "PUT", o + "/refs/r1/note", R"({"note":"why"})",
       served_link_ref, {refs_tool_told}},
      {"set_ref_note", {{"id", "r1"}}, shown_link_ref, "set_ref_note", R"({"refId":"r1"})", shown_link_ref, "PUT",
       o + "/refs/r1/note", R"({"note":null})", served_link_ref, {refs_tool_told}},
      {"set_ref_note", {{"id", "r1"}, {"note", nullptr}}, shown_link_ref, "set_ref_note",
       R"({"refId":"r1","note":"   "})", shown_link_ref, "PUT", o + "/refs/r1/note", R"({"note":null})",
       served_link_ref, {refs_tool_told}},
      {"update_ref", {{"id", "r1"}, {"change", {{"title", "Deck"}}}}, shown_link_ref, "update_ref",
       R"({"refId":"r1","title":"Deck"})", shown_link_ref, "PUT", o + "/refs/r1",
       R"({"title":"Deck","url":null,"source":null})", served_link_ref, {refs_tool_told}},
      {"update_ref", {{"id", "r1"}, {"change", {{"title", ""}, {"url", nullptr}, {"source", " s "}}}}, shown_link_ref,
       "update_ref", R"({"refId":"r1","title":"","url":null,"source":" s "})", shown_link_ref, "PUT", o + "/refs/r1",
       R"({"title":"","url":null,"source":" s "})", served_link_ref, {refs_tool_told}},
      {"update_ref", {{"id", "r1"}, {"change", Json::object()}}, no_file_ref, "update_ref", R"({"refId":"r1"})",
       no_file_ref, "PUT", o + "/refs/r1", R"({"title":null,"url":null,"source":null})", gone, {}, 404},
      {"remove_ref", {{"id", "r 1"}}, "true", "remove_ref", R"({"refId":"r 1"})", R"({"removed":true})", "DELETE",
       o + "/refs/r%201", "", "", {refs_tool_told}, 204},
      {"remove_ref", {{"id", "r1"}}, "false", "remove_ref", R"({"refId":"r1"})", R"({"removed":false})", "DELETE",
       o + "/refs/r1", "", gone, {}, 404},
      {"add_refs", {{"refs", {{"texts", {{{"text", "t"}}}}}}}, "[" + shown_link_ref + "]", "add_refs",
       R"({"texts":[["t"]]})", R"({"refs":[)" + shown_link_ref + "]}", "POST", o + "/refs/add",
       R"({"activities":[],"links":[],"texts":[{"text":"t","url":null,"note":null}],"files":[],"tagIds":[]})",
       R"({"refs":[)" + served_link_ref + "]}", {refs_tool_told}},
  };
  // Offsets into a page count whole characters. The page served as a, é, an emoji and "page" has
  // total 7, and from 3 starts at "page"; counting UTF-8 bytes would give 11 and UTF-16 units 8. A
  // note is trimmed before it is sent, "  why\n" as "why" and blanks as null, while update_ref
  // sends " s " and "" untouched. Repeated tag ids are also passed on as given.
  check(rows);
}

// The window's arguments are read in full before any request is made, so a fault deep inside one
// post stops the whole call. The wording is compared exactly, which means that renaming a field or
// reordering the fields of a record changes these messages.
TEST_F(RefCalls, ArgumentsRefusedBeforeAnythingIsSent) {
  // The key named is the command's top-level argument even when the fault lies deeper: a bad kind
  // in a media entry is still reported under refs, and only the reason tells which value was
  // wrong.
  const auto refused = [](const char* command, const char* key, const std::string& reason) {
    return std::string("error: invalid args `") + key + "` for command `" + command + "`: " + reason;
  };
  // Covers a top-level argument that is absent. A field absent inside an argument has the other
  // wording, "missing field", as the rows for precision and kind show.
  const auto missing = [&](const char* command, const char* key) {
    return refused(command, key, std::string("command ") + command + " missing required key " + key);
  };
  // Gives six of a post's 9 fields, and the others may be left out. Nothing in it is refused by
  // itself, so the error in a row built from it comes from the one key that row changes.
  const Json post = {{"urn", "urn:li:share:1"}, {"url", "u"}, {"author", Json::object()}, {"media", Json::array()},
                     {"counts", Json::object()}, {"pageUrl", "p"}};
  // Works on a copy, so rows don't affect one another, and either replaces a key, as with counts,
  // or adds one, as with posted. The result is the whole refs argument with a single post in it.
  const auto with = [&](const char* key, Json value) {
    Json p = post;
    p[key] = std::move(value);
    return Json{{"posts", {{{"post", p}}}}};
  };
  // The reason depends on how a value is wrong: -1 is an integer out of range and so an invalid
  // value, while 1.5 is an invalid type. Null is refused for posts, counts and pageUrl although
  // leaving posts out is allowed. For a record given as a list, both a surplus and a shortage are
  // errors: three values are too many for a post to add and too few for the post itself, which
  // needs 9.
  const std::pair<std::pair<const char*, Json>, std::string> rows[] = {
      {{"remove_ref", Json::object()}, missing("remove_ref", "id")},
      {{"tag_ref", {{"id", "r1"}}}, missing("tag_ref", "tagIds")},
      {{"tag_ref", {{"id", "r1"}, {"tagIds", {1}}}}, refused("tag_ref", "tagIds", "invalid type: integer `1`, expected a string")},
      {{"read_ref", {{"id", "r1"}}}, missing("read_ref", "from")},
      {{"read_ref", {{"id", "r1"}, {"from", -1}}}, refused("read_ref", "from", "invalid value: integer `-1`, expected u64")},
      {{"read_ref", {{"id", "r1"}, {"from", 1.5}}},
       refused("read_ref", "from", "invalid type: floating point `1.5`, expected u64")},
      {{"update_ref", {{"id", "r1"}, {"change", "x"}}},
       refused("update_ref", "change", "invalid type: string \"x\", expected struct RefChange")},
      {{"update_ref", {{"id", "r1"}, {"change", {{"tags", 1}}}}},
       refused("update_ref", "change", "unknown field `tags`, expected one of `title`, `url`, `source`")},
      {{"refs", Json::object()}, missing("refs", "filter")},
      {{"refs", {{"filter", {{"kind", "post"}}}}},
       refused("refs", "filter", "unknown variant `post`, expected one of `linkedin-post`, `link`, `text`, `file`")},
      {{"refs", {{"filter", 5}}}, refused("refs", "filter", "invalid type: integer `5`, expected struct RefFilter")},
      {{"add_refs", Json::object()}, missing("add_refs", "refs")},
      {{"add_refs", {{"refs", {{"posts", nullptr}}}}},
       refused("add_refs", "refs", "invalid type: null, expected a sequence")},
      {{"add_refs", {{"refs", {{"tags", Json::array()}}}}},
       refused("add_refs", "refs",
               "unknown field `tags`, expected one of `posts`, `activities`, `links`, `texts`, `files`, `tagIds`")},
      {{"add_refs", {{"refs", "x"}}}, refused("add_refs", "refs", "invalid type: string \"x\", expected struct RefsToAdd")},
      {{"add_refs", {{"refs", {{"posts", {5}}}}}},
       refused("add_refs", "refs", "invalid type: integer `5`, expected struct PostToAdd")},
      {{"add_refs", {{"refs", {{"posts", {{{"post", 5}}}}}}}},
       refused("add_refs", "refs", "invalid type: integer `5`, expected struct Post")},
      {{"add_refs", {{"refs", {{"posts", {{post, nullptr, 1}}}}}}},
       refused("add_refs", "refs", "invalid length 3, expected fewer elements in array")},
      {{"add_refs", {{"refs", {{"posts", {{{"post", {"urn:li:share:1", "u", Json::object()}}}}}}}}},
       refused("add_refs", "refs", "invalid length 3, expected struct Post with 9 elements")},
      {{"add_refs", {{"refs", with("counts", nullptr)}}},
       refused("add_refs", "refs", "invalid type: null, expected struct Counts")},
      {{"add_refs", {{"refs", with("counts", {{"reactions", 1.5}})}}},
       refused("add_refs", "refs", "invalid type: floating point `1.5`, expected i64")},
      {{"add_refs", {{"refs", with("author", Json::array({"a"}))}}},
       refused("add_refs", "refs", "invalid length 1, expected struct Author with 4 elements")},
      {{"add_refs", {{"refs", with("posted", {{"at", 1}})}}}, refused("add_refs", "refs", "missing field `precision`")},
      {{"add_refs", {{"refs", with("media", {{{"kind", "gif"}}})}}},
       refused("add_refs", "refs", "unknown variant `gif`, expected one of `image`, `video`, `document`")},
      {{"add_refs", {{"refs", with("media", {{{"url", "u"}}})}}}, refused("add_refs", "refs", "missing field `kind`")},
      {{"add_refs", {{"refs", with("media", {{{"kind", "image"}}})}}}, refused("add_refs", "refs", "missing field `url`")},
      {{"add_refs", {{"refs", with("media", {nullptr})}}},
       refused("add_refs", "refs", "invalid type: null, expected internally tagged enum Media")},
      {{"add_refs", {{"refs", with("pageUrl", nullptr)}}},
       refused("add_refs", "refs", "invalid type: null, expected a string")},
      {{"add_refs", {{"refs", {{"activities", {{{"note", "n"}}}}}}}}, refused("add_refs", "refs", "missing field `id`")},
      {{"add_refs", {{"refs", {{"links", {{{"url", "u"}, {"title", "t"}}}}}}}},
       refused("add_refs", "refs", "unknown field `title`, expected `url` or `note`")},
      {{"add_refs", {{"refs", {{"texts", {"t"}}}}}},
       refused("add_refs", "refs", "invalid type: string \"t\", expected struct NewText")},
      {{"add_refs", {{"refs", {{"files", {{{"id", "a"}}}}}}}},
       refused("add_refs", "refs",
               "unknown field `id`, expected one of `assetId`, `imageId`, `title`, `url`, `source`, `note`")},
  };
  for (const auto& [call, expected] : rows) {
    // The rows share one expectation, so without the call in the trace a failure would not tell
    // which arguments caused it.
    SCOPED_TRACE(call.first + std::string(" ") + call.second.dump());
    EXPECT_EQ(run(call.first, call.second), expected);
  }
  // Read, but refused by the operation itself.
  EXPECT_EQ(run("add_refs", {{"refs", Json::object()}}),
            "error: give the posts, activities, links, texts or files to save");
  // The two ids exclude each other. Each is a known field of the right type, so reading the
  // arguments can't catch this and the operation has to.
  EXPECT_EQ(run("add_refs", {{"refs", {{"files", {{{"assetId", "a"}, {"imageId", "i"}}}}}}}),
            "error: give each file one id: its assetId in the library, or the imageId of an image sent in the chat");
  // The name alone is not enough for this command, because the file's bytes travel as the body of
  // the call and not among its arguments.
  EXPECT_EQ(run("add_file_ref", {{"name", "a.png"}}), "error: send the file's bytes as the call's body");
  // Checked once at the end, so it covers the table as well as the three calls after it.
  EXPECT_EQ(count_sent(), 0u);
  EXPECT_TRUE(window().empty());
}

// The same faults as on the window's side, but an agent's call fails as a JSON-RPC error with code
// -32602 and the reason alone, naming neither command nor key.
TEST_F(RefCalls, ToolArgumentsRefusedAsProtocolErrors) {
  // Number types can differ from the window's: from is read here as usize and there as u64. The
  // limit is a u32, so 4294967296, one more than its largest value, is refused as out of range,
  // whereas 500 would be read and then lowered to 100.
  const std::pair<std::pair<const char*, const char*>, std::string> rows[] = {
      {{"get_ref", "{}"}, "missing field `refId`"},
      {{"remove_ref", "{}"}, "missing field `refId`"},
      {{"remove_ref", R"({"refId":"r1","id":"r1"})"}, "unknown field `id`, expected `refId`"},
      {{"get_ref", R"({"refId":5})"}, "invalid type: integer `5`, expected a string"},
      {{"list_refs", R"({"kind":"post"})"}, "unknown variant `post`, expected one of `linkedin-post`, `link`, `text`, `file`"},
      {{"list_refs", R"({"tags":["t"]})"},
       "unknown field `tags`, expected one of `kind`, `tag`, `urn`, `search`, `cursor`, `limit`"},
      {{"list_refs", R"({"limit":-1})"}, "invalid value: integer `-1`, expected u32"},
      {{"list_refs", R"({"limit":4294967296})"}, "invalid value: integer `4294967296`, expected u32"},
      {{"read_ref", R"({"refId":"r1","from":0.5})"}, "invalid type: floating point `0.5`, expected usize"},
      {{"tag_ref", R"({"refId":"r1"})"}, "missing field `tagIds`"},
      {{"update_ref", R"({"refId":"r1","note":"n"})"},
       "unknown field `note`, expected one of `refId`, `title`, `url`, `source`"},
      {{"add_refs", R"({"post":[]})"},
       "unknown field `post`, expected one of `posts`, `activities`, `links`, `texts`, `files`, `tagIds`"},
      {{"add_refs", R"({"texts":[{"text":"t","source":"s"}]})"},
       "unknown field `source`, expected one of `text`, `url`, `note`"},
  };
  for (const auto& [call, reason] : rows)
    EXPECT_EQ(ask(call.first, call.second), "rpc -32602 failed to deserialize parameters: " + reason) << call.second;
  // These arguments can be read, so the refusal is the tool's ordinary error answer and not a
  // protocol error, in the same words the window gets. Tags alone don't count as something to
  // save.
  EXPECT_EQ(ask("add_refs"), "error: give the posts, activities, links, texts or files to save");
  EXPECT_EQ(ask("add_refs", R"({"tagIds":["t1"]})"), "error: give the posts, activities, links, texts or files to save");
  EXPECT_EQ(count_sent(), 0u);
}

// Tools that take or return the same thing should present the same schema, so that a change to a
// ref's record shows in all of them at once.
TEST_F(RefCalls, TheEightShareTheirSchemas) {
  const auto& tools = mcp::extension_tool_set();
  const auto* get = tools.find("get_ref");
  const auto* remove = tools.find("remove_ref");
  // An ASSERT, because the lines below go through both pointers and a missing tool would otherwise
  // crash the test.
  ASSERT_TRUE(get && remove);
  // Compares what input_schema() returns, before it is dereferenced. Both tools take a refId and
  // nothing else.
  EXPECT_EQ(get->input_schema(), remove->input_schema());
  for (const char* name : {"update_ref", "set_ref_note", "tag_ref"}) {
    const auto* tool = tools.find(name);
    ASSERT_TRUE(tool) << name;
    EXPECT_EQ(tool->output_schema(), get->output_schema()) << name;
  }
  const Json input = *get->input_schema();
  // Compared as text, so the description and the order of its keys count as well as the values.
  EXPECT_EQ(input["properties"].dump(), R"({"refId":{"description":"The ref's id, from list_refs.","type":"string"}})");
  EXPECT_EQ(input["required"], Json::array({"refId"}));
  // This is the schema's side of the refusal tested above, where remove_ref given an extra id
  // answers with an unknown field.
  EXPECT_EQ(input["additionalProperties"], false);
}

}  // namespace
}  // namespace plovern_lib::testing

/*
 * Pins the JSON form of the issue and project records from the outside. Generated schemas are
 * compared with constants written out below, and small documents are read and written to fix which
 * keys may be missing, where null is accepted and how errors are worded. The tests share nothing
 * but those constants, so they can run in any order. Expected messages are mostly compared whole,
 * so a new field or enumeration value in a record's description usually needs the matching text
 * changed here too.
 */
#include <gtest/gtest.h>

#include "issues/comment.h"
#include "issues/issue.h"
#include "issues/label.h"
#include "issues/project.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_core::issues {
namespace {

using json::Json;
using json::cases::run_all;

// Written by hand from the records' documentation.
constexpr const char* kIssueSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "number": { "description": "Its number in the org, from 1, shown as `#42`; never another issue's, even once removed.", "type": "integer", "format": "int64" },
    "title": { "description": "One line, 1 to 255 characters.", "type": "string" },
    "description": { "description": "Markdown, 1 to 20,000 characters; none when it has none.", "type": ["string", "null"] },
    "status": { "$ref": "#/$defs/plovern_core::issues::status::Status" },
    "priority": { "$ref": "#/$defs/plovern_core::issues::priority::Priority" },
    "assigneeId": { "description": "The member who has it; none while no one does.", "type": ["string", "null"] },
    "dueOn": { "description": "When it is due, as a day: \"2026-11-02\".", "type": ["string", "null"] },
    "labels": { "description": "Its labels, by name.", "type": "array", "items": { "$ref": "#/$defs/IssueLabel" } },
    "parent": { "description": "The issue it is a step of; none for a top-level one.", "anyOf": [{ "$ref": "#/$defs/Brief" }, { "type": "null" }] },
    "project": { "description": "The project it belongs to; none when it belongs to none.", "anyOf": [{ "$ref": "#/$defs/ProjectBrief" }, { "type": "null" }] },
    "ideas": { "description": "The ideas it carries out, oldest linked first.", "type": "array", "items": { "$ref": "#/$defs/IdeaLink" } },
    "subIssues": { "description": "How far its own sub-issues are.", "$ref": "#/$defs/Progress" },
    "createdBy": { "description": "The member who made it.", "type": "string" },
    "startedAt": { "description": "When it was first in progress or in review (status, `stamped`).", "type": ["integer", "null"], "format": "int64" },
    "completedAt": { "description": "When it closed; none while it is open.", "type": ["integer", "null"], "format": "int64" },
    "createdAt": { "type": "integer", "format": "int64" },
    "updatedAt": { "type": "integer", "format": "int64" }
  },
  "required": ["id", "number", "title", "status", "priority", "labels", "ideas", "subIssues", "createdBy",
               "createdAt", "updatedAt"],
  "$defs": {
    "plovern_core::issues::status::Status": {
      "type": "string", "enum": ["backlog", "todo", "in-progress", "in-review", "done", "canceled"]
    },
    "plovern_core::issues::priority::Priority": { "type": "string", "enum": ["none", "urgent", "high", "medium", "low"] },
    "IssueLabel": {
      "description": "One of the org's issue labels. In JSON:\n`{ \"id\": \"…\", \"name\": \"Bug\", \"createdAt\": 1792000000000 }`.",
      "type": "object",
      "properties": {
        "id": { "type": "string" },
        "name": { "description": "Unique in its org whatever its case, 1 to 40 characters.", "type": "string" },
        "createdAt": { "type": "integer", "format": "int64" }
      },
      "required": ["id", "name", "createdAt"]
    },
    "Brief": {
      "description": "An issue named in another's answer, its parent: enough to show and open it. In JSON:\n`{ \"id\": \"…\", \"number\": 12, \"title\": \"Launch the hiring series\", \"status\": \"in-progress\" }`.",
      "type": "object",
      "properties": {
        "id": { "type": "string" },
        "number": { "type": "integer", "format": "int64" },
        "title": { "type": "string" },
        "status": { "$ref": "#/$defs/plovern_core::issues::status::Status" }
      },
      "required": ["id", "number", "title", "status"]
    },
    "ProjectBrief": {
      "description": "A project named in an issue's answer: enough to show and open it. In JSON:\n`{ \"id\": \"…\", \"name\": \"Hiring series\", \"status\": \"in-progress\" }`.",
      "type": "object",
      "properties": {
        "id": { "type": "string" },
        "name": { "type": "string" },
        "status": { "$ref": "#/$defs/plovern_core::issues::project::ProjectStatus" }
      },
      "required": ["id", "name", "status"]
    },
    "plovern_core::issues::project::ProjectStatus": {
      "type": "string", "enum": ["backlog", "planned", "in-progress", "completed", "canceled"]
    },
    "IdeaLink": {
      "description": "An idea an issue carries out, named in its answer: its id and its title, the first line of its\ntext (headings' and lists' marks taken off, at most 120 characters). In JSON:\n`{ \"id\": \"…\", \"title\": \"Why we hire slowly\" }`.",
      "type": "object",
      "properties": { "id": { "type": "string" }, "title": { "type": "string" } },
      "required": ["id", "title"]
    },
    "Progress": {
      "description": "How far an issue's sub-issues are: how many are done, of all but the canceled, which no\nlonger count. `{ \"done\": 1, \"total\": 3 }` shows as \"1/3\"; `{ 0, 0 }` for none.",
      "type": "object",
      "properties": {
        "done": { "type": "integer", "format": "int64" },
        "total": { "type": "integer", "format": "int64" }
      },
      "required": ["done", "total"]
    }
  }
})json";

// The `replies` property alone, as it stands in the schema whose root is the comment. Its items
// refer to `#`, the root itself, and the empty default goes with `replies` being left out of
// `required`.
constexpr const char* kRepliesProperty = R"({
  "description": "The replies to it, oldest first; always empty on a reply. Missing from a database row,\nwhich the API fills in for a page of threads.",
  "type": "array", "items": { "$ref": "#" }, "default": [] })";

// With a comment at the root, the recursion through `replies` ends at `#`, so the type needs no
// entry of its own and `$defs` stays empty. `parentId` and `replies` are the two properties
// missing from `required`: the first may be null, the second falls back to an empty array.
constexpr const char* kIssueCommentSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "issueId": { "type": "string" },
    "parentId": { "description": "The comment it replies to, which opens its thread; `None` for one that opens a thread.", "type": ["string", "null"] },
    "body": { "description": "Markdown, 1 to 10,000 characters.", "type": "string" },
    "createdBy": { "description": "The member who wrote it, the only one who edits it.", "type": "string" },
    "createdAt": { "type": "integer", "format": "int64" },
    "updatedAt": { "description": "Past `created_at` once it was edited.", "type": "integer", "format": "int64" },
    "replies": {
      "description": "The replies to it, oldest first; always empty on a reply. Missing from a database row,\nwhich the API fills in for a page of threads.",
      "type": "array", "items": { "$ref": "#" }, "default": []
    }
  },
  "required": ["id", "issueId", "body", "createdBy", "createdAt", "updatedAt"],
  "$defs": {}
})json";

// Here the root is the page, so `#` would mean a page and not a comment. The comment therefore
// moves into `$defs`, and both the page's `comments` and the comment's own `replies` point to that
// one entry. The properties otherwise match the schema above, so a change to a comment's field has
// to be made in both.
constexpr const char* kIssueCommentPageSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "comments": { "type": "array", "items": { "$ref": "#/$defs/IssueComment" } },
    "next": { "type": ["string", "null"] }
  },
  "required": ["comments"],
  "$defs": {
    "IssueComment": {
      "description": "A comment, with the replies to it when it opens a thread. In JSON:\n\n```json\n{ \"id\": \"c1\", \"issueId\": \"i1\", \"parentId\": null, \"body\": \"Looks good — one thing:\\n\\n- the date\",\n  \"createdBy\": \"<user>\", \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000,\n  \"replies\": [{ \"id\": \"c2\", \"issueId\": \"i1\", \"parentId\": \"c1\", \"body\": \"Fixed.\", …,\n                \"replies\": [] }] }\n```",
      "type": "object",
      "properties": {
        "id": { "type": "string" },
        "issueId": { "type": "string" },
        "parentId": { "description": "The comment it replies to, which opens its thread; `None` for one that opens a thread.", "type": ["string", "null"] },
        "body": { "description": "Markdown, 1 to 10,000 characters.", "type": "string" },
        "createdBy": { "description": "The member who wrote it, the only one who edits it.", "type": "string" },
        "createdAt": { "type": "integer", "format": "int64" },
        "updatedAt": { "description": "Past `created_at` once it was edited.", "type": "integer", "format": "int64" },
        "replies": {
          "description": "The replies to it, oldest first; always empty on a reply. Missing from a database row,\nwhich the API fills in for a page of threads.",
          "type": "array", "items": { "$ref": "#/$defs/IssueComment" }, "default": []
        }
      },
      "required": ["id", "issueId", "body", "createdBy", "createdAt", "updatedAt"]
    }
  }
})json";

// The seven properties that accept null are the ones left out of `required`. `labels` and `ideas`
// are in it, since an issue without any carries an empty array and not a missing key.
TEST(IssueSchema, MatchesTheGolden) {
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<Issue>(), kIssueSchema));
  // The eight are three enumerations (issue status, priority, project status) and five records
  // (label, parent brief, project brief, idea link, progress). The project status is reached only
  // through the project brief, and the issue status is used by both the issue and its parent brief
  // yet counts once.
  EXPECT_EQ((*json::output_schema<Issue>())["$defs"].size(), 8u);
}

TEST(IssueCommentSchema, MatchesTheGoldenWithTheRootReferringToItself) {
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<IssueComment>(), kIssueCommentSchema));
  // Looks at this one property directly, with plain JSON equality, because it holds both the
  // reference to the root and the default.
  EXPECT_EQ((*json::output_schema<IssueComment>())["properties"]["replies"], Json::parse(kRepliesProperty));
}

// Covers the recursive type when it is not the root: the reference inside `replies` must name the
// definition, or a reply would be described as a page.
TEST(IssueCommentSchema, PageHoldsOneDefinitionReferringToItself) {
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<IssueCommentPage>(), kIssueCommentPageSchema));
}

// Checks chosen parts of the project's schema instead of a full golden text, so a changed
// description elsewhere in it does not fail here.
TEST(ProjectSchema, RequiredAndTargetOn) {
  const auto& s = *json::output_schema<Project>();
  // Array equality depends on order, so this also fixes the order of the described fields. Of the
  // project's thirteen, the five optional ones (`summary`, `description`, `leadId`, `startOn`,
  // `targetOn`) are absent.
  EXPECT_EQ(s["required"], Json::parse(R"(["id","name","status","priority","issues","createdBy","createdAt","updatedAt"])"));
  // The text on `startOn` speaks for both days, so `targetOn` has none, and the key must be left
  // out altogether.
  EXPECT_FALSE(s["properties"]["targetOn"].contains("description"));
  EXPECT_EQ(s["properties"]["issues"]["$ref"], "#/$defs/Progress");
}

// Writing and reading differ on purpose: a reader accepts these keys missing, while the writer
// puts each of them in as null, so clients find the same keys on every issue.
TEST(Issue, EmptyIssueWritesEveryOptionalKeyNull) {
  const Json written = json::to_json(Issue{});
  for (const char* key : {"assigneeId", "dueOn", "parent", "project", "description", "startedAt", "completedAt"}) {
    // Stops the test before the lookup below, which needs the key to be there.
    ASSERT_TRUE(written.contains(key)) << key;
    EXPECT_TRUE(written[key].is_null()) << key;
  }
  // The progress is a plain member and not an optional, so an issue without sub-issues writes zero
  // counts, never null.
  EXPECT_EQ(written["subIssues"], Json::parse(R"({"done":0,"total":0})"));
}

TEST(Issue, ReadingCases) {
  // Leaves out all seven optional keys, not just the description; only the description is looked
  // at afterwards.
  constexpr const char* no_description = R"({ "id": "i1", "number": 42, "title": "t", "status": "todo",
    "priority": "high", "labels": [], "ideas": [], "subIssues": { "done": 0, "total": 0 }, "createdBy": "u",
    "createdAt": 1, "updatedAt": 2 })";
  const auto i = json::from_text<Issue>(no_description);
  ASSERT_TRUE(i) << i.error();
  EXPECT_FALSE(i->description);
  // Each case is a name, a text and the expected error, empty when the text must be read. A
  // missing `labels` is refused although an empty array is fine, and an unknown `estimate` is
  // ignored. Empty ids and an empty title pass because reading checks shape and type: the lengths
  // stated in the schema's descriptions are not enforced at this step.
  run_all<Issue>({
      {"no labels", R"({ "id": "i1", "number": 42, "title": "t", "status": "todo", "priority": "high", "ideas": [],
        "subIssues": { "done": 0, "total": 0 }, "createdBy": "u", "createdAt": 1, "updatedAt": 2 })",
       "missing field `labels`"},
      {"extra key", R"({ "id": "i1", "number": 42, "title": "t", "status": "todo", "priority": "high", "labels": [],
        "ideas": [], "subIssues": { "done": 0, "total": 0 }, "createdBy": "u", "createdAt": 1, "updatedAt": 2,
        "estimate": 3 })", ""},
      {"empty ids pass", R"({ "id": "", "number": 1, "title": "", "status": "done", "priority": "none", "labels": [],
        "ideas": [], "subIssues": { "done": 0, "total": 0 }, "createdBy": "", "createdAt": 1, "updatedAt": 2 })", ""},
  });
  run_all<IssueCommentPage>({{"last page", R"({ "comments": [], "next": null })", ""}});
  // This page has no `next` key at all, while the two others give it as null; both forms are
  // accepted on a last page.
  run_all<IssuePage>({{"last page", R"({ "issues": [] })", ""}});
  run_all<ProjectPage>({{"last page", R"({ "projects": [], "next": null })", ""}});
}

// One call of an enumeration reader. The input is an already parsed value, so a case can hold a
// number as easily as a string, and an empty `error` means the value must be accepted.
struct EnumCase {
  const char* name;
  Json value;
  const char* error;
};

TEST(Issue, EnumerationReaders) {
  // Names match by exact case, so `In-Progress` fails. `planned` exists only among the project
  // statuses, and the message lists the issue's six in their declared order. The number fails on
  // its type, before any name is compared.
  const EnumCase statuses[] = {
      {"in-progress", "in-progress", ""},
      {"capitals", "In-Progress",
       "unknown variant `In-Progress`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, `canceled`"},
      {"a project's planned", "planned",
       "unknown variant `planned`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, `canceled`"},
      {"a number", 3, "invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : statuses) {
    // Adds the case's name to a failure, which would otherwise show only the line shared by the
    // whole loop.
    SCOPED_TRACE(c.name);
    const auto r = deserialize_issue_status(c.value);
    if (std::string(c.error).empty()) EXPECT_TRUE(r) << r.error();
    else EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(deserialize_issue_priority(Json("warm")).error(),
            "unknown variant `warm`, expected one of `none`, `urgent`, `high`, `medium`, `low`");
  // The word `none` is a real priority with a value of its own, not the absence of one.
  EXPECT_EQ(*deserialize_issue_priority(Json("none")), Priority::none);
  // The two status enumerations share `backlog`, `in-progress` and `canceled`, so a mix-up shows
  // only on the other names. These three are an issue's alone and must be refused for a project;
  // the check after the loop goes the other way with `completed`.
  for (const char* issue_only : {"todo", "done", "in-review"})
    EXPECT_EQ(project::deserialize_project_status(Json(issue_only)).error(),
              fmt::format("unknown variant `{}`, expected one of `backlog`, `planned`, `in-progress`, `completed`, "
                          "`canceled`",
                          issue_only));
  // The first 28 characters run through the comma after the quoted name, so the list of accepted
  // names is not compared again here.
  EXPECT_EQ(deserialize_issue_status(Json("completed")).error().substr(0, 28), "unknown variant `completed`,");
  // The same kind of error, but read from text: the message then gains a position, which the
  // readers of a parsed value above do not add. The column is left open, so only the wording
  // around it is fixed.
  const auto in_text = json::from_text<Brief>(R"({"id":"i","number":1,"title":"t","status":"Done"})");
  ASSERT_FALSE(in_text);
  EXPECT_NE(in_text.error().find(" at line 1 column "), std::string::npos);
}

// Follows one thread both ways: `c1` opens it without a `parentId`, and its reply `c2` names `c1`
// but has no `replies` key. Both gaps are filled when read and written out explicitly.
TEST(IssueComment, ThreadsAndDefaults) {
  const auto c = json::from_text<IssueComment>(
      R"({ "id": "c1", "issueId": "i1", "body": "b", "createdBy": "u", "createdAt": 1, "updatedAt": 1,
           "replies": [{ "id": "c2", "issueId": "i1", "parentId": "c1", "body": "Fixed.", "createdBy": "u",
                         "createdAt": 2, "updatedAt": 2 }] })");
  ASSERT_TRUE(c) << c.error();
  EXPECT_FALSE(c->parent_id);
  ASSERT_EQ(c->replies.size(), 1u);
  EXPECT_EQ(c->replies[0].parent_id, "c1");
  // Nothing in the text gave this list; it comes from the default for a missing key.
  EXPECT_TRUE(c->replies[0].replies.empty());
  const Json written = json::to_json(*c);
  EXPECT_TRUE(written["parentId"].is_null());
  // The default is written at every depth, so the innermost reply also carries an empty array.
  EXPECT_EQ(written["replies"][0]["replies"], Json::array());
  // The default stands in for a missing `replies` only. An explicit null is a type error, unlike
  // `parentId`, where null and missing mean the same.
  run_all<IssueComment>({
      {"no body", R"({ "id": "c1", "issueId": "i1", "createdBy": "u", "createdAt": 1, "updatedAt": 1 })",
       "missing field `body`"},
      {"replies null", R"({ "id": "c1", "issueId": "i1", "body": "b", "createdBy": "u", "createdAt": 1,
        "updatedAt": 1, "replies": null })",
       "invalid type: null, expected a sequence"},
  });
}

}  // namespace
}  // namespace plovern_core::issues

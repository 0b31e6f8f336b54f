/*
 * Checks how records are read from JSON, written back and described as a schema, for pull requests
 * and also for repositories, annotations and layers. Most tests hand run_all a table of texts with
 * the error each should give, and then look at single values or schema entries by hand. Together
 * they fix the exact wording of the errors, which fields may be missing, and that an empty
 * optional is written as null instead of being left out.
 */
#include <gtest/gtest.h>

#include "annotations/annotation.h"
#include "github/repository.h"
#include "json/cases.h"
#include "json/record.h"
#include "layers/layer.h"
#include "publications/publications.h"
#include "pulls/pulls.h"

namespace plovern_core::pulls {
namespace {

using json::Json;
using json::cases::run_all;

// A complete pull request but for its author, the one field that may be missing. The raw string
// keeps the quotes readable without escapes.
constexpr const char* kPull = R"({ "repositoryId": "r1", "owner": "acme", "name": "app", "number": 118, "title": "t",
  "state": "open", "url": "https://github.com/acme/app/pull/118", "headRef": "feat/pulls", "baseRef": "main",
  "headSha": "9f3c", "additions": 412, "deletions": 37, "changedFiles": 14, "createdAt": 1, "updatedAt": 2 })";

TEST(Pull, GhostAuthorWritesNull) {
  const auto p = json::from_text<Pull>(kPull);
  ASSERT_TRUE(p) << p.error();
  EXPECT_FALSE(p->author);
  // Both checks are needed: the key has to be there, and its value has to be null. Without the
  // first, an author left out of the output would not be told apart from one written as null.
  const Json w = json::to_json(*p);
  ASSERT_TRUE(w.contains("author"));
  EXPECT_TRUE(w["author"].is_null());
}

// The last case lacks headSha and five required fields after it. The error names the first of them
// in the description's order and passes over the author, which is optional.
TEST(Pull, ReadingCases) {
  // Each case is a name, the text to read and the error expected, where an empty error means the
  // text is accepted. Reading stops at the first bad value, before missing fields are looked for,
  // so the texts can be short. 4294967295 fits 32 bits, so the error comes from the title after
  // it; 4294967296 is one too many and is refused itself.
  run_all<Pull>({
      {"number at u32 max", R"({ "number": 4294967295, "title": 1 })", "invalid type: integer `1`, expected a string"},
      {"number past u32", R"({ "number": 4294967296 })", "invalid value: integer `4294967296`, expected u32"},
      {"OPEN", R"({ "state": "OPEN" })", "unknown variant `OPEN`, expected one of `open`, `draft`, `merged`, `closed`"},
      {"a publication's status", R"({ "state": "published" })",
       "unknown variant `published`, expected one of `open`, `draft`, `merged`, `closed`"},
      {"fractional additions", R"({ "additions": 1.5 })", "invalid type: floating point `1.5`, expected u32"},
      {"no headSha", R"({ "repositoryId": "r1", "owner": "acme", "name": "app", "number": 118, "title": "t",
        "state": "open", "url": "u", "headRef": "h", "baseRef": "b" })", "missing field `headSha`"},
  });
  run_all<Author>({{"no avatar", R"({ "login": "maya" })", "missing field `avatarUrl`"}});
  // "draft" belongs to two enumerations, each read by its own reader.
  EXPECT_EQ(*json::from_text<State>(R"("draft")"), State::draft);
  // The target type picks the vocabulary, so the same text gives a value of another enumeration
  // here.
  EXPECT_EQ(*json::from_text<publications::Status>(R"("draft")"), publications::Status::draft);
}

TEST(Linked, WithoutItsPullStillNamesIt) {
  const auto l = json::from_text<Linked>(R"({ "repositoryId": "r1", "owner": "acme", "name": "app", "number": 118,
    "linkedBy": "u1", "linkedAt": 5, "pull": null })");
  ASSERT_TRUE(l) << l.error();
  EXPECT_FALSE(l->pull);
  EXPECT_EQ(l->number, 118u);
  EXPECT_EQ(l->linked_by, "u1");
  // A null pull is fine, but a broken one is not turned into an empty one: its error becomes the
  // error of the whole link.
  run_all<Linked>({{"a bad pull spoils the link", R"({ "repositoryId": "r1", "owner": "acme", "name": "app",
    "number": 118, "linkedBy": "u1", "linkedAt": 5, "pull": { "state": "gone" } })",
                    "unknown variant `gone`, expected one of `open`, `draft`, `merged`, `closed`"}});
  const auto& s = *json::output_schema<Linked>();
  // The title is the last part of the described name plovern_core::pulls::Linked, and the checks
  // below find Pull and Author in the definitions by the same short form.
  EXPECT_EQ((*json::root_schema<Linked>())["title"], "Linked");
  EXPECT_EQ(s["properties"]["pull"]["anyOf"][0]["$ref"], "#/$defs/Pull");
  // The optional pull is the one field of Linked that is not in this list.
  EXPECT_EQ(s["required"], Json::parse(R"(["repositoryId","owner","name","number","linkedBy","linkedAt"])"));
  EXPECT_EQ(s["$defs"]["Pull"]["properties"]["author"]["anyOf"][0]["$ref"], "#/$defs/Author");
  // Pull describes sixteen fields and only the author is optional, which leaves fifteen. A new
  // required field changes this number.
  EXPECT_EQ(s["$defs"]["Pull"]["required"].size(), 15u);
}

TEST(Repository, WithoutContextWritesNull) {
  // The first text leaves context out and the second gives it as null; both have to end in the
  // same empty member and the same null on output.
  for (const char* text : {R"({ "id": "r", "owner": "Acme", "name": "App", "description": "d", "createdAt": 1, "updatedAt": 2 })",
                           R"({ "id": "r", "owner": "Acme", "name": "App", "description": "d", "context": null, "createdAt": 1, "updatedAt": 2 })"}) {
    const auto r = json::from_text<github::Repository>(text);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->context);
    EXPECT_EQ(r->owner, "Acme");
    EXPECT_TRUE(json::to_json(*r)["context"].is_null());
  }
  const auto& s = *json::output_schema<github::Repository>();
  EXPECT_EQ(s["required"], Json::parse(R"(["id","owner","name","description","createdAt","updatedAt"])"));
  EXPECT_FALSE(s["properties"]["id"].contains("description"));
}

TEST(Annotation, ReadingCases) {
  constexpr const char* row = R"({ "id": "a1", "repositoryId": "r1", "number": 118, "path": "src/lib.rs",
    "side": "head", "startLine": 40, "endLine": 42, "commit": "9f3c", "createdBy": "u", "createdAt": 1,
    "updatedAt": 1, "score": 2 })";
  const auto a = json::from_text<annotations::Annotation>(row);
  ASSERT_TRUE(a) << a.error();
  EXPECT_TRUE(a->replies.empty());
  EXPECT_FALSE(a->body);
  // What the text left out comes back by its type: the list of replies as an empty array, the
  // empty optionals as null. The unknown score was accepted on reading but is not kept, so it is
  // gone here.
  const Json w = json::to_json(*a);
  EXPECT_EQ(w["replies"], Json::array());
  EXPECT_TRUE(w["body"].is_null());
  EXPECT_TRUE(w["resolvedBy"].is_null());
  EXPECT_TRUE(w["resolvedAt"].is_null());
  EXPECT_FALSE(w.contains("score"));
  run_all<annotations::Annotation>({
      {"HEAD", R"({ "side": "HEAD" })", "unknown variant `HEAD`, expected `head` or `base`"},
      {"no commit", R"({ "id": "a1", "repositoryId": "r1", "number": 1, "path": "p", "side": "base", "startLine": 1,
        "endLine": 1 })", "missing field `commit`"},
  });
  run_all<annotations::Reply>({{"extra key", R"({ "id": "r", "annotationId": "a", "body": "b", "createdBy": "u",
    "createdAt": 1, "updatedAt": 1, "x": 1 })", ""}});
  const auto& s = *json::output_schema<annotations::Annotation>();
  EXPECT_EQ(s["properties"]["replies"]["default"], Json::array());
  // A nullable integer lists null beside its type, unlike a nullable record, which is an anyOf
  // with a reference.
  EXPECT_EQ(s["properties"]["resolvedAt"], Json::parse(R"({"type":["integer","null"],"format":"int64"})"));
  EXPECT_EQ(s["$defs"].size(), 2u);
  EXPECT_EQ(s["required"], Json::parse(R"(["id","repositoryId","number","path","side","startLine","endLine","commit",
                                           "createdBy","createdAt","updatedAt"])"));
  const auto& list = *json::output_schema<annotations::Annotations>();
  // Records are filed under their short name, while the enumeration Side keeps its full one.
  for (const char* name : {"Annotation", "Reply", "plovern_core::annotations::Side"})
    EXPECT_TRUE(list["$defs"].contains(name)) << name;
}

TEST(Layer, ReadingCases) {
  // Unlike the replies above, layers refuse a key they do not know. The wording follows the number
  // of known fields: three give "expected one of", and the single field of Layers gives just its
  // name.
  run_all<layers::Layer>({
      {"extra", R"({ "id": "l", "name": "Schema", "description": "d", "color": "red" })",
       "unknown field `color`, expected one of `id`, `name`, `description`"},
      {"Other passes the reader", R"({ "id": "l", "name": "Other", "description": "" })", ""},
  });
  run_all<layers::Layers>({{"extra", R"({ "layers": [], "x": 1 })", "unknown field `x`, expected `layers`"}});
}

}  // namespace
}  // namespace plovern_core::pulls

namespace plovern_core::pulls {
namespace {
TEST(Links, ProblemAbsentWritesNull) {
  const auto l = json::from_text<Links>(R"({ "pulls": [] })");
  ASSERT_TRUE(l) << l.error();
  // Comparing the whole text also fixes the order of the keys, which is that of the description.
  EXPECT_EQ(json::to_text(*l), R"({"pulls":[],"problem":null})");
  run_all<Links>({{"no pulls", R"({ "problem": "The org has no GitHub token yet" })", "missing field `pulls`"}});
  run_all<Pulls>({{"last page", R"({ "pulls": [], "extra": 1 })", ""}});
}
}  // namespace
}  // namespace plovern_core::pulls

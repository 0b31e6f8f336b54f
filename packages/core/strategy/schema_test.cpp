// Schemas of the strategy records against definitions written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "json/record.h"
#include "strategy/brief.h"
#include "strategy/lint.h"
#include "strategy/versions.h"

namespace plovern_core::strategy {
namespace {
using json::Json;
using Plain = nlohmann::json;  // key order is not significant to a schema's readers

// Read and parsed on the first call, inside the initializer of a function-local static; later
// calls share the one object by const reference. When the file can't be opened the text stays
// empty and `parse` throws, so a wrong source directory fails the tests rather than giving them
// nothing to compare with.
const Plain& golden_defs() {
  static const Plain defs = [] {
    std::ifstream in(PLOVERN_CORE_SOURCE_DIR "/strategy/testdata/strategy_defs.json");
    std::stringstream text;
    text << in.rdbuf();
    return Plain::parse(text.str());
  }();
  return defs;
}

// Picks the named definitions out of the file. `at` throws on a name the file lacks, so a misspelt
// entry in the lists below ends the test instead of becoming a null that is expected.
Plain defs_of(const std::vector<std::string>& names) {
  Plain out = Plain::object();
  for (const auto& n : names) out[n] = golden_defs().at(n);
  return out;
}

// Takes a `Json`, not a `Plain`: `Plain` sorts its keys, so the order in which a schema lists its
// definitions can be read only before the conversion.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

// Both the names and their order are checked. A record is followed by what its fields refer to, in
// field order: after "Style" come Language, Preference, Emoji, Links, Length and Spelling, as
// `languages`, `prefer`, `emoji`, `links`, `length` and `spelling` first need them. "Version" is
// last because `version` comes after `strategy` in Versioned. The enums of style.h stand under
// their full path, its records under their short name.
const std::vector<std::string> strategy_defs = {"Strategy",
                                                "Positioning",
                                                "Alternative",
                                                "Differentiator",
                                                "Audience",
                                                "Messaging",
                                                "Message",
                                                "Proof",
                                                "Pillar",
                                                "plovern_core::strategy::pillars::Purpose",
                                                "plovern_core::strategy::pillars::Format",
                                                "Voice",
                                                "Trait",
                                                "Tone",
                                                "Situation",
                                                "Style",
                                                "Language",
                                                "Preference",
                                                "plovern_core::strategy::style::Emoji",
                                                "plovern_core::strategy::style::Links",
                                                "Length",
                                                "plovern_core::strategy::style::Spelling",
                                                "Example",
                                                "plovern_core::strategy::examples::Verdict",
                                                "Goal",
                                                "ChannelNote",
                                                "Version"};
// From "Pillar" to "…::Verdict" this is the same run of names as in the list above, looked up in
// the same file, so editing one of those definitions there changes what both strategies' tests
// expect.
const std::vector<std::string> member_defs = {"MemberStrategy",
                                              "Fact",
                                              "plovern_core::strategy::member::Aim",
                                              "Pick",
                                              "Pillar",
                                              "plovern_core::strategy::pillars::Purpose",
                                              "plovern_core::strategy::pillars::Format",
                                              "Voice",
                                              "Trait",
                                              "Tone",
                                              "Situation",
                                              "Style",
                                              "Language",
                                              "Preference",
                                              "plovern_core::strategy::style::Emoji",
                                              "plovern_core::strategy::style::Links",
                                              "Length",
                                              "plovern_core::strategy::style::Spelling",
                                              "Example",
                                              "plovern_core::strategy::examples::Verdict",
                                              "Version"};

// Builds the schema expected of a Versioned answer; just the name of the strategy's definition and
// the list of definitions differ between the two. `version` may be null and is left out of
// `required`, since its field is described as optional.
Plain versioned_output(const std::string& strategy, const std::vector<std::string>& defs) {
  // Nlohmann reads the braces by their content: pairs that begin with a string make an object,
  // while the lone `{"strategy"}` after "required" makes an array of one, which is the form a
  // schema needs there.
  return Plain{{"$schema", "https://json-schema.org/draft/2020-12/schema"},
               {"type", "object"},
               {"additionalProperties", false},
               {"properties",
                {{"strategy", {{"$ref", "#/$defs/" + strategy}}},
                 {"version",
                  {{"anyOf", Plain::array({{{"$ref", "#/$defs/Version"}}, {{"type", "null"}}})},
                   {"description", "`None` until its first save."}}}}},
               {"required", {"strategy"}},
               {"$defs", defs_of(defs)}};
}

TEST(StrategySchemas, PublishedOrgStrategyAnswer) {
  const auto schema = json::output_schema<versions::Versioned<org::Strategy>>();
  // Through text into `Plain`, so that the comparison with the expected value doesn't depend on
  // key order.
  const Plain got = Plain::parse(schema->dump());
  const Plain want = versioned_output("Strategy", strategy_defs);
  // Definition by definition first, for a readable failure.
  for (const auto& name : strategy_defs) EXPECT_EQ(got["$defs"][name], want["$defs"][name]) << name;
  // The loop above looks up known names and would pass over a definition too many; comparing the
  // whole also covers that, and the part around `$defs`.
  EXPECT_EQ(got, want);
  // Order is asked for separately, on the schema itself, because the equality of two `Plain`
  // objects ignores it.
  EXPECT_EQ(keys_of((*schema)["$defs"]), strategy_defs);
  // An output schema has neither key at its root, although the record has a description; the root
  // schema of the same type, tested below, keeps both.
  EXPECT_FALSE(schema->contains("title"));
  EXPECT_FALSE(schema->contains("description"));
}

// The same comparison for the other instantiation of Versioned, whose definitions begin with
// "MemberStrategy" and also end with "Version".
TEST(StrategySchemas, PublishedMemberStrategyAnswer) {
  const auto schema = json::output_schema<versions::Versioned<member::MemberStrategy>>();
  const Plain got = Plain::parse(schema->dump());
  const Plain want = versioned_output("MemberStrategy", member_defs);
  for (const auto& name : member_defs) EXPECT_EQ(got["$defs"][name], want["$defs"][name]) << name;
  EXPECT_EQ(got, want);
  EXPECT_EQ(keys_of((*schema)["$defs"]), member_defs);
}

TEST(StrategySchemas, RootSchemaKeepsTitleAndDescription) {
  const auto root = json::root_schema<versions::Versioned<org::Strategy>>();
  EXPECT_EQ((*root)["title"], "Versioned");
  // Compared with the text held by the description itself, so rewording that text needs no change
  // here.
  EXPECT_EQ((*root)["description"], std::string(json::description<versions::Versioned<org::Strategy>>.doc));
  const auto voice = json::root_schema<voice::Voice>();
  // With no required field the key is absent altogether, not an empty array.
  EXPECT_FALSE(voice->contains("required"));
  // Voice is the root here, so it isn't among its own definitions; those are the three it refers
  // to.
  EXPECT_EQ(Plain::parse((*voice)["$defs"].dump()), defs_of({"Trait", "Tone", "Situation"}));
}

TEST(StrategySchemas, SameObjectOnOneThreadEqualOnAnother) {
  using T = versions::Versioned<member::MemberStrategy>;
  const auto first = json::output_schema<T>();
  const auto second = json::output_schema<T>();
  // Pointers are compared, not contents: a second request on the same thread must give back the
  // object already built.
  EXPECT_EQ(first.get(), second.get());
  json::SchemaPtr other;
  // `other` is written on the new thread and read here after `join`, which orders the two, so no
  // lock is needed. For another thread the test asks for equal contents and says nothing of the
  // address.
  std::thread([&] { other = json::output_schema<T>(); }).join();
  // An ASSERT, since the next line dereferences the pointer and must not run when it is null.
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, *first);
}

// Both strategies' records in one document: the second of a short name takes "2".
struct Both {
  versions::Versioned<org::Strategy> org;
  versions::Versioned<member::MemberStrategy> member;
  // The drafts come in the opposite order to the two fields above, member before org. That shows
  // the "2" goes to whichever record is met second under a name, not to one of the strategies.
  std::optional<versions::Draft<member::MemberStrategy>> member_draft;
  std::optional<versions::Draft<org::Strategy>> org_draft;
  // The type of `org` again, inside a list: it must refer to the definition already made and not
  // start a third.
  std::vector<versions::Versioned<org::Strategy>> page;
};

}  // namespace
}  // namespace plovern_core::strategy

namespace plovern_core::json {
// A specialization has to be written in a namespace that encloses its template, and before the
// first use that would instantiate it; hence the strategy namespaces are closed above and opened
// again below, ahead of the test that asks for Both's schema. The order of the fields decides
// which record takes the plain name.
template <>
inline constexpr auto description<strategy::Both> = record<strategy::Both>(
    "plovern_core::strategy::Both", closed, "", field("org", &strategy::Both::org, required),
    field("member", &strategy::Both::member, required),
    field("memberDraft", &strategy::Both::member_draft, optional),
    field("orgDraft", &strategy::Both::org_draft, optional), field("page", &strategy::Both::page, required));
}  // namespace plovern_core::json

namespace plovern_core::strategy {
namespace {

TEST(StrategySchemas, TwoRecordsOfOneShortName) {
  const auto schema = json::root_schema<Both>();
  const Json& p = (*schema)["properties"];
  // `org` is met first and takes "Versioned"; `member`, another record of that short name, takes
  // "Versioned2".
  EXPECT_EQ(p["org"], Json({{"$ref", "#/$defs/Versioned"}}));
  EXPECT_EQ(p["member"], Json({{"$ref", "#/$defs/Versioned2"}}));
  // Numbers are counted for each name on its own: the member's draft is the first Draft, although
  // the member's Versioned was the second of its name.
  EXPECT_EQ(p["memberDraft"], Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Draft"},{"type":"null"}]})"));
  EXPECT_EQ(p["orgDraft"], Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Draft2"},{"type":"null"}]})"));
  EXPECT_EQ(p["page"], Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Versioned"}})"));
  const Json& defs = (*schema)["$defs"];
  // The references above prove only which names are used. These four follow each name to its
  // `strategy`, so two definitions stored under each other's names would be noticed.
  EXPECT_EQ(defs["Versioned"]["properties"]["strategy"], Json({{"$ref", "#/$defs/Strategy"}}));
  EXPECT_EQ(defs["Versioned2"]["properties"]["strategy"], Json({{"$ref", "#/$defs/MemberStrategy"}}));
  EXPECT_EQ(defs["Draft"]["properties"]["strategy"], Json({{"$ref", "#/$defs/MemberStrategy"}}));
  EXPECT_EQ(defs["Draft2"]["properties"]["strategy"], Json({{"$ref", "#/$defs/Strategy"}}));
  // The draft: every key but basedOn required, no defaults, three descriptions.
  EXPECT_EQ(Plain::parse(defs["Draft"].dump()), Plain::parse(R"({
    "type": "object", "additionalProperties": false,
    "properties": {
      "strategy": {"$ref": "#/$defs/MemberStrategy"},
      "basedOn": {"type": ["string", "null"],
                  "description": "The version it was started from; `None` for a strategy never published."},
      "updatedBy": {"type": "string", "description": "Who saved it last, and when."},
      "updatedAt": {"type": "integer", "format": "int64"}
    },
    "required": ["strategy", "updatedBy", "updatedAt"],
    "description": "What is being edited of a strategy, saved as it is typed, until it is published as its next\nversion (or discarded). Never checked against the strategy's limits: a half-written pillar is\nfine here, and refused only when published. In JSON:\n`{ \"strategy\": { … }, \"basedOn\": \"0d6b0e8e-…\", \"updatedBy\": \"<user>\", \"updatedAt\": 1792… }`."
  })"));
}

TEST(StrategySchemas, FindingsAndBrief) {
  // Finding is the root, so its Kind and Span are the two definitions; `span` may be null and is
  // not in `required`.
  const auto finding = json::output_schema<lint::Finding>();
  EXPECT_EQ(Plain::parse(finding->dump()), Plain::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "type": "object", "additionalProperties": false,
    "properties": {
      "kind": {"$ref": "#/$defs/plovern_core::strategy::lint::Kind"},
      "says": {"type": "string"},
      "span": {"anyOf": [{"$ref": "#/$defs/Span"}, {"type": "null"}]}
    },
    "required": ["kind", "says"],
    "$defs": {
      "plovern_core::strategy::lint::Kind": {"type": "string", "enum": ["avoided-word", "preferred-term", "too-long",
        "too-many-hashtags", "emoji", "link", "mention"]},
      "Span": {"type": "object", "additionalProperties": false,
        "properties": {"from": {"type": "integer", "format": "uint", "minimum": 0},
                       "to": {"type": "integer", "format": "uint", "minimum": 0}},
        "required": ["from", "to"],
        "description": "Where a finding is in the text, in characters: `from` the first, `to` past the last."}
    }
  })"));
  // The documentation's example is a finding as the lint writes it.
  const auto doc = std::string(json::description<lint::Finding>.doc);
  // The 8 is the length of the opening fence with its line break (three backticks, "json", one
  // newline), so `start` is at the first character of the example. The search from the end finds
  // the closing fence, and the length stops before the newline in front of it.
  const auto start = doc.find("```json\n") + 8;
  const auto example = Json::parse(doc.substr(start, doc.rfind("\n```") - start));
  // The span runs from character 14 up to, not including, 26: twelve characters, as many as
  // "game-changer" has. A change to how a finding is written must be made in the documentation's
  // example as well.
  EXPECT_EQ(example, json::to_json(lint::Finding{lint::Kind::avoided_word, "\"game-changer\" is avoided",
                                                 lint::Span{14, 26}}));

  // Brief shows the same difference between root and output schema as the strategies: the title is
  // there in the first and gone in the second.
  const auto root = json::root_schema<brief::Brief>();
  EXPECT_EQ((*root)["title"], "Brief");
  const auto out = json::output_schema<brief::Brief>();
  EXPECT_FALSE(out->contains("title"));
  EXPECT_FALSE(out->contains("description"));
  // Array equality counts order, so this fixes the sequence of the keys too. `author` isn't among
  // them; it is the nullable property checked below.
  EXPECT_EQ((*out)["required"],
            Json::parse(R"(["task","positioning","audiences","messaging","pillars","voice",
    "style","examples","goals","channels","designSystem"])"));
  EXPECT_EQ((*out)["properties"]["task"], Json({{"$ref", "#/$defs/plovern_core::strategy::brief::Task"}}));
  EXPECT_EQ(Plain::parse((*out)["properties"]["author"].dump()),
            Plain::parse(R"({"anyOf":[{"$ref":"#/$defs/Author"},{"type":"null"}],
                           "description":"The member written for; `None` on the org's own channels."})"));
  EXPECT_EQ((*out)["$defs"]["Author"]["required"], Json::parse(R"(["expertise","facts","goals"])"));
  EXPECT_EQ((*out)["$defs"]["plovern_core::strategy::brief::Task"],
            Json::parse(R"({"type":"string","enum":["org-post","member-post","comment","reply"]})"));
}

}  // namespace
}  // namespace plovern_core::strategy

/*
 * Pins down the draft readers, the placement rules and the generated JSON schemas against literal
 * expectations. The reader tests run tables of JSON text through a reader and compare one string
 * per row, the record written back or the refusal, so accepted and refused input share a table.
 * The placement test works on lists of strings, which is enough to exercise the list templates.
 * The schema test adds shared definitions from a golden file to a literal root and compares the
 * result with the generated schema.
 */
#include "desktop/state/drafting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "desktop/state/drafting_codec.h"
#include "desktop/state/strategy.h"
#include "json/record.h"
#include "testing/source_files.h"

namespace plovern_lib::state::drafting {
namespace {

namespace json = plovern_core::json;
using Plain = nlohmann::json;  // key order does not matter to a schema's readers

// The reader's answer as text: the record written back, or "! " and the message.
template <class T>
std::string shown(const Result<T>& read) {
  // JSON text doesn't begin with "!", so a refusal can't be mistaken for a record. Writing the
  // record back also shows the defaults filled in: {} read as a Fact comes out as
  // {"text":"","source":null}.
  return read ? json::dump(json::Json(json::to_json(*read))) : "! " + read.error();
}

using Reader = std::function<std::string(const Json&)>;
// Fixes T when the row is built and hides it behind std::function, so one table can mix pillars,
// facts and picks. It calls the record layer itself and not the named readers, which get their own
// test further down.
template <class T>
Reader direct() {
  return [](const Json& v) { return shown(json::from_value<T>(v)); };
}
template <class T>
Reader held() {
  return [](const Json& v) { return shown(json::from_held_value<T>(v)); };
}

// The texts are unowned pointers. Rows that use c_str() point into strings declared before the
// table in the same test, so those outlive it.
struct Case {
  const char* what;
  Reader read;
  const char* input;
  const char* answer;
};

// What a pillar reads as when nothing is given: texts and lists empty, and about, goal and share
// null. {}, [] and explicit nulls for those three are expected to give this.
constexpr const char* empty_pillar =
    R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":null,"topics":[],"formats":[]})";

// Shows which fields take null: about, goal and share do, while id and formats refuse it. Numbers
// aren't coerced, so 40.0 and "40" are refused as a share, and 255 and 256 mark the edge of u8. A
// repeated format is kept. The goal {"trust":null} is refused, unlike the object form that the
// item kinds take.
TEST(DraftReaders, PillarsFactsPicksAimsSharesAndFormats) {
  using plovern_core::strategy::pillars::Format;
  using plovern_core::strategy::pillars::Pillar;
  using plovern_core::strategy::member::Aim;
  using plovern_core::strategy::member::Fact;
  using plovern_core::strategy::member::Pick;
  // A misspelt field is refused rather than dropped, and the message lists the eight fields in
  // order, which is also the order an array's elements are taken in.
  const std::string unknown_shares =
      "! unknown field `shares`, expected one of `id`, `name`, `about`, `audienceIds`, `goal`, `share`, `topics`, "
      "`formats`";
  // Eight elements that fit the pillar's fields, then a 1 as the ninth. Because the first eight
  // are valid, the length is what gets refused and not a type.
  const std::string nine = R"(["a","b",null,[],null,null,[],[],1])";
  const Case cases[] = {
      {"pillar {}", direct<Pillar>(), "{}", empty_pillar},
      {"pillar []", direct<Pillar>(), "[]", empty_pillar},
      {"pillar held []", held<Pillar>(), "[]", empty_pillar},
      {"short array", direct<Pillar>(), R"(["fear","Payroll without fear"])",
       R"({"id":"fear","name":"Payroll without fear","about":null,"audienceIds":[],"goal":null,"share":null,"topics":[],"formats":[]})"},
      {"nine", direct<Pillar>(), nine.c_str(), "! invalid length 9, expected fewer elements in array"},
      {"nine held", held<Pillar>(), nine.c_str(), "! invalid length 9, expected 8 elements in sequence"},
      {"null goal", direct<Pillar>(), R"({"goal":null,"about":null,"share":null})", empty_pillar},
      {"null formats", direct<Pillar>(), R"({"formats":null})", "! invalid type: null, expected a sequence"},
      {"null id", direct<Pillar>(), R"({"id":null})", "! invalid type: null, expected a string"},
      {"null id held", held<Pillar>(), R"({"id":null})", "! invalid type: null, expected a string"},
      {"share 255", direct<Pillar>(), R"({"share":255})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":255,"topics":[],"formats":[]})"},
      {"share 256", direct<Pillar>(), R"({"share":256})", "! invalid value: integer `256`, expected u8"},
      {"share -1", direct<Pillar>(), R"({"share":-1})", "! invalid value: integer `-1`, expected u8"},
      {"share 40.0", direct<Pillar>(), R"({"share":40.0})", "! invalid type: floating point `40.0`, expected u8"},
      {"share \"40\"", direct<Pillar>(), R"({"share":"40"})", "! invalid type: string \"40\", expected u8"},
      {"goal Trust", direct<Pillar>(), R"({"goal":"Trust"})",
       "! unknown variant `Trust`, expected one of `awareness`, `trust`, `demand`, `hiring`, `community`"},
      {"goal as object", direct<Pillar>(), R"({"goal":{"trust":null}})",
       "! invalid type: map, expected a string"},
      {"formats twice", direct<std::vector<Format>>(), R"(["text","text"])", R"(["text","text"])"},
      {"carousel", direct<Pillar>(), R"({"formats":["carousel"]})",
       "! unknown variant `carousel`, expected one of `text`, `image`, `video`, `document`"},
      {"shares", direct<Pillar>(), R"({"shares":1})", unknown_shares.c_str()},
      {"fact {}", direct<Fact>(), "{}", R"({"text":"","source":null})"},
      {"fact []", direct<Fact>(), "[]", R"({"text":"","source":null})"},
      {"fact url", direct<Fact>(), R"({"url":"x"})", "! unknown field `url`, expected `text` or `source`"},
      {"fact string", direct<Fact>(), R"("x")", "! invalid type: string \"x\", expected struct Fact"},
      {"pick {}", direct<Pick>(), "{}", R"({"id":"","share":null})"},
      {"pick []", direct<Pick>(), "[]", R"({"id":"","share":null})"},
      {"pick three", direct<Pick>(), R"(["fear",50,1])", "! invalid length 3, expected fewer elements in array"},
      {"pick three held", held<Pick>(), R"(["fear",50,1])", "! invalid length 3, expected 2 elements in sequence"},
      {"aim", direct<Aim>(), R"("thought-leadership")", R"("thought-leadership")"},
      {"aim spaced", direct<Aim>(), R"("thought leadership")",
       "! unknown variant `thought leadership`, expected one of `thought-leadership`, `hiring`, `sales`, `community`"},
      {"aim null", direct<Aim>(), "null", "! invalid type: null, expected a string"},
      {"aim Hiring", direct<Aim>(), R"("Hiring")",
       "! unknown variant `Hiring`, expected one of `thought-leadership`, `hiring`, `sales`, `community`"},
  };
  for (const auto& c : cases) {
    // Puts the row's label in the failure output; without it a mismatch in the loop would show two
    // texts and no row.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.read(Json::parse(c.input)), c.answer);
  }
}

// Adds a record with a required field: an example without its verdict is refused, while an
// audience or a message fills in what is left out. asOf is plain text, so "last spring" passes. In
// a held proof the elements are read before the length is judged: [1,2,3,4,5] fails on the type of
// the 1, and ["a",null,null,null,null] on its length of 5.
TEST(DraftReaders, ExamplesAndTheOrgsRecords) {
  using namespace plovern_core::strategy::org;
  using plovern_core::strategy::examples::Example;
  // Seven elements that fit an audience (id, name, four lists and the primary flag), then a 1 too
  // many.
  const std::string eight = R"(["a","b",[],[],[],[],false,1])";
  const Case cases[] = {
      {"audience {}", direct<Audience>(), "{}",
       R"({"id":"","name":"","roles":[],"goals":[],"pains":[],"objections":[],"primary":false})"},
      {"audience short", direct<Audience>(), R"(["founders","Founder-CEO of a 20-person startup"])",
       R"({"id":"founders","name":"Founder-CEO of a 20-person startup","roles":[],"goals":[],"pains":[],"objections":[],"primary":false})"},
      {"audience eight", direct<Audience>(), eight.c_str(), "! invalid length 8, expected fewer elements in array"},
      {"audience eight held", held<Audience>(), eight.c_str(), "! invalid length 8, expected 7 elements in sequence"},
      {"primary text", direct<Audience>(), R"({"primary":"true"})",
       "! invalid type: string \"true\", expected a boolean"},
      {"goals text", direct<Audience>(), R"({"goals":"grow"})", "! invalid type: string \"grow\", expected a sequence"},
      {"alternative {}", direct<Alternative>(), "[]", R"({"name":"","why":null})"},
      {"alternative null why", direct<Alternative>(), R"({"name":"Excel","why":null})",
       R"({"name":"Excel","why":null})"},
      {"alternative null name", direct<Alternative>(), R"({"name":null})", "! invalid type: null, expected a string"},
      {"differentiator null", direct<Differentiator>(), R"({"value":null})",
       "! invalid type: null, expected a string"},
      {"differentiator values", direct<Differentiator>(), R"({"values":"x"})",
       "! unknown field `values`, expected `attribute` or `value`"},
      {"message {}", direct<Message>(), "{}", R"({"text":"","proof":[]})"},
      {"message null proof", direct<Message>(), R"({"proof":null})", "! invalid type: null, expected a sequence"},
      {"proof array", direct<Message>(), R"({"proof":[["Fast","3x"]]})",
       R"({"text":"","proof":[{"claim":"Fast","evidence":"3x","source":null,"asOf":null}]})"},
      {"proof date", direct<Message>(), R"({"proof":[{"date":"x"}]})",
       "! unknown field `date`, expected one of `claim`, `evidence`, `source`, `asOf`"},
      {"proof five held", held<Message>(), R"({"proof":[[1,2,3,4,5]]})",
       "! invalid type: integer `1`, expected a string"},
      {"proof long held", held<std::vector<Proof>>(), R"([["a",null,null,null,null]])",
       "! invalid length 5, expected 4 elements in sequence"},
      {"asOf any text", direct<Proof>(), R"({"asOf":"last spring"})",
       R"({"claim":"","evidence":null,"source":null,"asOf":"last spring"})"},
      {"goal string", direct<Goal>(), R"("demo requests")",
       "! invalid type: string \"demo requests\", expected struct Goal"},
      {"channel held", held<ChannelNote>(), R"({"channel":"linkedin","cadence":null})",
       R"({"channel":"linkedin","cadence":null,"notes":null})"},
      {"example", direct<Example>(), R"({"why":"x"})", "! missing field `verdict`"},
      {"example held long", held<Example>(), R"([null,"t","good",null,"w",1])",
       "! invalid length 6, expected 5 elements in sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.read(Json::parse(c.input)), c.answer);
  }
}

// Items are read with kind and value in either order, or as the two-element array [kind, value].
// The order shows in the refusal: an overlong audience gets the direct reader's words when kind
// comes first and the held reader's when value does. An extra key beside them, such as note, is
// ignored, whereas the records inside refuse unknown fields.
TEST(DraftReaders, ItemsInEitherOrderAndTheirKindWords) {
  struct ItemCase {
    const char* input;
    const char* answer;
  } org_cases[] = {
      {R"({"kind":"category","value":"AI hiring agent"})", R"({"kind":"category","value":"AI hiring agent"})"},
      {R"({"value":"AI hiring agent","kind":"category","note":1})",
       R"({"kind":"category","value":"AI hiring agent"})"},
      {R"({"kind":{"category":null},"value":"x"})", R"({"kind":"category","value":"x"})"},
      {R"(["goal",{"what":"demos"}])", R"({"kind":"goal","value":{"what":"demos","measure":null}})"},
      {R"({"value":["a","b",[],[],[],[],true,1],"kind":"audience"})",
       "! invalid length 8, expected 7 elements in sequence"},
      {R"({"kind":"audience","value":["a","b",[],[],[],[],true,1]})",
       "! invalid length 8, expected fewer elements in array"},
      {R"({"value":1,"kind":"category"})", "! invalid type: integer `1`, expected a string"},
      {R"({"kind":"category","value":null})", "! invalid type: null, expected a string"},
      {R"({"kind":"category"})", "! missing field `value`"},
      {R"({"value":"x"})", "! missing field `kind`"},
      {R"({"kind":"Category","value":"x"})",
       "! unknown variant `Category`, expected one of `one-liner`, `category`, `value-proposition`, `alternative`, "
       "`differentiator`, `audience`, `message`, `pillar`, `example`, `goal`, `channel`"},
      {R"(["goal"])", "! invalid length 1, expected adjacently tagged enum OrgItem"},
      {R"([])", "! invalid length 0, expected adjacently tagged enum OrgItem"},
      {R"(["goal",{},1])", "! invalid length 3, expected fewer elements in array"},
      {R"("goal")", "! invalid type: string \"goal\", expected adjacently tagged enum OrgItem"},
  };
  for (const auto& c : org_cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(shown(read_org_item(Json::parse(c.input))), c.answer);
  }
  // A pillar reads the same either way.
  const auto pillar = R"({"id":"fear","name":"Payroll","share":40,"formats":["text"]})";
  // Splices the same pillar text in after kind and then before it: the first goes down the direct
  // path and the second down the held one, and the two answers have to be equal by OrgItem's own
  // ==.
  EXPECT_EQ(read_org_item(Json::parse(std::string(R"({"kind":"pillar","value":)") + pillar + "}")),
            read_org_item(Json::parse(std::string(R"({"value":)") + pillar + R"(,"kind":"pillar"})")));
  // The kind is passed separately, so the bare 3 needs no wrapper object; category wants text and
  // refuses the number.
  EXPECT_EQ(shown(decode_held_org_item_value(OrgKind::category, Json(3))),
            "! invalid type: integer `3`, expected a string");

  // The same kind word can carry another type than for the org: a member's "goal" takes a plain
  // word such as "hiring", the org's a record with what and measure. Words are matched exactly, so
  // "Role" and "org_pillar" are refused.
  ItemCase member_cases[] = {
      {R"(["goal","hiring"])", R"({"kind":"goal","value":"hiring"})"},
      {R"({"value":{"id":"fear","share":50},"kind":"org-pillar"})",
       R"({"kind":"org-pillar","value":{"id":"fear","share":50}})"},
      {R"({"kind":"Role","value":"x"})",
       "! unknown variant `Role`, expected one of `role`, `instructions`, `expertise`, `fact`, `goal`, "
       "`org-pillar`, `pillar`, `example`"},
      {R"({"kind":"org_pillar","value":{}})",
       "! unknown variant `org_pillar`, expected one of `role`, `instructions`, `expertise`, `fact`, `goal`, "
       "`org-pillar`, `pillar`, `example`"},
      {R"({"kind":"role"})", "! missing field `value`"},
      {R"(7)", "! invalid type: integer `7`, expected adjacently tagged enum MemberItem"},
  };
  for (const auto& c : member_cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(shown(read_member_item(Json::parse(c.input))), c.answer);
  }
  // The object form, a single key with null, is accepted on reading, but writing back gives the
  // plain string.
  EXPECT_EQ(shown(read_org_list(Json::parse(R"({"channels":null})"))), R"("channels")");
  EXPECT_EQ(shown(read_member_list(Json::parse(R"("org-pillars")"))), R"("org-pillars")");
  // The underscore belongs to the C++ name; JSON has the hyphen, and the refusal lists the six
  // words in their declared order.
  EXPECT_EQ(shown(read_member_list(Json::parse(R"("org_pillars")"))),
            "! unknown variant `org_pillars`, expected one of `expertise`, `facts`, `goals`, `org-pillars`, "
            "`pillars`, `examples`");
}

// Checks that the named readers are bound to the right type and path. Null for a purpose and an
// overlong proof tell the direct path from the held one, and refusals such as "expected struct
// Goal" or "expected struct Audience" would give away a wrong type.
TEST(DraftReaders, TheNamedReadersAreTheRecordLayers) {
  EXPECT_EQ(shown(deserialize_share_from_value(Json(256))), "! invalid value: integer `256`, expected u8");
  // An empty optional writes back as null, which keeps it distinct from a share of 0.
  EXPECT_EQ(shown(deserialize_share_from_value(Json(nullptr))), "null");
  EXPECT_EQ(shown(deserialize_purpose_from_value(Json(nullptr))), "null");
  EXPECT_EQ(shown(deserialize_purpose_from_held_value(Json(nullptr))), "! invalid type: null, expected a string");
  // Leaving formats out and giving null are different things: a pillar without them gets an empty
  // list, but null itself is refused.
  EXPECT_EQ(shown(deserialize_formats_from_held_value(Json(nullptr))), "! invalid type: null, expected a sequence");
  // A pillar's array starts with its id, so the null lands there and is refused.
  EXPECT_EQ(shown(deserialize_pillar_from_held_value(Json::parse(R"([null])"))),
            "! invalid type: null, expected a string");
  // Five elements fit an example, with the verdict third, so the trailing 0 makes the length
  // wrong. The wording shows that this reader takes the held path.
  EXPECT_EQ(shown(deserialize_strategy_example_from_map(Json::parse(R"([null,null,"good",null,"w",0])"))),
            "! invalid length 6, expected 5 elements in sequence");
  EXPECT_EQ(shown(deserialize_fact_from_value(Json::parse(R"(["t","s"])"))), R"({"text":"t","source":"s"})");
  EXPECT_EQ(shown(deserialize_pick_from_value(Json::parse(R"({"share":7})"))), R"({"id":"","share":7})");
  EXPECT_EQ(shown(deserialize_aim_from_value(Json("sales"))), R"("sales")");
  // The inner array is one element too long: a proof has claim, evidence, source and asOf. The
  // next check sends the same text down the held path and gets the other wording.
  EXPECT_EQ(shown(decode_proof_list(Json::parse(R"([["c",null,null,null,1]])"))),
            "! invalid length 5, expected fewer elements in array");
  EXPECT_EQ(shown(decode_held_proof_list(Json::parse(R"([["c",null,null,null,1]])"))),
            "! invalid length 5, expected 4 elements in sequence");
  EXPECT_EQ(shown(decode_alternative(Json(1))), "! invalid type: integer `1`, expected struct Alternative");
  EXPECT_EQ(shown(decode_differentiator(Json(true))),
            "! invalid type: boolean `true`, expected struct Differentiator");
  EXPECT_EQ(shown(decode_audience(Json("a"))), "! invalid type: string \"a\", expected struct Audience");
  EXPECT_EQ(shown(decode_message(Json(nullptr))), "! invalid type: null, expected struct Message");
  // An array may be shorter than the record, here down to no elements; what isn't given takes its
  // default.
  EXPECT_EQ(shown(decode_goal(Json::parse("[]"))), R"({"what":"","measure":null})");
  // Elements go to the fields in order, so a null has to hold the place of cadence to reach notes.
  EXPECT_EQ(shown(decode_channel_note(Json::parse(R"(["linkedin",null,"short"])"))),
            R"({"channel":"linkedin","cadence":null,"notes":"short"})");
  // The 1 sits in the claim of the first proof, and the refusal from that depth comes back as a
  // plain message without a path to the field.
  EXPECT_EQ(shown(decode_held_org_item_value(OrgKind::message, Json::parse(R"({"proof":[[1]]})"))),
            "! invalid type: integer `1`, expected a string");
  EXPECT_EQ(shown(decode_held_org_item_value(OrgKind::example, Json::parse(R"({"why":"w"})"))),
            "! missing field `verdict`");
}

// Runs place_of and set_list_item together as a caller would, then remove_list_item, then the
// nouns. The refusals come in two sentences, one for an empty list and one that gives the count
// and the range.
TEST(DraftPlacement, PositionsIdentitiesAndTheTwoSentences) {
  using V = std::vector<std::string>;
  struct Case {
    V list;
    std::string item;
    std::optional<std::uint64_t> at;
    // Whether the place comes from place_of, as for items with an id, or straight from `at`. With
    // "a" and no `at`, [a, b] grows to [a, b, a] without identity, while with it [a, b, a] keeps
    // its three items, as place 0 is replaced by an equal text.
    bool identified;
    V after;  // or the sentence in `refused`
    std::string refused;
  } cases[] = {
      {{}, "p", 0, false, {}, "There is no pillar at 0: the draft has none."},
      {{}, "p", std::nullopt, false, {"p"}, ""},
      {{"a", "b"}, "c", 2, false, {}, "There is no pillar at 2: the draft has 2 (0 to 1)."},
      {{"a", "b"}, "c", 1, false, {"a", "c"}, ""},
      {{"a", "b"}, "a", std::nullopt, false, {"a", "b", "a"}, ""},
      {{"a", "b", "a"}, "a", std::nullopt, true, {"a", "b", "a"}, ""},
      {{"a", "b"}, "A", std::nullopt, true, {"a", "b", "A"}, ""},
      {{"a", "b"}, "a", 1, true, {"a", "a"}, ""},
      {{"a"}, "x", UINT64_MAX, true, {}, "There is no pillar at 18446744073709551615: the draft has 1 (0 to 0)."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Works on a copy, so that c.list is still the original to compare with after a refusal.
    auto list = c.list;
    // A string is its own identity here, and the match is exact: "A" finds no "a" and is appended.
    // A given `at` comes back from place_of unchanged, so UINT64_MAX reaches the range check in
    // set_list_item and is printed in full.
    const auto place = c.identified ? place_of(list, c.item, c.at, [](const std::string& s) { return s; }) : c.at;
    auto set = set_list_item(list, c.item, place, "pillar");
    // Success counts as the empty sentence, so one comparison covers both outcomes.
    EXPECT_EQ(set ? std::string() : set.error(), c.refused);
    // For a refused row `after` is left empty and the list must equal its original.
    EXPECT_EQ(list, c.refused.empty() ? c.after : c.list);
  }
  V three{"a", "b", "c"};
  // 5 is past the end of three items, so there is an error to read, and the list keeps its items
  // for the next step.
  EXPECT_EQ(remove_list_item(three, 5, "pillar").error(), "There is no pillar at 5: the draft has 3 (0 to 2).");
  ASSERT_TRUE(remove_list_item(three, 1, "pillar"));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(three, (V{"a", "c"}));
  V one{"a"};
  ASSERT_TRUE(remove_list_item(one, 0, "goal"));
  EXPECT_TRUE(one.empty());
  // Place 0 was valid a moment ago; now that the list has been emptied it gets the sentence for a
  // draft with none.
  EXPECT_EQ(remove_list_item(one, 0, "goal").error(), "There is no goal at 0: the draft has none.");

  // These words go into refusals and aren't the JSON names: channels is "channel note" and, below,
  // expertise is "area of expertise".
  const std::pair<OrgList, const char*> org_words[] = {
      {OrgList::alternatives, "alternative"}, {OrgList::differentiators, "differentiator"},
      {OrgList::audiences, "audience"},       {OrgList::messages, "message"},
      {OrgList::pillars, "pillar"},           {OrgList::examples, "example"},
      {OrgList::goals, "goal"},               {OrgList::channels, "channel note"}};
  for (const auto& [list, word] : org_words) EXPECT_EQ(kind_word(list), word);
  const std::pair<MemberList, const char*> member_words[] = {
      {MemberList::expertise, "area of expertise"}, {MemberList::facts, "fact"},
      {MemberList::goals, "goal"},                  {MemberList::org_pillars, "org pillar"},
      {MemberList::pillars, "pillar"},              {MemberList::examples, "example"}};
  for (const auto& [list, word] : member_words) EXPECT_EQ(kind_word(list), word);
}

// ---------------------------------------------------------------- schemas

const Plain& golden_defs() {
  // A function-local static, so the file is read and parsed on first use and later calls share the
  // one object.
  static const Plain defs = [] {
    // The path climbs out of the desktop sources to a file of the core package. If it can't be
    // opened the text stays empty, and parsing that throws, so the test fails instead of comparing
    // with nothing.
    std::ifstream in(
        plovern_testing::desktop_source_file("../packages/core/strategy/testdata/strategy_defs.json"));
    std::stringstream text;
    text << in.rdbuf();
    return Plain::parse(text.str());
  }();
  return defs;
}

// Keeps the literal roots below short: they state a schema without its $defs, which are added
// here. `defs` is taken by value, so it can be moved in.
Plain with_defs(const char* root, Plain defs) {
  Plain out = Plain::parse(root);
  out["$defs"] = std::move(defs);
  return out;
}

Plain schema_of(const json::SchemaPtr& schema) {
  // Parses the dumped text again as Plain, where object keys compare in any order. Arrays still
  // compare in order, so the order of enum, required and oneOf counts.
  return Plain::parse(schema->dump());
}

// `auto` with braces makes this an initializer_list of const char*. At namespace scope its array
// lives as long as the program, so the list can be handed to merged later. The names are keys of
// the golden file and must match it exactly, with the namespace prefix where it has one.
const auto pillar_defs = {"Pillar", "plovern_core::strategy::pillars::Purpose",
                          "plovern_core::strategy::pillars::Format"};
const auto voice_defs = {"Voice", "Trait", "Tone", "Situation"};
const auto style_defs = {"Style",
                         "Language",
                         "Preference",
                         "plovern_core::strategy::style::Emoji",
                         "plovern_core::strategy::style::Links",
                         "Length",
                         "plovern_core::strategy::style::Spelling"};
const auto example_defs = {"Example", "plovern_core::strategy::examples::Verdict"};

// Picks the named definitions out of the golden file. The callers list precisely those they
// expect, so a definition too many or too few in the generated schema fails the comparison.
Plain merged(std::initializer_list<std::initializer_list<const char*>> groups) {
  Plain out = Plain::object();
  // at() throws on a name the golden file lacks, so a mistyped name can't slip in as null. A name
  // listed in two groups would be stored once.
  for (const auto& g : groups)
    for (const char* n : g) out[n] = golden_defs().at(n);
  return out;
}

// Compares the generated schemas with complete literals, descriptions included, so a changed doc
// text, field or order of kinds shows up here.
TEST(DraftSchemas, ChangesItemsAndLists) {
  ASSERT_FALSE(golden_defs().empty());
  // Each of the ten parts may be left out: its default is null, a record is a $ref or null, and a
  // list has the type array or null. additionalProperties is false, so a misspelt part doesn't
  // validate.
  const char* org_change = R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "StrategyChange",
    "description": "A change to the org's strategy, part by part: each part given replaces the one it had, each\nleft out stays. In JSON, a new tone and nothing else:\n`{ \"voice\": { \"traits\": [ … ], \"tone\": { \"serious\": 1 }, \"situations\": [] } }`.",
    "type": "object", "additionalProperties": false,
    "properties": {
      "positioning": {"anyOf": [{"$ref": "#/$defs/Positioning"}, {"type": "null"}], "default": null},
      "audiences": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Audience"}, "default": null},
      "messaging": {"anyOf": [{"$ref": "#/$defs/Messaging"}, {"type": "null"}], "default": null},
      "pillars": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Pillar"}, "default": null},
      "voice": {"anyOf": [{"$ref": "#/$defs/Voice"}, {"type": "null"}], "default": null},
      "style": {"anyOf": [{"$ref": "#/$defs/Style"}, {"type": "null"}], "default": null},
      "examples": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Example"}, "default": null},
      "goals": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Goal"}, "default": null},
      "channels": {"type": ["array", "null"], "items": {"$ref": "#/$defs/ChannelNote"}, "default": null},
      "designSystem": {"type": ["array", "null"], "items": {"type": "string"}, "default": null}
    }})";
  // The $defs go beyond what the root names: Proof, Trait and Format have no $ref in the literal
  // above but are expected as well.
  EXPECT_EQ(schema_of(json::root_schema<strategy::StrategyChange>()),
            with_defs(org_change, merged({{"Positioning", "Alternative", "Differentiator", "Audience", "Messaging",
                                           "Message", "Proof"},
                                          pillar_defs,
                                          voice_defs,
                                          style_defs,
                                          example_defs,
                                          {"Goal", "ChannelNote"}})));

  // role and instructions are plain text with the type string or null. By the description an empty
  // text clears the part, so "" and null don't mean the same: null is the default, as for a part
  // left out.
  const char* own_change = R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "OwnStrategyChange",
    "description": "A change to the member's own strategy, part by part, as [`StrategyChange`]; an empty `role`\nor `instructions` clears it.",
    "type": "object", "additionalProperties": false,
    "properties": {
      "role": {"type": ["string", "null"], "default": null},
      "expertise": {"type": ["array", "null"], "items": {"type": "string"}, "default": null},
      "facts": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Fact"}, "default": null},
      "goals": {"type": ["array", "null"], "items": {"$ref": "#/$defs/plovern_core::strategy::member::Aim"}, "default": null},
      "orgPillars": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Pick"}, "default": null},
      "pillars": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Pillar"}, "default": null},
      "voice": {"anyOf": [{"$ref": "#/$defs/Voice"}, {"type": "null"}], "default": null},
      "style": {"anyOf": [{"$ref": "#/$defs/Style"}, {"type": "null"}], "default": null},
      "examples": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Example"}, "default": null},
      "instructions": {"type": ["string", "null"], "default": null}
    }})";
  // Pillars, voice, style and examples use the same groups as the org's change; Fact, Aim and Pick
  // are the member's own.
  EXPECT_EQ(schema_of(json::root_schema<strategy::OwnStrategyChange>()),
            with_defs(own_change, merged({{"Fact", "plovern_core::strategy::member::Aim", "Pick"},
                                          pillar_defs,
                                          voice_defs,
                                          style_defs,
                                          example_defs})));

  // One oneOf entry per kind, in the order of OrgKind, told apart by the const of kind; the first
  // three share the type string. Both keys are required, in line with the readers' "missing field"
  // refusals, and additionalProperties isn't set, which agrees with the extra key the reader
  // ignores.
  const char* org_item = R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "OrgItem",
    "description": "One item of the org's strategy to set, by its kind. In JSON, its kind and its value:\n\n```json\n{ \"kind\": \"category\", \"value\": \"AI hiring agent\" }\n{ \"kind\": \"audience\", \"value\": { \"id\": \"recruiters\", \"name\": \"In-house tech recruiters\", … } }\n{ \"kind\": \"goal\", \"value\": { \"what\": \"demo requests\", \"measure\": \"40 a quarter\" } }\n```",
    "oneOf": [
      {"type": "object", "properties": {"kind": {"type": "string", "const": "one-liner"}, "value": {"type": "string"}}, "required": ["kind", "value"], "description": "The positioning's one line: what the org does, for whom. Empty clears it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "category"}, "value": {"type": "string"}}, "required": ["kind", "value"], "description": "The positioning's category, as buyers name it. Empty clears it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "value-proposition"}, "value": {"type": "string"}}, "required": ["kind", "value"], "description": "The messaging's value proposition. Empty clears it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "alternative"}, "value": {"$ref": "#/$defs/Alternative"}}, "required": ["kind", "value"], "description": "What customers would use instead, and why."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "differentiator"}, "value": {"$ref": "#/$defs/Differentiator"}}, "required": ["kind", "value"], "description": "What only the org does, and what it gives."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "audience"}, "value": {"$ref": "#/$defs/Audience"}}, "required": ["kind", "value"], "description": "One kind of reader; one with the id of one there replaces it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "message"}, "value": {"$ref": "#/$defs/Message"}}, "required": ["kind", "value"], "description": "A key message with its proof."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "pillar"}, "value": {"$ref": "#/$defs/Pillar"}}, "required": ["kind", "value"], "description": "What the org posts about; one with the id of one there replaces it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "example"}, "value": {"$ref": "#/$defs/Example"}}, "required": ["kind", "value"], "description": "A post that gets it right, or wrong, and why."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "goal"}, "value": {"$ref": "#/$defs/Goal"}}, "required": ["kind", "value"], "description": "What posting is for."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "channel"}, "value": {"$ref": "#/$defs/ChannelNote"}}, "required": ["kind", "value"], "description": "How often, and how, on one channel."}
    ]})";
  // No voice or style definitions here: those parts have no item kind and are changed as a whole.
  EXPECT_EQ(schema_of(json::root_schema<OrgItem>()),
            with_defs(org_item, merged({{"Alternative", "Differentiator", "Audience", "Message", "Proof"},
                                        pillar_defs,
                                        example_defs,
                                        {"Goal", "ChannelNote"}})));

  // role, instructions and expertise are strings, and goal refers to Aim under its full name. The
  // line breaks within the goal and org-pillar descriptions come from the texts in
  // description<MemberKind> and have to match them.
  const char* member_item = R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "MemberItem",
    "description": "One item of a member's own strategy to set, by its kind. In JSON, its kind and its value:\n\n```json\n{ \"kind\": \"role\", \"value\": \"Head of Payroll Compliance\" }\n{ \"kind\": \"expertise\", \"value\": \"payroll law in the Gulf\" }\n{ \"kind\": \"org-pillar\", \"value\": { \"id\": \"fear\", \"share\": 50 } }\n```",
    "oneOf": [
      {"type": "object", "properties": {"kind": {"type": "string", "const": "role"}, "value": {"type": "string"}}, "required": ["kind", "value"], "description": "Their role, as they would put it under their name. Empty clears it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "instructions"}, "value": {"type": "string"}}, "required": ["kind", "value"], "description": "Anything else to keep in mind writing for them. Empty clears it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "expertise"}, "value": {"type": "string"}}, "required": ["kind", "value"], "description": "One thing they know best; one already there stays where it is."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "fact"}, "value": {"$ref": "#/$defs/Fact"}}, "required": ["kind", "value"], "description": "A fact about them that may be stated, and where it comes from."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "goal"}, "value": {"$ref": "#/$defs/plovern_core::strategy::member::Aim"}}, "required": ["kind", "value"], "description": "Why they post: \"thought-leadership\", \"hiring\", \"sales\" or \"community\"; one already there\nstays where it is."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "org-pillar"}, "value": {"$ref": "#/$defs/Pick"}}, "required": ["kind", "value"], "description": "One of the org's pillars they speak to, by its id, with their share of it; one with the id\nof one there replaces it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "pillar"}, "value": {"$ref": "#/$defs/Pillar"}}, "required": ["kind", "value"], "description": "A pillar of their own; one with the id of one there replaces it."},
      {"type": "object", "properties": {"kind": {"type": "string", "const": "example"}, "value": {"$ref": "#/$defs/Example"}}, "required": ["kind", "value"], "description": "A post of theirs that gets it right, or wrong, and why."}
    ]})";
  EXPECT_EQ(schema_of(json::root_schema<MemberItem>()),
            with_defs(member_item,
                      merged({{"Fact", "plovern_core::strategy::member::Aim", "Pick"}, pillar_defs, example_defs})));

  // A flat string enum with no oneOf, as the values have no texts of their own. $defs is expected
  // even though it is empty, and with nothing to take from the golden file the literal is parsed
  // directly.
  EXPECT_EQ(schema_of(json::root_schema<OrgList>()), Plain::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "OrgList",
    "description": "A list of the org's strategy's items, to remove one from.", "type": "string",
    "enum": ["alternatives", "differentiators", "audiences", "messages", "pillars", "examples", "goals", "channels"],
    "$defs": {}})"));
  // The words are the JSON ones from description<MemberList>, so org_pillars appears with its
  // hyphen.
  EXPECT_EQ(schema_of(json::root_schema<MemberList>()), Plain::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "title": "MemberList",
    "description": "A list of a member's own strategy's items, to remove one from.", "type": "string",
    "enum": ["expertise", "facts", "goals", "org-pillars", "pillars", "examples"], "$defs": {}})"));
}

}  // namespace
}  // namespace plovern_lib::state::drafting

// Golden forms of the strategy records and the reading messages of each.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "strategy/member.h"
#include "strategy/org.h"
#include "strategy/versions.h"

namespace plovern_core::strategy {
namespace {
using json::Json;

// What a default `Style` is written as. Every key stands there even when nothing is set: unset
// optionals as `null`, lists as `[]`, and the nested `length` as an object with its own two keys.
// The comparisons are on text, so the order of the keys is checked as well.
const std::string empty_style =
    R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":null,"ownHashtags":[],"links":null,)"
    R"("mentions":null,"length":{"comment":null,"post":null},"spelling":null,"formatting":null})";
// The tone is a nested record, so it is written with four `null` values and never as `null`
// itself.
const std::string empty_voice =
    R"({"traits":[],"tone":{"serious":null,"formal":null,"respectful":null,"matterOfFact":null},"situations":[]})";
// The first piece of `empty_strategy` below, and the expected text of an empty positioning read by
// itself.
const std::string empty_positioning =
    R"({"oneLiner":null,"category":null,"alternatives":[],"differentiators":[]})";
// `id` and `name` are plain strings and are written as `""`, where the optional `about`, `goal`
// and `share` are written as `null`.
const std::string empty_pillar =
    R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":null,"topics":[],"formats":[]})";
// Built from the texts above, so it must stay below them: globals in one source file are
// initialised from top to bottom, and an earlier place would join strings not yet constructed. A
// key added to the voice, style or positioning is then changed once, above, and not here.
const std::string empty_strategy = R"({"positioning":)" + empty_positioning +
                                   R"(,"audiences":[],"messaging":{"valueProposition":null,"messages":[]},)"
                                   R"("pillars":[],"voice":)" +
                                   empty_voice + R"(,"style":)" + empty_style +
                                   R"(,"examples":[],"goals":[],"channels":[],"designSystem":[]})";
// Shares the voice and style texts with the org's form, as both strategies hold the same records.
// `role` and `instructions` are the two optionals here, and so the two `null` values at this
// level.
const std::string empty_member =
    R"({"role":null,"expertise":[],"facts":[],"goals":[],"orgPillars":[],"pillars":[],)"
    R"("voice":)" +
    empty_voice + R"(,"style":)" + empty_style + R"(,"examples":[],"instructions":null})";

// The tail of the message for an unknown key. It lists the fields in the order of the description,
// so a field added to or moved in `Strategy` must be changed here too.
const std::string strategy_keys =
    "one of `positioning`, `audiences`, `messaging`, `pillars`, `voice`, `style`, `examples`, `goals`, "
    "`channels`, `designSystem`";
// The same for a member's strategy. The names are the JSON keys, such as `orgPillars`, not the C++
// members.
const std::string member_keys =
    "one of `role`, `expertise`, `facts`, `goals`, `orgPillars`, `pillars`, `voice`, `style`, `examples`, "
    "`instructions`";
// A record with three or more keys is listed after "one of", as here; one with two reads "`code`
// or `notes`", which the cases below spell out in place.
const std::string style_keys =
    "one of `languages`, `prefer`, `avoid`, `emoji`, `hashtags`, `ownHashtags`, `links`, `mentions`, "
    "`length`, "
    "`spelling`, `formatting`";

// The text written back, or "! " and the message (from text, without its
// position; the position is checked apart).
std::string strip_position(std::string message) {
  const auto at = message.rfind(" at line ");
  if (at != std::string::npos) message.resize(at);
  return message;
}
// Reads JSON text straight into `T` and writes the record back, so one string shows either what
// was understood or why it was refused. Missing keys show up as their defaults in the output. The
// "! " keeps a message from being taken for written JSON, which cannot begin that way.
template <class T>
std::string via_text(std::string_view in) {
  auto r = json::from_text<T>(in);
  return r ? json::to_text(*r) : "! " + strip_position(r.error());
}
// Parses to a `Json` value first and reads `T` from that. The two routes differ where the parsed
// value has lost something or knows more: a repeated key is already merged, and the length of an
// array is known in advance. Messages from here carry no position, so nothing is stripped.
template <class T>
std::string via_value(std::string_view in) {
  auto r = json::from_value<T>(Json::parse(in));
  return r ? json::to_text(*r) : "! " + r.error();
}

using Reader = std::string (*)(std::string_view);
// One line of a table: an input, the route it takes and the text expected. `Reader` is a plain
// function pointer, so `via_text<Style>` and `via_value<Voice>` have the same type and cases for
// different records can share a table.
struct Case {
  // Printed with the input when the case fails; it plays no part in the comparison.
  const char* name;
  Reader read;
  std::string in;
  std::string out;  // what is written back, or "! " and the message
};

// Uses EXPECT, not ASSERT, so a failing case does not hide the ones after it.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.read(c.in), c.out) << c.name << ": " << c.in;
}

using member::MemberStrategy;
using org::Strategy;
using style::Style;
using voice::Voice;

// Pins the written form of records nobody has filled. Other tests use these same strings as
// expected output, so a failure here explains many failures there.
TEST(StrategyGolden, EmptyRecordsWriteEveryKey) {
  EXPECT_EQ(json::to_text(Strategy{}), empty_strategy);
  EXPECT_EQ(json::to_text(MemberStrategy{}), empty_member);
  // Goes by way of a `Json` value and must give the same text, which shows that the value keeps
  // the keys in the order they were written.
  EXPECT_EQ(json::to_text(json::to_json(Strategy{})), empty_strategy);
  // Pretty, for a reader of this test: the ten keys in order.
  EXPECT_EQ(json::to_json(Strategy{}).front(), Json::parse(empty_positioning));
}

// Checks the style record on its own, then that long lists survive a round trip.
TEST(StrategyRecords, Style) {
  // `hashtags` shows the rules for a small number: 0 is set and differs from `null`, 255 is the
  // largest that fits, and 256, -1 and 1.5 are refused. An optional takes `null` for unset, but
  // `length` is a plain record, so `{}` is fine and `null` is not. For an array that is too long
  // the routes differ: the text route says "trailing characters", the value route gives the full
  // length. A short array fills fields in order, so the third element of "array of three" lands in
  // `avoid`.
  run({
      {"empty object", via_text<Style>, "{}", empty_style},
      {"empty array", via_value<Style>, "[]", empty_style},
      {"hashtags 0 is set", via_text<Style>, R"({"hashtags":0})",
       R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":0,"ownHashtags":[],"links":null,)"
       R"("mentions":null,"length":{"comment":null,"post":null},"spelling":null,"formatting":null})"},
      {"hashtags 255", via_text<Style>, R"({"hashtags":255})",
       R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":255,"ownHashtags":[],"links":null,)"
       R"("mentions":null,"length":{"comment":null,"post":null},"spelling":null,"formatting":null})"},
      {"hashtags 256", via_text<Style>, R"({"hashtags":256})", "! invalid value: integer `256`, expected u8"},
      {"hashtags -1", via_value<Style>, R"({"hashtags":-1})", "! invalid value: integer `-1`, expected u8"},
      {"hashtags fraction", via_text<Style>, R"({"hashtags":1.5})",
       "! invalid type: floating point `1.5`, expected u8"},
      {"hashtags null", via_text<Style>, R"({"hashtags":null})", empty_style},
      {"length empty", via_text<Style>, R"({"length":{}})", empty_style},
      {"length null", via_text<Style>, R"({"length":null})", "! invalid type: null, expected struct Length"},
      {"length too wide", via_text<Style>, R"({"length":{"post":4294967296}})",
       "! invalid value: integer `4294967296`, expected u32"},
      {"length array too long, text", via_text<Style>, R"({"length":[1,2,3]})", "! trailing characters"},
      {"length array too long, value", via_value<Style>, R"({"length":[1,2,3]})",
       "! invalid length 3, expected fewer elements in array"},
      {"emoji capitalised", via_text<Style>, R"({"emoji":"Never"})",
       "! unknown variant `Never`, expected one of `never`, `mirror`, `sparing`, `free`"},
      {"spelling as a language tag", via_value<Style>, R"({"spelling":"en-GB"})",
       "! unknown variant `en-GB`, expected `us` or `uk`"},
      {"links unknown", via_text<Style>, R"({"links":"inline"})",
       "! unknown variant `inline`, expected one of `in-post`, `first-comment`, `never`"},
      {"emoji as an object", via_value<Style>, R"({"emoji":{"never":null}})",
       "! invalid type: map, expected a string"},
      {"emoji null", via_text<Style>, R"({"emoji":null})", empty_style},
      {"language with notes only", via_text<style::Language>, R"({"notes":"x"})",
       R"({"code":"","notes":"x"})"},
      {"preference with term only", via_text<style::Preference>, R"({"term":"customers"})",
       R"({"term":"customers","insteadOf":[]})"},
      {"array of three", via_text<Style>, R"([[{"code":"en"}],[],["delve"]])",
       R"({"languages":[{"code":"en","notes":null}],"prefer":[],"avoid":["delve"],"emoji":null,"hashtags":null,)"
       R"("ownHashtags":[],"links":null,"mentions":null,"length":{"comment":null,"post":null},"spelling":null,)"
       R"("formatting":null})"},
      {"unknown key", via_text<Style>, R"({"Avoid":[]})", "! unknown field `Avoid`, expected " + style_keys},
      {"language unknown key", via_text<style::Language>, R"({"name":"x"})",
       "! unknown field `name`, expected `code` or `notes`"},
      {"preference unknown key", via_text<style::Preference>, R"({"instead":[]})",
       "! unknown field `instead`, expected `term` or `insteadOf`"},
      {"length unknown key", via_text<style::Length>, R"({"reply":1})",
       "! unknown field `reply`, expected `comment` or `post`"},
      {"avoid null", via_text<Style>, R"({"avoid":null})", "! invalid type: null, expected a sequence"},
      {"insteadOf null", via_text<style::Preference>, R"({"insteadOf":null})",
       "! invalid type: null, expected a sequence"},
      {"code null", via_text<style::Language>, R"({"code":null})", "! invalid type: null, expected a string"},
      {"style as a string", via_text<Style>, R"("x")", "! invalid type: string \"x\", expected struct Style"},
      {"language as a number", via_text<Style>, R"({"languages":[3]})",
       "! invalid type: integer `3`, expected struct Language"},
      {"preference as a boolean", via_value<Style>, R"({"prefer":[true]})",
       "! invalid type: boolean `true`, expected struct Preference"},
      {"duplicate key, text", via_text<Style>, R"({"avoid":[],"avoid":["x"]})", "! duplicate field `avoid`"},
      {"array too long", via_value<Style>, "[[],[],[],null,null,[],null,null,{},null,null,null]",
       "! invalid length 12, expected fewer elements in array"},
  });
  // Longer lists than the documentation asks for are kept.
  Style many;
  // The new entries are default records, so this also shows that a language with an empty code can
  // be written and read.
  many.languages.resize(6);
  many.prefer.resize(31);
  many.avoid.assign(51, "x");
  auto back = json::from_text<Style>(json::to_text(many));
  // An ASSERT because the next line dereferences `back`, which holds no style if the reading
  // failed.
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, many);
}

TEST(StrategyRecords, Voice) {
  // The two halves of an otherwise empty voice. The case puts the tone's own JSON between them, so
  // the expected text shows the nested object alone.
  const std::string tone_prefix = R"({"traits":[],"tone":)";
  const std::string tone_suffix = R"(,"situations":[]})";
  // Tones are signed 8-bit numbers, and only that range is checked: 3, -5 and 127 are kept, 128
  // and -129 refused. Nothing is converted either, so `"1"` and `true` are refused for a number.
  // The nested records follow the rules of the outer one: exact keys, a positional array form, and
  // `null` refused for strings, lists and records that are not optional.
  run({
      {"empty", via_text<Voice>, "{}", empty_voice},
      {"formal 0", via_text<Voice>, R"({"tone":{"formal":0}})",
       tone_prefix + R"({"serious":null,"formal":0,"respectful":null,"matterOfFact":null})" + tone_suffix},
      {"serious 3", via_text<voice::Tone>, R"({"serious":3})",
       R"({"serious":3,"formal":null,"respectful":null,"matterOfFact":null})"},
      {"serious -5", via_text<voice::Tone>, R"({"serious":-5})",
       R"({"serious":-5,"formal":null,"respectful":null,"matterOfFact":null})"},
      {"serious 127", via_value<voice::Tone>, R"({"serious":127})",
       R"({"serious":127,"formal":null,"respectful":null,"matterOfFact":null})"},
      {"serious 128", via_text<voice::Tone>, R"({"serious":128})",
       "! invalid value: integer `128`, expected i8"},
      {"serious -129", via_value<voice::Tone>, R"({"serious":-129})",
       "! invalid value: integer `-129`, expected i8"},
      {"serious 1.5", via_text<voice::Tone>, R"({"serious":1.5})",
       "! invalid type: floating point `1.5`, expected i8"},
      {"serious as text", via_text<voice::Tone>, R"({"serious":"1"})",
       "! invalid type: string \"1\", expected i8"},
      {"serious as boolean", via_text<voice::Tone>, R"({"serious":true})",
       "! invalid type: boolean `true`, expected i8"},
      {"tone of one value", via_text<voice::Tone>, "[1]",
       R"({"serious":1,"formal":null,"respectful":null,"matterOfFact":null})"},
      {"tone of five values, text", via_text<voice::Tone>, "[1,2,3,4,5]", "! trailing characters"},
      {"tone of five values, value", via_value<voice::Tone>, "[1,2,3,4,5]",
       "! invalid length 5, expected fewer elements in array"},
      {"trait with is only", via_text<voice::Trait>, R"({"is":"warm"})",
       R"({"is":"warm","isNot":null,"example":null})"},
      {"trait empty", via_text<voice::Trait>, "{}", R"({"is":"","isNot":null,"example":null})"},
      {"trait key in lower case", via_text<voice::Trait>, R"({"isnot":"x"})",
       "! unknown field `isnot`, expected one of `is`, `isNot`, `example`"},
      {"situation as two texts", via_text<voice::Situation>, R"(["an outage","Own it."])",
       R"({"when":"an outage","how":"Own it."})"},
      {"situation with how only", via_text<voice::Situation>, R"({"how":"x"})", R"({"when":"","how":"x"})"},
      {"situation unknown key", via_text<voice::Situation>, R"({"then":"x"})",
       "! unknown field `then`, expected `when` or `how`"},
      {"voice unknown key", via_text<Voice>, R"({"tones":{}})",
       "! unknown field `tones`, expected one of `traits`, `tone`, `situations`"},
      {"tone unknown key", via_text<voice::Tone>, R"({"funny":1})",
       "! unknown field `funny`, expected one of `serious`, `formal`, `respectful`, `matterOfFact`"},
      {"traits null", via_text<Voice>, R"({"traits":null})", "! invalid type: null, expected a sequence"},
      {"situations as an object", via_text<Voice>, R"({"situations":{}})",
       "! invalid type: map, expected a sequence"},
      {"tone null", via_text<Voice>, R"({"tone":null})", "! invalid type: null, expected struct Tone"},
      {"is null", via_text<voice::Trait>, R"({"is":null})", "! invalid type: null, expected a string"},
      {"when null", via_text<voice::Situation>, R"({"when":null})",
       "! invalid type: null, expected a string"},
      {"voice as a number", via_text<Voice>, "1", "! invalid type: integer `1`, expected struct Voice"},
      {"trait as a string", via_text<Voice>, R"({"traits":["x"]})",
       "! invalid type: string \"x\", expected struct Trait"},
      {"situation too long", via_value<voice::Situation>, R"(["a","b","c"])",
       "! invalid length 3, expected fewer elements in array"},
      {"voice too long", via_text<Voice>, "[[],{},[],1]", "! trailing characters"},
  });
  // Five traits and seven situations, all empty, must come back equal. The comparison is on the
  // records, not on their text.
  Voice many;
  many.traits.resize(5);
  many.situations.resize(7);
  EXPECT_EQ(json::from_text<Voice>(json::to_text(many)).value(), many);
}

TEST(StrategyRecords, PillarsAndExamples) {
  using examples::Example;
  using pillars::Pillar;
  // All five keys of an example, for the unknown-key case at the end of the table.
  const std::string example_keys = "one of `refId`, `text`, `verdict`, `pillarId`, `why`";
  // A pillar may leave out any field, but an example must have `verdict` and `why`. The number in
  // "invalid length" is then the zero-based place of the first required field without an element.
  // With three elements, `pillarId` at 3 is passed over and `why` at 4 is missing, hence "length
  // 4" for an array of three. With two elements, `verdict` at 2 is missing, hence 2. The message
  // for `4e1` shows the value as read, `40.0`: a number written with an exponent counts as a
  // fraction even when it is whole.
  run({
      {"empty object", via_text<Pillar>, "{}", empty_pillar},
      {"empty array", via_text<Pillar>, "[]", empty_pillar},
      {"two texts", via_text<Pillar>, R"(["fear","Payroll without fear"])",
       R"({"id":"fear","name":"Payroll without fear","about":null,"audienceIds":[],"goal":null,"share":null,)"
       R"("topics":[],"formats":[]})"},
      {"nine elements, text", via_text<Pillar>, R"(["","",null,[],null,null,[],[],1])",
       "! trailing characters"},
      {"nine elements, value", via_value<Pillar>, R"(["","",null,[],null,null,[],[],1])",
       "! invalid length 9, expected fewer elements in array"},
      {"share 0", via_text<Pillar>, R"({"share":0})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":0,"topics":[],"formats":[]})"},
      {"share 255", via_text<Pillar>, R"({"share":255})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":255,"topics":[],"formats":[]})"},
      {"share 256", via_text<Pillar>, R"({"share":256})", "! invalid value: integer `256`, expected u8"},
      {"share -1", via_text<Pillar>, R"({"share":-1})", "! invalid value: integer `-1`, expected u8"},
      {"share 40.5", via_text<Pillar>, R"({"share":40.5})",
       "! invalid type: floating point `40.5`, expected u8"},
      {"share 40.0", via_text<Pillar>, R"({"share":40.0})",
       "! invalid type: floating point `40.0`, expected u8"},
      {"share 4e1", via_text<Pillar>, R"({"share":4e1})",
       "! invalid type: floating point `40.0`, expected u8"},
      {"share null", via_value<Pillar>, R"({"share":null})", empty_pillar},
      {"goal capitalised", via_text<Pillar>, R"({"goal":"Trust"})",
       "! unknown variant `Trust`, expected one of `awareness`, `trust`, `demand`, `hiring`, `community`"},
      {"format twice", via_text<Pillar>, R"({"formats":["text","text"]})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":null,"topics":[],)"
       R"("formats":["text","text"]})"},
      {"format unknown", via_text<Pillar>, R"({"formats":["carousel"]})",
       "! unknown variant `carousel`, expected one of `text`, `image`, `video`, `document`"},
      {"pillar unknown key", via_text<Pillar>, R"({"title":"x"})",
       "! unknown field `title`, expected one of `id`, `name`, `about`, `audienceIds`, `goal`, `share`, "
       "`topics`, "
       "`formats`"},
      {"pillar as a string", via_text<Pillar>, R"("fear")",
       "! invalid type: string \"fear\", expected struct Pillar"},
      {"example with neither ref nor text", via_text<Example>, R"({"verdict":"bad","why":"x"})",
       R"({"refId":null,"text":null,"verdict":"bad","pillarId":null,"why":"x"})"},
      {"example without why", via_text<Example>, R"({"verdict":"good"})", "! missing field `why`"},
      {"example without both", via_text<Example>, R"({})", "! missing field `verdict`"},
      {"verdict null", via_text<Example>, R"({"verdict":null,"why":"x"})",
       "! invalid type: null, expected a string"},
      {"verdict capitalised", via_text<Example>, R"({"verdict":"Good","why":"x"})",
       "! unknown variant `Good`, expected `good` or `bad`"},
      {"example of three", via_text<Example>, R"(["r1",null,"good"])",
       "! invalid length 4, expected struct Example with 5 elements"},
      {"example of four", via_value<Example>, R"(["r1",null,"good",null])",
       "! invalid length 4, expected struct Example with 5 elements"},
      {"example of two", via_value<Example>, R"(["r1",null])",
       "! invalid length 2, expected struct Example with 5 elements"},
      {"example of five", via_text<Example>, R"(["r1",null,"good",null,"x"])",
       R"({"refId":"r1","text":null,"verdict":"good","pillarId":null,"why":"x"})"},
      {"example of six, text", via_text<Example>, R"(["r1",null,"good",null,"x",1])",
       "! trailing characters"},
      {"example of six, value", via_value<Example>, R"(["r1",null,"good",null,"x",1])",
       "! invalid length 6, expected fewer elements in array"},
      {"example with a title", via_text<Example>, R"({"title":"x","verdict":"good","why":"x"})",
       "! unknown field `title`, expected " + example_keys},
      {"example as a number", via_text<Example>, "7", "! invalid type: integer `7`, expected struct Example"},
  });
  // Limits in the documentation are not checks: all of this reads and writes back unchanged.
  Strategy loose;
  // Each line below breaks one rule that the descriptions state in words.
  loose.pillars.resize(2);
  // Two pillars with one id, where the text of `id` says it is unique in its strategy.
  loose.pillars[0].id = loose.pillars[1].id = "same";
  // With the next line the shares add up to 180, above the 100 that the text of `share` gives as
  // the most.
  loose.pillars[0].share = 90;
  loose.pillars[1].share = 90;
  // No audience has this id, as the strategy has none at all.
  loose.pillars[0].audience_ids = {"nobody"};
  // One more than the ten topics the description speaks of.
  loose.pillars[0].topics.assign(11, "t");
  EXPECT_EQ(json::from_text<Strategy>(json::to_text(loose)).value(), loose);
}

TEST(StrategyRecords, PositioningAudiencesMessaging) {
  using org::Audience;
  using org::Positioning;
  // `primary` is a plain boolean, so it is written as `false` when missing and, unlike an
  // optional, refuses `null`.
  const std::string empty_audience =
      R"({"id":"","name":"","roles":[],"goals":[],"pains":[],"objections":[],"primary":false})";
  // Goes through the records that make up the org's market position and message, by themselves and
  // inside a strategy. `null` is accepted for an optional such as `oneLiner` but not for the
  // positioning around it. Keys differing by one letter or a capital are refused, which keeps a
  // typing slip such as `oneliner` from passing as a field left out. A repeated key is refused on
  // the text route even when both values are equal. A proof has four fields, so a fifth element is
  // too many even when it is `null`.
  run({
      {"empty positioning", via_text<Positioning>, "{}", empty_positioning},
      {"oneLiner null", via_text<Positioning>, R"({"oneLiner":null})", empty_positioning},
      {"alternatives null", via_text<Positioning>, R"({"alternatives":null})",
       "! invalid type: null, expected a sequence"},
      {"positioning null in a strategy", via_text<Strategy>, R"({"positioning":null})",
       "! invalid type: null, expected struct Positioning"},
      {"positioning null in a strategy, value", via_value<Strategy>, R"({"positioning":null})",
       "! invalid type: null, expected struct Positioning"},
      {"alternative with why only", via_text<org::Alternative>, R"({"why":"free"})",
       R"({"name":"","why":"free"})"},
      {"alternative with name only", via_text<org::Alternative>, R"({"name":"sheets"})",
       R"({"name":"sheets","why":null})"},
      {"alternative name null", via_text<org::Alternative>, R"({"name":null})",
       "! invalid type: null, expected a string"},
      {"differentiator Value", via_text<org::Differentiator>, R"({"Value":"x"})",
       "! unknown field `Value`, expected `attribute` or `value`"},
      {"differentiator values", via_text<org::Differentiator>, R"({"attribute":"a","values":"x"})",
       "! unknown field `values`, expected `attribute` or `value`"},
      {"positioning of two texts", via_text<Positioning>, R"(["one","cat"])",
       R"({"oneLiner":"one","category":"cat","alternatives":[],"differentiators":[]})"},
      {"positioning of five, text", via_text<Positioning>, R"([null,null,[],[],1])", "! trailing characters"},
      {"positioning of five, value", via_value<Positioning>, R"([null,null,[],[],1])",
       "! invalid length 5, expected fewer elements in array"},
      {"positioning unknown key", via_text<Positioning>, R"({"oneliner":"x"})",
       "! unknown field `oneliner`, expected one of `oneLiner`, `category`, `alternatives`, "
       "`differentiators`"},
      {"duplicate equal values", via_text<Positioning>, R"({"category":"x","category":"x"})",
       "! duplicate field `category`"},
      {"positioning as a boolean", via_text<Positioning>, "false",
       "! invalid type: boolean `false`, expected struct Positioning"},
      {"alternative as a string", via_text<Positioning>, R"({"alternatives":["x"]})",
       "! invalid type: string \"x\", expected struct Alternative"},
      {"differentiator as null", via_text<Positioning>, R"({"differentiators":[null]})",
       "! invalid type: null, expected struct Differentiator"},
      {"empty audience", via_text<Audience>, "{}", empty_audience},
      {"audience of two texts", via_text<Audience>, R"(["founders","Founders"])",
       R"({"id":"founders","name":"Founders","roles":[],"goals":[],"pains":[],"objections":[],"primary":false})"},
      {"audience of eight", via_value<Audience>, R"(["","",[],[],[],[],false,1])",
       "! invalid length 8, expected fewer elements in array"},
      {"primary null", via_text<Audience>, R"({"primary":null})", "! invalid type: null, expected a boolean"},
      {"primary as text", via_text<Audience>, R"({"primary":"yes"})",
       "! invalid type: string \"yes\", expected a boolean"},
      {"audience role", via_text<Audience>, R"({"role":"CEO"})",
       "! unknown field `role`, expected one of `id`, `name`, `roles`, `goals`, `pains`, `objections`, "
       "`primary`"},
      {"valueProposition null", via_text<org::Messaging>, R"({"valueProposition":null})",
       R"({"valueProposition":null,"messages":[]})"},
      {"proof empty", via_text<org::Message>, R"({"proof":[{}]})",
       R"({"text":"","proof":[{"claim":"","evidence":null,"source":null,"asOf":null}]})"},
      {"message proofs", via_text<org::Message>, R"({"proofs":[]})",
       "! unknown field `proofs`, expected `text` or `proof`"},
      {"messaging unknown key", via_text<org::Messaging>, R"({"value":"x"})",
       "! unknown field `value`, expected `valueProposition` or `messages`"},
      {"proof unknown key", via_text<org::Proof>, R"({"url":"x"})",
       "! unknown field `url`, expected one of `claim`, `evidence`, `source`, `asOf`"},
      {"free-text month and asset source", via_text<org::Proof>, R"({"asOf":"October","source":"asset:a1"})",
       R"({"claim":"","evidence":null,"source":"asset:a1","asOf":"October"})"},
      {"proof of five", via_value<org::Proof>, R"(["",null,null,null,1])",
       "! invalid length 5, expected fewer elements in array"},
      {"messaging as a string", via_text<Strategy>, R"({"messaging":"x"})",
       "! invalid type: string \"x\", expected struct Messaging"},
      {"messaging null", via_text<Strategy>, R"({"messaging":null})",
       "! invalid type: null, expected struct Messaging"},
      {"audiences null", via_text<Strategy>, R"({"audiences":null})",
       "! invalid type: null, expected a sequence"},
      {"message as a number", via_text<org::Messaging>, R"({"messages":[1]})",
       "! invalid type: integer `1`, expected struct Message"},
      {"proof as a sequence too long", via_text<org::Message>, R"({"proof":[["",null,null,null,null]]})",
       "! trailing characters"},
  });
  // As with the pillars above, a strategy past the documented limits must still read back equal.
  Strategy loose;
  loose.audiences.resize(2);
  // Nothing holds the audiences to a single primary one.
  loose.audiences[0].primary = loose.audiences[1].primary = true;
  // One past the "up to 8" of the description; the differentiators below are one past their 6.
  loose.positioning.alternatives.resize(9);
  loose.positioning.differentiators.resize(7);
  loose.messaging.messages.resize(6);
  // Goes one level deeper, to show that a list inside a list entry is not cut either.
  loose.messaging.messages[0].proof.resize(6);
  loose.audiences[0].roles.assign(6, "r");
  EXPECT_EQ(json::from_text<Strategy>(json::to_text(loose)).value(), loose);
}

// Covers the strategy as a whole, and the goals and channel notes that org.h adds.
TEST(StrategyRecords, OrgStrategy) {
  // "positioning only" takes its expected tail from `empty_strategy`, from the key `audiences`
  // onward; the text before it ends with the comma that joins the two. An array of ten elements
  // would fill the strategy, so both routes refuse an eleventh, each with its own message. In the
  // last case the goals are sound and the hashtags are not: the result is the message alone, not a
  // strategy with the goals filled in.
  run({
      {"empty object", via_text<Strategy>, "{}", empty_strategy},
      {"empty array", via_text<Strategy>, "[]", empty_strategy},
      {"empty array, value", via_value<Strategy>, "[]", empty_strategy},
      {"positioning only", via_text<Strategy>, R"([{"category":"c"}])",
       R"({"positioning":{"oneLiner":null,"category":"c","alternatives":[],"differentiators":[]},)" +
           empty_strategy.substr(empty_strategy.find("\"audiences\""))},
      {"eleven elements", via_text<Strategy>, "[{},[],{},[],{},{},[],[],[],[],[]]", "! trailing characters"},
      {"eleven elements, value", via_value<Strategy>, "[{},[],{},[],{},{},[],[],[],[],[]]",
       "! invalid length 11, expected fewer elements in array"},
      {"Goals", via_text<Strategy>, R"({"Goals":[]})", "! unknown field `Goals`, expected " + strategy_keys},
      {"Goals, value", via_value<Strategy>, R"({"Goals":[]})",
       "! unknown field `Goals`, expected " + strategy_keys},
      {"goals twice, text", via_text<Strategy>, R"({"goals":[],"goals":[{"what":"x"}]})",
       "! duplicate field `goals`"},
      {"goals null", via_text<Strategy>, R"({"goals":null})", "! invalid type: null, expected a sequence"},
      {"goals as a map", via_text<Strategy>, R"({"goals":{}})", "! invalid type: map, expected a sequence"},
      {"goal with measure null", via_text<org::Goal>, R"({"what":"x","measure":null})",
       R"({"what":"x","measure":null})"},
      {"goal without measure", via_text<org::Goal>, R"({"what":"x"})", R"({"what":"x","measure":null})"},
      {"goal what null", via_text<org::Goal>, R"({"what":null})", "! invalid type: null, expected a string"},
      {"goal of one string", via_text<org::Goal>, R"(["x"])", R"({"what":"x","measure":null})"},
      {"goal of three, text", via_text<org::Goal>, R"(["a","b","c"])", "! trailing characters"},
      {"goal of three, value", via_value<org::Goal>, R"(["a","b","c"])",
       "! invalid length 3, expected fewer elements in array"},
      {"goal Measure", via_text<org::Goal>, R"({"what":"x","Measure":"y"})",
       "! unknown field `Measure`, expected `what` or `measure`"},
      {"goal as a string", via_text<Strategy>, R"({"goals":["x"]})",
       "! invalid type: string \"x\", expected struct Goal"},
      {"channel note notes null", via_text<org::ChannelNote>, R"({"channel":"linkedin","notes":null})",
       R"({"channel":"linkedin","cadence":null,"notes":null})"},
      {"channel note channel null", via_text<org::ChannelNote>, R"({"channel":null})",
       "! invalid type: null, expected a string"},
      {"channel note unknown key", via_text<org::ChannelNote>, R"({"platform":"x"})",
       "! unknown field `platform`, expected one of `channel`, `cadence`, `notes`"},
      {"channel note as a number", via_text<Strategy>, R"({"channels":[1]})",
       "! invalid type: integer `1`, expected struct ChannelNote"},
      {"designSystem holding 5", via_text<Strategy>, R"({"designSystem":[5]})",
       "! invalid type: integer `5`, expected a string"},
      {"designSystem null", via_text<Strategy>, R"({"designSystem":null})",
       "! invalid type: null, expected a sequence"},
      {"voice null", via_text<Strategy>, R"({"voice":null})", "! invalid type: null, expected struct Voice"},
      {"style null", via_value<Strategy>, R"({"style":null})", "! invalid type: null, expected struct Style"},
      {"strategy as a string", via_text<Strategy>, R"("x")",
       "! invalid type: string \"x\", expected struct Strategy"},
      {"nested failure refuses the whole", via_text<Strategy>,
       R"({"goals":[{"what":"a"}],"style":{"hashtags":-3}})", "! invalid value: integer `-3`, expected u8"},
  });
  // A parsed value keeps the later of two keys in the earlier one's place.
  auto twice = json::from_value<Strategy>(Json::parse(R"({"goals":[],"goals":[{"what":"x"}]})"));
  // Stops the test here on failure, since the lines below dereference `twice`.
  ASSERT_TRUE(twice) << twice.error();
  // Also an ASSERT, because `goals[0]` would read past the end of an empty list. A size of 1 shows
  // that the second `goals` won over the empty first one.
  ASSERT_EQ(twice->goals.size(), 1u);
  EXPECT_EQ(twice->goals[0].what, "x");

  // Six goals and eleven channel notes, each one past the number in the description of `Strategy`.
  Strategy many;
  many.goals.resize(6);
  many.channels.resize(11);
  EXPECT_EQ(json::from_text<Strategy>(json::to_text(many)).value(), many);
}

// The member's counterpart of the test above, with the records that exist only for members.
TEST(StrategyRecords, MemberStrategy) {
  // The two number cases show where a message comes from. A bare `5` stands for the whole record,
  // so a struct is expected; in `[5]` the number is the first element and so the role, and a
  // string is expected. "one element" borrows its tail from `empty_member`, from `expertise`
  // onward. A pick names its pillar by `id`, so the `pillarId` of an example is an unknown key
  // here.
  run({
      {"empty object", via_text<MemberStrategy>, "{}", empty_member},
      {"empty array", via_text<MemberStrategy>, "[]", empty_member},
      {"role null", via_text<MemberStrategy>, R"({"role":null})", empty_member},
      {"expertise null", via_text<MemberStrategy>, R"({"expertise":null})",
       "! invalid type: null, expected a sequence"},
      {"Sales", via_text<MemberStrategy>, R"({"goals":["Sales"]})",
       "! unknown variant `Sales`, expected one of `thought-leadership`, `hiring`, `sales`, `community`"},
      {"aim as a number", via_value<MemberStrategy>, R"({"goals":[1]})",
       "! invalid type: integer `1`, expected a string"},
      {"pick without share", via_text<member::Pick>, R"({"id":"fear"})", R"({"id":"fear","share":null})"},
      {"pick share 256", via_text<member::Pick>, R"({"id":"fear","share":256})",
       "! invalid value: integer `256`, expected u8"},
      {"pick share fraction", via_text<member::Pick>, R"({"share":2.5})",
       "! invalid type: floating point `2.5`, expected u8"},
      {"pick pillarId", via_text<member::Pick>, R"({"pillarId":"fear"})",
       "! unknown field `pillarId`, expected `id` or `share`"},
      {"pick id null", via_text<member::Pick>, R"({"id":null})", "! invalid type: null, expected a string"},
      {"fact of one string", via_text<member::Fact>, R"(["12 years"])",
       R"({"text":"12 years","source":null})"},
      {"fact unknown key", via_text<member::Fact>, R"({"file":"x"})",
       "! unknown field `file`, expected `text` or `source`"},
      {"fact text null", via_text<member::Fact>, R"({"text":null})",
       "! invalid type: null, expected a string"},
      {"one element", via_text<MemberStrategy>, R"(["Head of Payroll"])",
       R"({"role":"Head of Payroll",)" + empty_member.substr(empty_member.find("\"expertise\""))},
      {"eleven elements", via_text<MemberStrategy>, R"([null,[],[],[],[],[],{},{},[],null,1])",
       "! trailing characters"},
      {"eleven elements, value", via_value<MemberStrategy>, R"([null,[],[],[],[],[],{},{},[],null,1])",
       "! invalid length 11, expected fewer elements in array"},
      {"OrgPillars", via_text<MemberStrategy>, R"({"OrgPillars":[]})",
       "! unknown field `OrgPillars`, expected " + member_keys},
      {"voice null", via_text<MemberStrategy>, R"({"voice":null})",
       "! invalid type: null, expected struct Voice"},
      {"style null", via_text<MemberStrategy>, R"({"style":null})",
       "! invalid type: null, expected struct Style"},
      {"member as a sequence of a number", via_text<MemberStrategy>, "[5]",
       "! invalid type: integer `5`, expected a string"},
      {"member as a number", via_text<MemberStrategy>, "5",
       "! invalid type: integer `5`, expected struct MemberStrategy"},
  });
  // A repeated value in a list is not a repeated key: both entries are kept.
  auto twice = json::from_text<MemberStrategy>(R"({"goals":["sales","sales"]})");
  ASSERT_TRUE(twice) << twice.error();
  // The outer parentheses are needed. The preprocessor does not treat braces as grouping, so the
  // comma between the two aims would otherwise split the macro's arguments.
  EXPECT_EQ(twice->goals, (std::vector<member::Aim>{member::Aim::sales, member::Aim::sales}));

  // Each list below is one longer than its documented limit: 6 for 5, 21 for 20, 4 for 3 and 11
  // for 10.
  MemberStrategy many;
  many.expertise.assign(6, "x");
  many.facts.resize(21);
  many.pillars.resize(4);
  many.examples.resize(11);
  EXPECT_EQ(json::from_text<MemberStrategy>(json::to_text(many)).value(), many);
}

// Covers the wrappers around a strategy: a saved version, a draft and a history. They are
// templates, so they are tried with the org's strategy and, in some cases, with the member's.
TEST(StrategyRecords, VersionsAndDrafts) {
  using OrgVersioned = versions::Versioned<Strategy>;
  using OrgDraft = versions::Draft<Strategy>;
  using versions::Version;
  // The written form of a strategy with no version. Three inputs lead to it: with `version` as
  // `null`, without that key, and as the array `[{},null]`.
  const std::string never_saved = R"({"strategy":)" + empty_strategy + R"(,"version":null})";
  const std::string draft_keys = "one of `strategy`, `basedOn`, `updatedBy`, `updatedAt`";
  // Here most fields are required, unlike in the strategies. Keys may come in any order and are
  // written back in the described one, as "version first" shows. A missing `version` key reads as
  // `null`, but the array form needs its place filled: `[{}]` is refused and `[{},null]` reads.
  // The limits are those of the types: 4294967296 is 2 to the 32nd, one past u32, and
  // 9223372036854775808 is 2 to the 63rd, one past i64. When several keys are missing the first is
  // named, and an unknown key is reported ahead of missing ones.
  run({
      {"never saved", via_text<OrgVersioned>, R"({"strategy":{},"version":null})", never_saved},
      {"never saved, no version key", via_text<OrgVersioned>, R"({"strategy":{}})", never_saved},
      {"empty object", via_text<OrgVersioned>, "{}", "! missing field `strategy`"},
      {"version first", via_text<OrgVersioned>,
       R"({"version":{"id":"v","number":3,"savedBy":"u","savedAt":1792000000000},"strategy":{}})",
       R"({"strategy":)" + empty_strategy +
           R"(,"version":{"id":"v","number":3,"savedBy":"u","savedAt":1792000000000}})"},
      {"version without number and savedAt", via_text<Version>, R"({"id":"v","savedBy":"u"})",
       "! missing field `number`"},
      {"version number 0", via_text<Version>, R"({"id":"v","number":0,"savedBy":"u","savedAt":0})",
       R"({"id":"v","number":0,"savedBy":"u","savedAt":0})"},
      {"version number -1", via_text<Version>, R"({"id":"v","number":-1,"savedBy":"u","savedAt":0})",
       "! invalid value: integer `-1`, expected u32"},
      {"version number 4294967296", via_value<Version>,
       R"({"id":"v","number":4294967296,"savedBy":"u","savedAt":0})",
       "! invalid value: integer `4294967296`, expected u32"},
      {"savedAt too large", via_text<Version>,
       R"({"id":"v","number":1,"savedBy":"u","savedAt":9223372036854775808})",
       "! invalid value: integer `9223372036854775808`, expected i64"},
      {"savedAt fraction", via_text<Version>, R"({"id":"v","number":1,"savedBy":"u","savedAt":1.5})",
       "! invalid type: floating point `1.5`, expected i64"},
      {"version unknown key", via_text<Version>, R"({"id":"v","num":1})",
       "! unknown field `num`, expected one of `id`, `number`, `savedBy`, `savedAt`"},
      {"version of two", via_text<Version>, R"(["v",1])",
       "! invalid length 2, expected struct Version with 4 elements"},
      {"version as a string", via_text<OrgVersioned>, R"({"strategy":{},"version":"v3"})",
       "! invalid type: string \"v3\", expected struct Version"},
      {"versioned of one", via_text<OrgVersioned>, "[{}]",
       "! invalid length 1, expected struct Versioned with 2 elements"},
      {"versioned of one, value", via_value<OrgVersioned>, "[{}]",
       "! invalid length 1, expected struct Versioned with 2 elements"},
      {"versioned of two", via_text<OrgVersioned>, "[{},null]", never_saved},
      {"versioned of three", via_text<OrgVersioned>, "[{},null,1]", "! trailing characters"},
      {"versioned unknown key", via_text<OrgVersioned>, R"({"strategy":{},"draft":null})",
       "! unknown field `draft`, expected `strategy` or `version`"},
      {"versioned strategy null", via_text<OrgVersioned>, R"({"strategy":null})",
       "! invalid type: null, expected struct Strategy"},
      {"draft never published", via_text<OrgDraft>,
       R"({"strategy":{},"basedOn":null,"updatedBy":"u","updatedAt":5})",
       R"({"strategy":)" + empty_strategy + R"(,"basedOn":null,"updatedBy":"u","updatedAt":5})"},
      {"draft without basedOn", via_text<OrgDraft>, R"({"strategy":{},"updatedBy":"u","updatedAt":5})",
       R"({"strategy":)" + empty_strategy + R"(,"basedOn":null,"updatedBy":"u","updatedAt":5})"},
      {"draft with an id", via_text<OrgDraft>, R"({"id":"d","strategy":{}})",
       "! unknown field `id`, expected " + draft_keys},
      {"draft without updatedBy", via_text<OrgDraft>, R"({"strategy":{},"updatedAt":5})",
       "! missing field `updatedBy`"},
      {"draft missing all", via_text<OrgDraft>, R"({})", "! missing field `strategy`"},
      {"draft of three", via_text<OrgDraft>, R"([{},null,"u"])",
       "! invalid length 3, expected struct Draft with 4 elements"},
      {"draft of four", via_text<OrgDraft>, R"([{},"v1","u",7])",
       R"({"strategy":)" + empty_strategy + R"(,"basedOn":"v1","updatedBy":"u","updatedAt":7})"},
      {"draft as a number", via_text<OrgDraft>, "1", "! invalid type: integer `1`, expected struct Draft"},
      {"no draft", via_text<std::optional<OrgDraft>>, "null", "null"},
      {"member draft", via_text<versions::Draft<MemberStrategy>>,
       R"({"strategy":{},"updatedBy":"u","updatedAt":1})",
       R"({"strategy":)" + empty_member + R"(,"basedOn":null,"updatedBy":"u","updatedAt":1})"},
      {"history", via_text<versions::History<MemberStrategy>>, R"({"versions":[]})",
       R"({"versions":[],"next":null})"},
      {"history without versions", via_text<versions::History<MemberStrategy>>, R"({"next":"p2"})",
       "! missing field `versions`"},
      {"history unknown key", via_text<versions::History<Strategy>>, R"({"versions":[],"more":true})",
       "! unknown field `more`, expected `versions` or `next`"},
  });
  // Looks at the number in the record itself, as 1792000000000 needs more than 32 bits and a
  // narrower field could not hold it.
  auto v = json::from_text<Version>(R"({"id":"v","number":3,"savedBy":"u","savedAt":1792000000000})");
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(v->saved_at, 1792000000000);
  // The writing side of "no draft": an empty optional at the top level is the bare word `null`,
  // not an empty string.
  EXPECT_EQ(json::to_text(std::optional<OrgDraft>{}), "null");
}

// Checks the part of the message that `strip_position` cuts off in the tables above, so it calls
// `from_text` directly.
TEST(StrategyRecords, TextMessagesCarryThePosition) {
  // The column is the tokenizer's to settle; the line and the message are ours.
  const auto dup = json::from_text<Strategy>("{\"goals\": [],\n \"goals\": []}").error();
  // `rfind` with start 0 can match only at the very beginning, so a result of 0 means "starts
  // with". The column that follows is left open. The line is 2 because the input has a line break
  // before the second `goals`, which is the key reported.
  EXPECT_EQ(dup.rfind("duplicate field `goals` at line 2 column ", 0), 0u) << dup;
  const auto unknown = json::from_text<Strategy>(R"({"Goals":1})").error();
  EXPECT_EQ(unknown.rfind("unknown field `Goals`, expected " + strategy_keys + " at line 1 column ", 0), 0u)
      << unknown;
}

// ---------------------------------------------------------------- examples in the documentation

// The JSON examples of a documentation text: fenced blocks and backquoted
// objects. Elided ones ("{ … }") are not JSON and are left out.
std::vector<std::string> examples_in(std::string_view doc) {
  // Filled in the order the examples stand in the text, fenced and inline alike.
  std::vector<std::string> out;
  std::size_t at = 0;
  // `at` is the place to search from, and each pass moves it past the block or quote just handled.
  // Other quoted words, such as `value`, are walked over in the same way, which keeps opening and
  // closing backquotes in step.
  while ((at = doc.find('`', at)) != std::string_view::npos) {
    // The fence has to be tested first: its three backquotes would otherwise read as an empty
    // quote followed by the start of another.
    if (doc.substr(at, 7) == "```json") {
      // Skips the seven characters of the opening fence and the line break after it.
      const auto start = at + 8;
      // Ends before the line break in front of the closing fence, so neither is part of the
      // example.
      const auto end = doc.find("\n```", start);
      out.emplace_back(doc.substr(start, end - start));
      // Steps over that line break and the three closing backquotes, so that they are not taken
      // for the start of a quote.
      at = end + 4;
      continue;
    }
    const auto end = doc.find('`', at + 1);
    // A last backquote without a partner ends the search.
    if (end == std::string_view::npos) break;
    const auto inner = doc.substr(at + 1, end - at - 1);
    // Two tests, since quotes are mostly names of fields. The brace leaves out quoted strings and
    // numbers that would be valid JSON by themselves, and `accept` leaves out an elided `{ … }`.
    // From the text of `Pick` this takes the single object with `fear` and 50.
    if (!inner.empty() && inner.front() == '{' && Json::accept(inner)) out.emplace_back(inner);
    at = end + 1;
  }
  return out;
}

// Takes the examples from the text of a record's own description and reads each through both
// routes, so the documentation cannot drift from the codec unnoticed. The records that read are
// returned for closer checks by the caller.
template <class T>
std::vector<T> read_examples(std::size_t expected_count) {
  const auto doc = json::description<T>.doc;
  const auto found = examples_in(doc);
  // The count guards against silence: an example that lost a bracket would fail `accept`, drop out
  // of `found` and otherwise leave nothing to check.
  EXPECT_EQ(found.size(), expected_count) << json::description<T>.name();
  std::vector<T> out;
  for (const auto& text : found) {
    auto r = json::from_text<T>(text);
    // The streamed message is evaluated only on failure, so `error()` is not called on a result
    // that holds a record.
    EXPECT_TRUE(r) << json::description<T>.name() << ": " << r.error();
    auto v = json::from_value<T>(Json::parse(text));
    EXPECT_TRUE(v) << json::description<T>.name() << ": " << v.error();
    // A failed example is left out, so the list may be shorter than expected. Callers use `at(0)`,
    // which throws on an empty list and fails the test, where `[0]` would read past the end.
    if (r) out.push_back(*r);
  }
  return out;
}

// Calls that drop the returned list check only that the example reads. Those that keep it also
// compare values, since an example can read well and still say something else than intended.
TEST(StrategyDocs, EveryExampleReadsAsItsRecord) {
  read_examples<style::Language>(1);
  read_examples<style::Preference>(1);
  read_examples<voice::Situation>(1);
  read_examples<org::Positioning>(1);
  read_examples<org::Audience>(1);
  // The proof's source is the customers page of the made-up firm its claim
  // names, not another firm's.
  const auto proof = read_examples<org::Proof>(1).at(0);
  // Takes the last word of the claim, the text after its last space, as the firm's name.
  std::string firm = proof.claim.substr(proof.claim.rfind(' ') + 1);
  // Host names are written in lower case here, so the name is lowered to match. The cast is needed
  // because `tolower` is defined only for values of unsigned char and EOF, and a plain char may be
  // negative.
  for (auto& c : firm) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Compares an optional with a string, so a missing source fails here as well as a wrong one.
  EXPECT_EQ(proof.source, "https://" + firm + ".example/customers") << proof.claim;
  read_examples<org::Goal>(1);
  read_examples<org::ChannelNote>(1);
  read_examples<member::Fact>(1);
  read_examples<member::Pick>(1);
  read_examples<examples::Example>(1);
  read_examples<versions::Version>(1);
  read_examples<versions::Versioned<Strategy>>(1);  // the second is elided
  read_examples<versions::Versioned<MemberStrategy>>(1);
  // The draft's text must give no readable example at all; one added there should get its own
  // `read_examples` line.
  EXPECT_TRUE(examples_in(json::description<versions::Draft<Strategy>>.doc).empty());

  const auto trait = read_examples<voice::Trait>(1).at(0);
  EXPECT_EQ(trait.is, "plain-spoken");
  EXPECT_EQ(trait.is_not, "blunt");
  EXPECT_EQ(trait.example, "The fine is EGP 10,000. Here's how to avoid it.");

  const auto tone = read_examples<voice::Tone>(1).at(0);
  // The second value is a given 0, which differs from a tone left unset. The parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(tone, (voice::Tone{1, 0, 1, 1}));

  const auto pillar = read_examples<pillars::Pillar>(1).at(0);
  EXPECT_EQ(pillar.id, "fear");
  // An optional compared with a plain value: unset would not be equal to 40, so this also shows
  // that the share is there.
  EXPECT_EQ(pillar.share, 40);
  EXPECT_EQ(pillar.goal, pillars::Purpose::trust);
  EXPECT_EQ(pillar.formats, (std::vector<pillars::Format>{pillars::Format::text, pillars::Format::document}));

  const auto strategy = read_examples<Strategy>(1).at(0);
  // Starts from an empty strategy and sets what the example shows. Comparing the whole record then
  // also proves that nothing else was filled.
  Strategy expected;
  expected.positioning.one_liner = "Payroll for teams of 5\u2013200 in Egypt and the Gulf.";
  expected.positioning.category = "payroll software";
  expected.voice.tone.serious = 1;
  // Must be set although it is 0: left out, the field would be unset and the records would not be
  // equal.
  expected.voice.tone.formal = 0;
  EXPECT_EQ(strategy, expected);

  const auto member = read_examples<MemberStrategy>(1).at(0);
  // Built in the same way for the member: six parts are set and the other four must stay empty.
  MemberStrategy m;
  m.role = "Head of Payroll Compliance";
  m.expertise = {"Egyptian labour law"};
  m.goals = {member::Aim::thought_leadership};
  // One pick, with the inner braces giving its id and share. This is a pillar of the org, so the
  // member's own `pillars` stays empty.
  m.org_pillars = {{"fear", 70}};
  m.voice.tone.serious = -1;
  m.instructions = "Write as me, in first person.";
  EXPECT_EQ(member, m);

  // The documented example of a strategy never saved must equal a default-built `Versioned`, with
  // an empty strategy and no version.
  const auto never_saved = read_examples<versions::Versioned<Strategy>>(1).at(0);
  EXPECT_EQ(never_saved, versions::Versioned<Strategy>{});
}

// Pins details of the descriptions that reading the examples cannot catch, such as spacing and the
// choice of a character. JSON ignores the spaces between keys, so a lost indent would pass the
// test above.
TEST(StrategyDocs, TextsAsQuoted) {
  // The role's text is its example title alone: 29 characters.
  EXPECT_EQ(std::get<0>(json::description<MemberStrategy>.fields).doc, "\"Head of Payroll Compliance\".");
  // Tone's signs are minus signs, not hyphens.
  EXPECT_EQ(std::get<0>(json::description<voice::Tone>.fields).doc, "Serious (+) or funny (\u2212).");
  // The Strategy example's second line stands under `oneLiner`: 19 spaces.
  const std::string_view doc = json::description<Strategy>.doc;
  // Looks for the line break, the exact run of spaces and the key together, so fewer or more
  // spaces fail.
  EXPECT_NE(doc.find("\n                   \"category\""), std::string_view::npos);
  // The text ends with the closing fence and has no line break after it.
  EXPECT_EQ(doc.substr(doc.size() - 4), "\n```");
}

}  // namespace
}  // namespace plovern_core::strategy

// ---------------------------------------------------------------- optional parts of a change

namespace plovern_core::strategy {
namespace {
// The shape of a draft-changing tool's arguments: every part optional, null
// or missing meaning "not given".
struct Change {
  std::optional<style::Style> style;
  std::optional<voice::Voice> voice;
  std::optional<org::Positioning> positioning;
  // For a list the difference is between leaving it alone, when unset, and giving an empty list,
  // when set to `[]`.
  std::optional<std::vector<pillars::Pillar>> pillars;
  std::optional<std::vector<org::Goal>> goals;
};
}  // namespace
}  // namespace plovern_core::strategy

namespace plovern_core::json {
// Marks its fields `optional` where the strategies use `defaulted`, so `null` is accepted for a
// whole part. The specialization has to stand in the namespace of the `description` template,
// which is why the test's namespaces are closed above and opened again below. It must also come
// before the first use of `Change` with the JSON functions.
template <>
inline constexpr auto description<strategy::Change> = record<strategy::Change>(
    "plovern_core::strategy::Change", closed, "", field("style", &strategy::Change::style, optional),
    field("voice", &strategy::Change::voice, optional),
    field("positioning", &strategy::Change::positioning, optional),
    field("pillars", &strategy::Change::pillars, optional),
    field("goals", &strategy::Change::goals, optional));
}  // namespace plovern_core::json

namespace plovern_core::strategy {
namespace {

// Follows one distinction through reading and the schema: a part that is `null` or missing is not
// given, and an empty one is.
TEST(StrategyChanges, NullOrMissingIsNotGiven) {
  const auto none = json::from_value<Change>(
      Json::parse(R"({"style":null,"voice":null,"positioning":null,"pillars":null,"goals":null})"));
  ASSERT_TRUE(none) << none.error();
  // Each optional converts to true when it holds something, even an empty record, so one false
  // result covers all five parts.
  EXPECT_FALSE(none->style || none->voice || none->positioning || none->pillars || none->goals);
  // The same for a key that is missing, with an object that has no keys.
  EXPECT_FALSE(json::from_value<Change>(Json::object())->style);

  // Empty but given: each of these optionals must hold a value.
  const auto empty = json::from_value<Change>(Json::parse(R"({"style":{},"voice":{},"goals":[]})"));
  ASSERT_TRUE(empty) << empty.error();
  // An unset optional is never equal to a value, so this proves both that the style is there and
  // that it is empty. The two lines below work in the same way.
  EXPECT_EQ(empty->style, Style{});
  EXPECT_EQ(empty->voice, Voice{});
  EXPECT_EQ(empty->goals, std::vector<org::Goal>{});

  // Accepting `null` does not loosen the rest: another wrong type is still refused, with the
  // message a plain list would give. `from_value` adds no position, so the whole text can be
  // compared.
  EXPECT_EQ(json::from_value<Change>(Json::parse(R"({"pillars":{}})")).error(),
            "invalid type: map, expected a sequence");
  EXPECT_EQ(json::from_value<Change>(Json::parse(R"({"goals":"x"})")).error(),
            "invalid type: string \"x\", expected a sequence");

  // The schema has to tell its readers the same thing as the codec, that each part may be `null`.
  const auto schema = json::root_schema<Change>();
  const Json& p = (*schema)["properties"];
  // A record is referred to by `$ref`, so `null` is allowed by a second branch of `anyOf`.
  EXPECT_EQ(p["style"], Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Style"},{"type":"null"}]})"));
  EXPECT_EQ(p["positioning"], Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Positioning"},{"type":"null"}]})"));
  // A list is written in place, so `null` simply joins its `type`, and `items` still describes the
  // entries.
  EXPECT_EQ(p["pillars"], Json::parse(R"({"type":["array","null"],"items":{"$ref":"#/$defs/Pillar"}})"));
  // Every part may be missing, so the key `required` must be absent altogether, not present with
  // an empty list.
  EXPECT_FALSE(schema->contains("required"));
}

}  // namespace
}  // namespace plovern_core::strategy

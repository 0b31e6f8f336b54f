/*
 * Checks the reading of writer answers by starting from a JSON answer that passes and changing one
 * part at a time. Small builders make the choices, verdicts and rankings, so a case shows little
 * more than what it alters. A table then pins the exact refusal sentence for each bad answer, and
 * later tests cover what passing answers keep, which levels are judged, how a suggestion is parsed
 * and how the lint reports a choice. The sentences are compared in full, so rewording one in the
 * reader means changing it here too.
 */
#include "desktop/writer/ranking.h"

#include <gtest/gtest.h>

#include "json/record.h"

namespace plovern_lib::ranking {
namespace {

// The default verdicts in choice() use these same two keys. Adding a check here without adding a
// verdict there would make the answers that should pass fail.
const std::vector<SelfCheck> two_checks = {{"readyToPost", "Ready."}, {"noPitch", "No pitch."}};

// The default verdicts satisfy both checks, so a test passes its own only to break or omit one.
Json choice(const std::string& text, Json self_check = Json::parse(R"({
  "readyToPost": {"isSatisfied": true, "rationale": "ok"},
  "noPitch": {"isSatisfied": true, "rationale": "ok"}})")) {
  return Json{{"approach", "asks"}, {"text", text}, {"reason", "why"}, {"selfCheck", std::move(self_check)}};
}

// A reply's answer that passes with no ranking.
Json reply_answer() {
  // Shaped for a reply: no summary and no suggestion, as either would be refused. The first text
  // is padded with spaces so that a test can tell the written version from the trimmed one.
  return Json{{"leadRecap", "recap"},
              {"language", "english"},
              {"choices", Json::array({choice(" one "), choice("two"), choice("three")})},
              {"pickRationale", "because"},
              {"pick", 2}};
}

// Adds the two members a post must have and a reply must not. The reason is padded to show that it
// is trimmed as well.
Json post_answer() {
  Json a = reply_answer();
  a["summary"] = "ملخص";
  a["suggestion"] = Json{{"reaction", "like"}, {"action", "comment"}, {"reason", " fits "}};
  return a;
}

Json fit(bool fits) {
  return Json{{"evidence", "e"}, {"fits", fits}};
}
Json applies(bool yes) {
  return Json{{"evidence", "e"}, {"applies", yes}};
}

// Describes no importance level, so an answer read with it must carry tags but no importance. The
// names appear in refusals, and the ids are what a passing answer returns.
Ranking three_tags() {
  return {{{"t1", "Hiring", "d", {}, 0}, {"t2", "Launch", "d", {}, 0}, {"t3", "Event", "d", {}, 0}}, {}};
}

// A false flag leaves that description absent, which means the level must not be checked; with
// three false flags importance is not asked for at all.
Ranking levels(bool high, bool medium, bool low) {
  Ranking r;
  if (high) r.levels.high = "big";
  if (medium) r.levels.medium = "mid";
  if (low) r.levels.low = "small";
  return r;
}

// Each case is refused, and its full sentence is compared. Some answers break more than one rule
// on purpose, to pin which one is reported first.
TEST(ReadWriterAnswer, RefusalSentences) {
  struct Case {
    const char* name;
    Json answer;
    bool is_post;
    Ranking ranking;
    std::string refusal;
  };
  // Takes the answer by value, so each case edits its own copy and calls can be nested. It
  // replaces an existing member or adds a new one.
  auto with = [](Json a, const char* key, Json v) {
    a[key] = std::move(v);
    return a;
  };
  auto without = [](Json a, const char* key) {
    a.erase(key);
    return a;
  };
  // Even though high fits here, the refusal is about low: the chosen level's own check is tested
  // first, and low has none because the ranking describes only high.
  Json only_high_checked = Json{{"high", fit(true)}, {"level", "low"}};
  // Some cases rely on how the reader works. The array [1] is read by position, so the 1 lands in
  // the high check and the error speaks of Fits. Tag keys tag1, tag3 and tag4 have the right count
  // for three tags, so the refusal comes from the absent tag2. With language and pick both gone,
  // language is named because it is declared earlier. In the four-choice answer the missing self
  // check wins, as those run before the number of choices is checked. Lengths of 1251 and 301 are
  // one over their limits.
  const Case cases[] = {
      {"array", Json::array(), false, {}, "the answer is not an object"},
      {"string", "x", false, {}, "the answer is not an object"},
      {"null", nullptr, false, {}, "the answer is not an object"},
      // importance
      {"importance missing", reply_answer(), false, levels(true, false, false),
       "the activity has no importance"},
      {"importance null, not asked",
       with(reply_answer(), "importance", nullptr),
       false,
       {},
       "importance was not asked for"},
      {"importance unreadable", with(reply_answer(), "importance", Json::array({1})), false,
       levels(true, false, false), "importance: invalid type: integer `1`, expected struct Fits"},
      {"importance level missing", with(reply_answer(), "importance", Json{{"high", fit(true)}}), false,
       levels(true, false, false), "importance: missing field `level`"},
      {"described level unchecked", with(reply_answer(), "importance", Json{{"level", "medium"}}), false,
       levels(true, false, false), "importance did not check high"},
      {"undescribed level checked",
       with(reply_answer(), "importance",
            Json{{"high", fit(true)}, {"medium", fit(false)}, {"level", "high"}}),
       false, levels(true, false, false), "importance checked medium, never described"},
      {"low without its own fit",
       with(reply_answer(), "importance", Json{{"high", fit(false)}, {"level", "low"}}), false,
       levels(true, false, false), "importance is low, but its own check says low does not fit"},
      {"low level, not described, only high checked", with(reply_answer(), "importance", only_high_checked),
       false, levels(true, false, false), "importance is low, but its own check says low does not fit"},
      {"high that does not fit",
       with(reply_answer(), "importance", Json{{"high", fit(false)}, {"level", "high"}}), false,
       levels(true, false, false), "importance is high, but its own check says high does not fit"},
      {"medium while high and low fit",
       with(reply_answer(), "importance",
            Json{{"high", fit(true)}, {"medium", fit(false)}, {"low", fit(true)}, {"level", "medium"}}),
       false, levels(true, true, true), "importance is medium, but high fits"},
      {"unknown level", with(reply_answer(), "importance", Json{{"high", fit(true)}, {"level", "top"}}),
       false, levels(true, false, false),
       "importance: unknown variant `top`, expected one of `high`, `medium`, `low`"},
      // tags
      {"tags missing", reply_answer(), false, three_tags(), "the activity's tags were not checked"},
      {"tags not asked", with(reply_answer(), "tags", Json::object()), false, {}, "tags were not asked for"},
      {"tags not a map", with(reply_answer(), "tags", Json::array()), false, three_tags(),
       "tags: invalid type: sequence, expected a map"},
      {"too many tags",
       with(reply_answer(), "tags",
            Json{{"tag1", applies(true)},
                 {"tag2", applies(true)},
                 {"tag3", applies(true)},
                 {"tag4", applies(true)}}),
       false, three_tags(), "tags checked 4 tags, but there are 3"},
      {"a tag skipped",
       with(reply_answer(), "tags",
            Json{{"tag1", applies(true)}, {"tag3", applies(true)}, {"tag4", applies(true)}}),
       false, three_tags(), "tags did not check tag2 (Launch)"},
      {"tag with an extra member",
       with(reply_answer(), "tags", Json{{"tag1", Json{{"evidence", "e"}, {"applies", true}, {"x", 1}}}}),
       false, three_tags(), "tags: unknown field `x`, expected `evidence` or `applies`"},
      // reader messages
      {"undeclared member",
       with(reply_answer(), "extra", 1),
       false,
       {},
       "unknown field `extra`, expected one of `summary`, `leadRecap`, `language`, `choices`, "
       "`pickRationale`, "
       "`pick`, `suggestion`"},
      {"first missing member in order",
       without(without(reply_answer(), "language"), "pick"),
       false,
       {},
       "missing field `language`"},
      {"pick as a fraction",
       with(reply_answer(), "pick", 2.0),
       false,
       {},
       "invalid type: floating point `2.0`, expected u64"},
      {"negative pick",
       with(reply_answer(), "pick", -1),
       false,
       {},
       "invalid value: integer `-1`, expected u64"},
      {"unknown language",
       with(reply_answer(), "language", "french"),
       false,
       {},
       "unknown variant `french`, expected `english` or `arabic`"},
      // self checks
      {"self check missing",
       with(reply_answer(), "choices",
            Json::array({choice("a"),
                         choice("b", Json{{"readyToPost", {{"isSatisfied", true}, {"rationale", ""}}}}),
                         choice("c"), choice("d")})),
       false,
       {},
       "choice 2 did not check noPitch"},
      {"self check broken",
       with(reply_answer(), "choices",
            Json::array({choice("a"), choice("b"),
                         choice("c", Json{{"readyToPost", {{"isSatisfied", true}, {"rationale", ""}}},
                                          {"noPitch",
                                           {{"isSatisfied", false}, {"rationale", "asks for a call"}}}})})),
       false,
       {},
       "choice 3 breaks noPitch: asks for a call"},
      // choices, summary and suggestion
      {"two choices",
       with(reply_answer(), "choices", Json::array({choice("a"), choice("b")})),
       false,
       {},
       "2 choices instead of 3"},
      {"pick 4", with(reply_answer(), "pick", 4), false, {}, "pick 4 is not 1, 2 or 3"},
      {"blank text",
       with(reply_answer(), "choices", Json::array({choice("a"), choice("  "), choice("c")})),
       false,
       {},
       "choice 2 has no text"},
      {"long text",
       with(reply_answer(), "choices",
            Json::array({choice("a"), choice("b"), choice(std::string(1251, 'x'))})),
       false,
       {},
       "choice 3 is 1251 characters, over 1250"},
      {"post without summary", without(post_answer(), "summary"), true, {}, "the post has no summary"},
      {"reply with summary", with(reply_answer(), "summary", "s"), false, {}, "a reply has no summary"},
      {"long summary",
       with(post_answer(), "summary", std::string(301, 's')),
       true,
       {},
       "the summary is 301 characters, over 300"},
      {"post without suggestion",
       without(post_answer(), "suggestion"),
       true,
       {},
       "the post has no suggestion"},
      {"post with a blank reason",
       with(post_answer(), "suggestion", Json{{"reaction", "like"}, {"action", "none"}, {"reason", " "}}),
       true,
       {},
       "the post has no suggestion"},
      {"reply with suggestion",
       with(reply_answer(), "suggestion", post_answer()["suggestion"]),
       false,
       {},
       "a reply has no suggestion"},
  };
  for (const auto& c : cases) {
    auto read = read_writer_answer(c.answer, two_checks, c.is_post, c.ranking);
    // Stops the test if an answer unexpectedly passes, since the next line reads the error and
    // there would be none. The case name tells which row failed.
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error(), c.refusal) << c.name;
  }
}

// Covers what survives a successful reading: raw and trimmed texts, the pick, tag ids and
// importance, with and without a ranking.
TEST(ReadWriterAnswer, PassingAnswers) {
  // A reply with neither ranking part.
  auto reply = read_writer_answer(reply_answer(), two_checks, false, {});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->pick, 2u);
  // The written copy keeps its spaces while the checked copy loses them. Both are asserted because
  // they come from the same choice and are easily swapped.
  EXPECT_EQ(reply->written.front().text, " one ");
  EXPECT_EQ(reply->checked.choices.front().text, "one");
  // Pick 2 counts from 1, so it marks the element at index 1.
  EXPECT_TRUE(reply->checked.choices[1].picked);
  EXPECT_FALSE(reply->importance);
  EXPECT_TRUE(reply->applied_tags.empty());

  // Extra self-check keys are ignored; a comment's blank-reason suggestion is none.
  Json extra = reply_answer();
  // The added verdict is negative, which shows that an unrequested key is skipped and not merely
  // tolerated when it is satisfied.
  extra["choices"][0]["selfCheck"]["more"] = {{"isSatisfied", false}, {"rationale", "x"}};
  // A suggestion with a real reason would be refused on a reply. The blank reason makes it count
  // as absent, and the same blank reason on a post is refused in the table above.
  extra["suggestion"] = {{"reaction", "like"}, {"action", "none"}, {"reason", ""}};
  EXPECT_TRUE(read_writer_answer(extra, two_checks, false, {}));

  // Applied tags in the organisation's order, whatever the members' order.
  Json post = post_answer();
  post["tags"] = {{"tag3", applies(true)}, {"tag2", applies(false)}, {"tag1", applies(true)}};
  // Medium carries no check because only high is described. High does not fit, so medium stands as
  // what is left over.
  post["importance"] = {{"high", fit(false)}, {"level", "medium"}};
  Ranking ranking = three_tags();
  ranking.levels.high = "big";
  auto read = read_writer_answer(post, two_checks, true, ranking);
  ASSERT_TRUE(read) << read.error();
  // The second tag was answered with false, so its id is left out while the first and third stay
  // in order.
  EXPECT_EQ(read->applied_tags, (std::vector<std::string>{"t1", "t3"}));
  EXPECT_EQ(read->importance, Importance::medium);
  EXPECT_EQ(read->checked.summary, "ملخص");
  ASSERT_TRUE(read->checked.suggestion);
  EXPECT_EQ(read->checked.suggestion->reason, "fits");

  // When several levels fit, any fitting one stands.
  post["importance"] = {{"high", fit(true)}, {"low", fit(true)}, {"level", "low"}};
  // The new low check needs this description; without it the answer would be refused for checking
  // a level that was never described. High fits too, but the reader only asks that the chosen
  // level fits and does not prefer the higher one.
  ranking.levels.low = "small";
  read = read_writer_answer(post, two_checks, true, ranking);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->importance, Importance::low);
}

// Contrasts the two lists: medium joins the levels to judge whenever any level is described, but
// appears among the described levels only with a text of its own.
TEST(ReadWriterAnswer, LevelsToJudge) {
  using L = std::vector<Importance>;
  EXPECT_EQ(levels_to_judge(levels(false, false, false)), L{});
  EXPECT_EQ(levels_to_judge(levels(true, false, false)), (L{Importance::high, Importance::medium}));
  EXPECT_EQ(levels_to_judge(levels(false, false, true)), (L{Importance::medium, Importance::low}));
  // Describing medium alone adds neither neighbour, so medium is then the one possible answer.
  EXPECT_EQ(levels_to_judge(levels(false, true, false)), (L{Importance::medium}));
  auto described = described_levels(levels(true, false, true));
  // An assertion that stops the test, because the next lines index both elements.
  ASSERT_EQ(described.size(), 2u);
  EXPECT_EQ(described[0], std::make_pair(Importance::high, std::string("big")));
  EXPECT_EQ(described[1], std::make_pair(Importance::low, std::string("small")));
}

TEST(ParseSuggestion, ReadsTheThreeMembers) {
  auto read = parse_suggestion(Json{{"reaction", "celebrate"}, {"action", "repost"}, {"reason", "news"}});
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->reason, "news");
  // The reader also takes a record as an array, with members in declared order: reaction, action,
  // reason.
  EXPECT_TRUE(parse_suggestion(Json::array({"like", "none", "r"})));
  EXPECT_EQ(parse_suggestion(Json{{"reaction", "like"}, {"action", "none"}}).error(),
            "missing field `reason`");
  // A fourth member is refused even though the three required ones are valid.
  EXPECT_FALSE(parse_suggestion(Json{{"reaction", "like"}, {"action", "none"}, {"reason", "r"}, {"x", 1}}));
}

// Two of the three choices contain the avoided word, so the result shows that the search stops at
// the first of them and numbers it from 1.
TEST(LintWrittenChoices, FirstFindingOfTheFirstDirtyChoice) {
  plovern_core::strategy::brief::Brief brief;
  brief.style.avoid = {"synergy"};
  const std::vector<WrittenChoice> choices = {{"fine", ""}, {"pure synergy", ""}, {"synergy again", ""}};
  auto refusal = lint_written_choices(choices, brief);
  ASSERT_TRUE(refusal);
  // rfind with position 0 can only match at the start, so this is a prefix test. The lint's own
  // explanation after the colon is left open, so rewording it does not break the test.
  EXPECT_EQ(refusal->rfind("choice 2 breaks avoided-word: ", 0), 0u) << *refusal;
  EXPECT_FALSE(lint_written_choices({{"fine", ""}}, brief));
}

}  // namespace
}  // namespace plovern_lib::ranking

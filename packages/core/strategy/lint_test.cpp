/*
 * Checks `lint_text` from the outside, through tables of a text, a brief and the exact findings
 * expected. Small builders make a brief with just the settings a case needs, `run` lints each
 * text, and `render` turns the findings into lines that also show kind and span. Whole lists are
 * compared, so an extra finding, a missing one or a changed order fails a case. Spans count code
 * points, which matters when reading the expected numbers beside escaped characters. The last
 * tests cover the fixed order, the JSON form and ill-formed input.
 */
#include "strategy/lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.h"

namespace plovern_core::strategy::lint {
namespace {
using brief::Task;

// "kind: says [from,to)" or "kind: says" for findings about the whole text.
std::vector<std::string> render(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) {
    // The kind is printed through its JSON codec, so the expected lines also pin the names given
    // in the enumeration's description.
    std::string line = json::to_json(f.kind).get<std::string>() + ": " + f.says;
    if (f.span) line += " [" + std::to_string(f.span->from) + "," + std::to_string(f.span->to) + ")";
    out.push_back(line);
  }
  return out;
}

// The task matters to the length check alone, where it picks the post or the comment limit; the
// default is a post.
brief::Brief with(style::Style style, Task task = Task::member_post) {
  brief::Brief b;
  b.task = task;
  b.style = std::move(style);
  return b;
}
style::Style avoiding(std::vector<std::string> words) {
  style::Style s;
  s.avoid = std::move(words);
  return s;
}

using Lines = std::vector<std::string>;
// An empty `findings` means that the text must pass without any finding.
struct Case {
  const char* name;
  std::string text;
  brief::Brief brief;
  Lines findings;
};
// EXPECT_EQ does not stop the loop, so one run reports all failing cases, each with its name and
// text.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(render(lint_text(c.text, c.brief)), c.findings) << c.name << ": " << c.text;
}

// Repeats a whole UTF-8 sequence, which `std::string(n, c)` cannot do as it repeats a single byte.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The first case turns on the checks other than preferred terms and still expects nothing: with a
// limit of 0, an empty text has 0 characters and 0 is not over 0. The other two turn everything
// off and use a text that would break several rules.
TEST(Lint, NothingToCheck) {
  style::Style all;
  all.avoid = {"delve"};
  all.hashtags = 0;
  all.emoji = style::Emoji::never;
  all.links = style::Links::never;
  all.mentions = false;
  all.length.post = 0;
  run({
      {"empty text, strict brief", "", with(all), {}},
      {"nothing set", "We delve #AI \U0001F600 https://x.io @lead " + std::string(5000, 'x'), with({}), {}},
      {"nothing set, comment", "We delve #AI \U0001F600 https://x.io @lead", with({}, Task::comment), {}},
  });
}

// Matches are quoted as the text has them, not as the list does. In "go go go" the search moves on
// to the next 'g' that starts a match and not past the previous match, hence [0,5) and [3,8).
// U+0130 lowers to two characters but counts as one in the span, so its word of eight characters
// ends at 8.
TEST(Lint, AvoidedWordsAndReplacedTerms) {
  style::Style prefer;
  // Each entry is the term to use, then the words it replaces. Finding "team" in a text must give
  // nothing, as only "staff" is replaced by it.
  prefer.prefer = {{"customers", {"users", "clients"}}, {"team", {"staff"}}};
  run({
      {"case is the text's",
       "We DELVE into it",
       with(avoiding({"delve"})),
       {"avoided-word: \"DELVE\" is avoided [3,8)"}},
      {"listed capitalised",
       "we delve",
       with(avoiding({"Delve"})),
       {"avoided-word: \"delve\" is avoided [3,8)"}},
      {"part of a longer word", "delved and undelve", with(avoiding({"delve"})), {}},
      {"next to punctuation",
       "delve, (delve)",
       with(avoiding({"delve"})),
       {"avoided-word: \"delve\" is avoided [0,5)", "avoided-word: \"delve\" is avoided [8,13)"}},
      {"inner punctuation",
       "a game-changer! agame-changer",
       with(avoiding({"game-changer"})),
       {"avoided-word: \"game-changer\" is avoided [2,14)"}},
      {"overlapping matches",
       "go go go",
       with(avoiding({"go go"})),
       {"avoided-word: \"go go\" is avoided [0,5)", "avoided-word: \"go go\" is avoided [3,8)"}},
      {"words in list order, then text order",
       "synergy then delve then synergy",
       with(avoiding({"delve", "synergy"})),
       {"avoided-word: \"delve\" is avoided [13,18)", "avoided-word: \"synergy\" is avoided [0,7)",
        "avoided-word: \"synergy\" is avoided [24,31)"}},
      {"an empty word matches nothing", "anything", with(avoiding({"", "\u0640"})), {}},
      {"accents on Latin letters count",
       "caf\u00e9 cafe",
       with(avoiding({"cafe"})),
       {"avoided-word: \"cafe\" is avoided [5,9)"}},
      {"full lower-casing",
       "\u00c9T\u00c9",
       with(avoiding({"\u00e9t\u00e9"})),
       {"avoided-word: \"\u00c9T\u00c9\" is avoided [0,3)"}},
      {"below U+00C0 only A to Z", "\u00b5m", with(avoiding({"\u03bcm"})), {}},
      {"a character lowered to two",
       "\u0130stanbul",
       with(avoiding({"i\u0307stanbul"})),
       {"avoided-word: \"\u0130stanbul\" is avoided [0,8)"}},
      {"term replaced",
       "Our users and clients, not our team",
       with(prefer),
       {"preferred-term: say \"customers\", not \"users\" [4,9)",
        "preferred-term: say \"customers\", not \"clients\" [14,21)"}},
      {"the term itself is never flagged", "customers first", with(prefer), {}},
      {"term as listed, match as written",
       "STAFF",
       with(prefer),
       {"preferred-term: say \"team\", not \"STAFF\" [0,5)"}},
  });
}

// Normalising applies to the listed word and to the text alike, so the cases put the marks and
// alef forms now on one side, now on the other. Waw with hamza is not folded, and a word with the
// article in front is a longer word, so neither matches.
TEST(Lint, ArabicNormalisation) {
  // "ktab" (kitab) with and without marks, with a tatweel, and alef forms.
  const std::string bare = "\u0643\u062a\u0627\u0628";
  // Seven code points: four letters and three marks. The last letter is at 5, so the span ends at
  // 6 and leaves out the mark at 6.
  const std::string marked = "\u0643\u0650\u062a\u064e\u0627\u0628\u064c";  // vowel marks inside and after
  // Five code points, so after the two letters and the space before it the match is [3,8), tatweel
  // included.
  const std::string stretched = "\u0643\u0640\u062a\u0627\u0628";
  const std::string hamza = "\u0623\u0645\u0644";  // amal with alef-with-hamza
  run({
      {"marks inside and after",
       marked,
       with(avoiding({bare})),
       // The mark right after the last letter is outside the span.
       {"avoided-word: \"\u0643\u0650\u062a\u064e\u0627\u0628\" is avoided [0,6)"}},
      {"tatweel inside",
       "\u0641\u064a " + stretched,
       with(avoiding({bare})),
       {"avoided-word: \"" + stretched + "\" is avoided [3,8)"}},
      {"word written with marks matches bare text",
       bare,
       with(avoiding({marked})),
       {"avoided-word: \"" + bare + "\" is avoided [0,4)"}},
      {"hamza alef matches bare alef",
       "\u0627\u0645\u0644",
       with(avoiding({hamza})),
       {"avoided-word: \"\u0627\u0645\u0644\" is avoided [0,3)"}},
      {"madda, hamza below and wasla",
       "\u0622\u0645\u0644 \u0625\u0645\u0644 \u0671\u0645\u0644",
       with(avoiding({"\u0627\u0645\u0644"})),
       {"avoided-word: \"\u0622\u0645\u0644\" is avoided [0,3)",
        "avoided-word: \"\u0625\u0645\u0644\" is avoided [4,7)",
        "avoided-word: \"\u0671\u0645\u0644\" is avoided [8,11)"}},
      {"waw with hamza stays", "\u0624\u0645\u0644", with(avoiding({"\u0648\u0645\u0644"})), {}},
      {"superscript alef dropped",
       "\u0647\u0670\u0630\u0627",
       with(avoiding({"\u0647\u0630\u0627"})),
       {"avoided-word: \"\u0647\u0670\u0630\u0627\" is avoided [0,4)"}},
      {"inside a longer Arabic word", "\u0627\u0644" + bare, with(avoiding({bare})), {}},
  });
}

// The two limits are far apart so that using the wrong one shows: a comment of 400 would fail
// against the post's 10. A reply falls under the comment limit. Ten accented letters pass although
// they take 20 bytes, while six pairs of a letter and a combining accent count as 12.
TEST(Lint, Length) {
  style::Style limits;
  limits.length.comment = 400;
  limits.length.post = 10;
  run({
      {"comment of 401",
       std::string(401, 'x'),
       with(limits, Task::comment),
       {"too-long: a comment is at most 400 characters; this is 401"}},
      {"reply of 412",
       std::string(412, 'x'),
       with(limits, Task::reply),
       {"too-long: a comment is at most 400 characters; this is 412"}},
      {"comment of 400", std::string(400, 'x'), with(limits, Task::comment), {}},
      {"post of 11",
       std::string(11, 'x'),
       with(limits, Task::org_post),
       {"too-long: a post is at most 10 characters; this is 11"}},
      {"post counts characters, not bytes", repeat("\u00e9", 10), with(limits, Task::member_post), {}},
      {"combining accent counts two",
       repeat("e\u0301", 6),
       with(limits, Task::member_post),
       {"too-long: a post is at most 10 characters; this is 12"}},
  });
}

// The span marks the first hashtag beyond the limit, so "#a #b #c #d" against 2 points at "#c",
// [6,8). In "##tag #b #c" the doubled sign gives one hashtag, and the third in all is at [9,11).
TEST(Lint, Hashtags) {
  style::Style two;
  // The cases that expect nothing from stray or glued signs hold three signs each, so counting
  // them all would go over this limit and fail.
  two.hashtags = 2;
  run({
      {"comment brief",
       "Great point #AI",
       with(brief::defaults(Task::comment), Task::comment),
       {"too-many-hashtags: no hashtags here [12,15)"}},
      {"four against two",
       "#a #b #c #d",
       with(two),
       {"too-many-hashtags: at most 2 hashtags; this has 4 [6,8)"}},
      {"two against two", "#a #b", with(two), {}},
      {"digits, underscore",
       "#2025 #AI_news #x",
       with(two),
       {"too-many-hashtags: at most 2 hashtags; this has 3 [15,17)"}},
      {"sign then space or hyphen", "# a #- b #", with(two), {}},
      {"double sign", "##tag #b #c", with(two), {"too-many-hashtags: at most 2 hashtags; this has 3 [9,11)"}},
      {"glued to a word", "C#sharp a#b #x", with(two), {}},
  });
}

// Most cases turn on what counts as one emoji. A flag and a face make two and pass under sparing;
// counted by indicator they would be three. Selectors and joiners stretch the last emoji even
// across plain text, so in the case with "ab" the span runs from the face at 0 through the
// selector at 4, giving [0,5). With no emoji before them they add nothing, which is why a keycap
// passes.
TEST(Lint, Emoji) {
  style::Style sparing;
  sparing.emoji = style::Emoji::sparing;
  style::Style never;
  never.emoji = style::Emoji::never;
  style::Style mirror;
  mirror.emoji = style::Emoji::mirror;
  style::Style free;
  free.emoji = style::Emoji::free;
  // The emoji stand at 1, 4 and 7, so the third, the first over the limit of 2, is [7,8).
  const std::string three = "a\U0001F600 b\u2600 c\U0001F680";
  run({
      {"two pass under sparing", "\U0001F600\U0001F680", with(sparing), {}},
      {"three under sparing", three, with(sparing), {"emoji: at most 2 emoji; this has 3 [7,8)"}},
      {"one under never", "ok \u2b50", with(never), {"emoji: no emoji here [3,4)"}},
      {"mirror passes", three, with(mirror), {}},
      {"free passes", three, with(free), {}},
      {"a flag is one", "\U0001F1EA\U0001F1EC \U0001F600", with(sparing), {}},
      {"three indicators are two",
       "\U0001F1EA\U0001F1EC\U0001F1EA x \U0001F600",
       with(sparing),
       {"emoji: at most 2 emoji; this has 3 [6,7)"}},
      {"heart with selector is one", "\u2764\uFE0F", with(never), {"emoji: no emoji here [0,2)"}},
      {"family joined is one",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467 x",
       with(never),
       {"emoji: no emoji here [0,5)"}},
      {"skin tone joins", "\U0001F44D\U0001F3FD", with(never), {"emoji: no emoji here [0,2)"}},
      {"keycap is none of its own", "1\uFE0F\u20E3", with(never), {}},
      {"selector after text extends an earlier emoji",
       "\U0001F600 ab\uFE0F",
       with(never),
       {"emoji: no emoji here [0,5)"}},
      {"joiner after text, then a letter, extends it",
       "\U0001F600 a\u200Db",
       with(never),
       {"emoji: no emoji here [0,5)"}},
      {"selector with no emoji before", "ab\uFE0F\u200D", with(never), {}},
      {"tag characters extend",
       "\U0001F3F4\U000E0067\U000E0062\U000E007F",
       with(never),
       {"emoji: no emoji here [0,4)"}},
      {"third emoji's span after a joined one",
       "\U0001F468\u200D\U0001F469 \u231A \u23E9\u23FA",
       with(sparing),
       {"emoji: at most 2 emoji; this has 4 [6,7)"}},
  });
}

TEST(Lint, Links) {
  style::Style first;
  first.links = style::Links::first_comment;
  style::Style never;
  never.links = style::Links::never;
  style::Style in_post;
  in_post.links = style::Links::in_post;
  run({
      {"first-comment, two links: the earlier",
       "see www.a.io and https://b.io",
       with(first),
       {"link: the link goes in the first comment [4,12)"}},
      {"never", "go to http://x.io now", with(never), {"link: no links here [6,17)"}},
      {"in-post passes", "go to http://x.io now", with(in_post), {}},
      {"capitals", "HTTPS://X.IO", with(never), {"link: no links here [0,12)"}},
      {"glued to a letter", "xhttp://a.io awww.b", with(never), {}},
      {"after a colon or a bracket",
       "link:www.a.io (https://b)",
       with(never),
       {"link: no links here [5,13)"}},
      {"ends only at white space", "(https://b.io), then", with(never), {"link: no links here [1,15)"}},
      {"to the end", "at www.x", with(never), {"link: no links here [3,8)"}},
      {"ends at a no-break space", "www.a\u00a0b", with(never), {"link: no links here [0,5)"}},
      {"a bare prefix word is no link", "http:/ web www", with(never), {}},
      {"comment brief always refuses links",
       "see https://x.io",
       with(brief::defaults(Task::reply), Task::reply),
       {"link: no links here [4,16)"}},
  });
}

// A full stop is no word character, so "@first.last" is reported as "@first", and the second
// mention in that text adds no finding. In an e-mail address the sign follows a letter and is
// skipped.
TEST(Lint, Mentions) {
  style::Style no;
  no.mentions = false;
  style::Style yes;
  yes.mentions = true;
  run({
      {"a mention",
       "Thanks @lead_2!",
       with(no),
       {"mention: no @-mentions here; this has \"@lead_2\" [7,14)"}},
      {"an e-mail address is none", "mail a@b.io", with(no), {}},
      {"first.last",
       "hi @first.last and @x",
       with(no),
       {"mention: no @-mentions here; this has \"@first\" [3,9)"}},
      {"allowed", "Thanks @lead", with(yes), {}},
      {"not set", "Thanks @lead", with({}), {}},
      {"Arabic name",
       "\u0634\u0643\u0631\u0627 @\u0633\u0627\u0631\u0629",
       with(no),
       {"mention: no @-mentions here; this has \"@\u0633\u0627\u0631\u0629\" [5,10)"}},
  });
}

// The text holds the problems in another order than the findings: the mention comes first in the
// text and last in the list. The two words alternate, yet both matches of "delve" come before
// those of "users".
TEST(Lint, OrderIsFixedAndNeverInterleaved) {
  style::Style s;
  s.avoid = {"delve"};
  s.prefer = {{"customers", {"users"}}};
  s.length.comment = 20;
  s.hashtags = 0;
  s.emoji = style::Emoji::never;
  s.links = style::Links::never;
  s.mentions = false;
  const std::string text = "@a users #x \U0001F600 www.z delve users delve";
  EXPECT_EQ(render(lint_text(text, with(s, Task::comment))),
            (Lines{"avoided-word: \"delve\" is avoided [20,25)", "avoided-word: \"delve\" is avoided [32,37)",
                   "preferred-term: say \"customers\", not \"users\" [3,8)",
                   "preferred-term: say \"customers\", not \"users\" [26,31)",
                   "too-long: a comment is at most 20 characters; this is 37",
                   "too-many-hashtags: no hashtags here [9,11)", "emoji: no emoji here [12,13)",
                   "link: no links here [14,19)", "mention: no @-mentions here; this has \"@a\" [0,2)"}));
}

// Pins the exact JSON text, key order included. A finding about the whole text keeps its `span`
// key with the value null; it is not left out.
TEST(Lint, FindingsAsJson) {
  const auto findings = lint_text("A real game-changer", with(avoiding({"game-changer"})));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(json::to_text(findings),
            R"([{"kind":"avoided-word","says":"\"game-changer\" is avoided","span":{"from":7,"to":19}}])");
  // The lambda is called on the spot to build a style with just a post limit of 1, which two
  // characters exceed.
  const auto whole = lint_text("xx", with([] {
                                 style::Style s;
                                 s.length.post = 1;
                                 return s;
                               }()));
  EXPECT_EQ(json::to_text(whole),
            R"([{"kind":"too-long","says":"a post is at most 1 characters; this is 2","span":null}])");
}

// The two bad bytes, the space and the letter make four characters, so "x" is at [3,4) and the
// length is 4. Merging or dropping the bad bytes would shift both numbers.
TEST(Lint, IllFormedBytesCountAsOneCharacterEach) {
  style::Style s;
  s.avoid = {"x"};
  s.length.post = 2;
  EXPECT_EQ(
      render(lint_text("\xff\xfe x", with(s))),
      (Lines{"avoided-word: \"x\" is avoided [3,4)", "too-long: a post is at most 2 characters; this is 4"}));
}

}  // namespace
}  // namespace plovern_core::strategy::lint

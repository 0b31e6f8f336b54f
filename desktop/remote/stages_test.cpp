// A lead's stage as the server answers it: every reason, the strict and the
// lenient parts, and the one written form the window and agents get.
#include "desktop/remote/stages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "json/cases.h"
#include "json/record.h"
#include "testing/source_files.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using json::cases::run_all;
using remote::stages::LeadStage;
using remote::stages::RecordedReadings;
using remote::stages::StagePreview;

// A stage answer with this reason (and these extra top-level members).
std::string with_reason(std::string_view reason, std::string_view more = "",
                        std::string_view history = R"([{"toStage":"new","changedAt":1}])",
                        std::string_view marks = "[]") {
  // The arguments are pasted in as raw JSON, unchecked, which lets a row break any part of the
  // text. As nothing is put between the history and the extra members, `more` has to begin with
  // its own comma.
  return std::string(R"({"stage":"warm","reason":)") + std::string(reason) +
         R"(,"line":"l","since":1,"computedAt":2,"connections":[],"marks":)" + std::string(marks) +
         R"(,"history":)" + std::string(history) + std::string(more) + "}";
}

// Owns its texts, because most are put together at run time. An empty error means that the text
// must be read; otherwise it is the expected error.
struct LeadStageRow {
  std::string name;
  std::string text;
  std::string error;
};

// Has no braces of its own: it is set between a rule and a closing brace, so that a row can add a
// key after it.
constexpr const char* stage_counts = R"("lead":{"replies":1,"reactions":2,"views":3},"owner":{"comments":4,"reactions":5},"since":6)";

// The three loops and the "unanswered" rows together cover the eleven rules listed below. Rules
// are grouped by the data they carry, as that decides which keys are required and whether strange
// ones are refused.
TEST(LeadStages, EveryReasonReads) {
  const std::string rules =
      "expected one of `archived`, `converted`, `messaged`, `connected`, `invitation-pending`, "
      "`invitation-stale`, `replied-and-returned`, `noticed-effort`, `unanswered`, `engaged`, `untouched`";
  std::vector<LeadStageRow> rows;
  for (const char* unit : {"archived", "converted", "messaged", "connected", "untouched"}) {
    rows.push_back({unit, with_reason(std::string(R"({"rule":")") + unit + R"("})"), ""});
    // Variants without data skip what stands beside `rule`.
    rows.push_back({unit, with_reason(std::string(R"({"since":5,"rule":")") + unit + R"(","x":[1]})"), ""});
  }
  // These carry one time and nothing else, so each gets a good row, one without the time and one
  // with a key too many.
  for (const char* since : {"invitation-pending", "invitation-stale"}) {
    rows.push_back({since, with_reason(std::string(R"({"rule":")") + since + R"(","since":1793000000000})"), ""});
    rows.push_back({since, with_reason(std::string(R"({"rule":")") + since + R"("})"), "missing field `since`"});
    rows.push_back({since, with_reason(std::string(R"({"rule":")") + since + R"(","since":1,"x":1})"),
                    "unknown field `x`, expected `since`"});
  }
  // A reason with data is strict although the record around it is not: `x` is an error inside the
  // reason, while `score` beside it is skipped.
  for (const char* window : {"replied-and-returned", "noticed-effort", "engaged"}) {
    rows.push_back({window, with_reason(std::string(R"({"rule":")") + window + "\"," + stage_counts + "}"), ""});
    rows.push_back({window, with_reason(std::string(R"({"rule":")") + window + "\"," + stage_counts + R"(,"x":1})"),
                    "unknown field `x`, expected one of `lead`, `owner`, `since`"});
  }
  // Single cases that fit no loop. "rule last" shows that the data may come before the key that
  // says how to read it, and 4294967296 is one more than the largest 32-bit count.
  const std::vector<LeadStageRow> more = {
      {"unanswered", with_reason(R"({"rule":"unanswered","comments":5,"since":1792540800000})"), ""},
      {"rule last", with_reason(R"({"comments":5,"since":1,"rule":"unanswered"})"), ""},
      {"unanswered and more", with_reason(R"({"rule":"unanswered","comments":5,"since":1,"x":1})"),
       "unknown field `x`, expected `comments` or `since`"},
      {"a count too big", with_reason(R"({"rule":"unanswered","comments":4294967296,"since":1})"),
       "invalid value: integer `4294967296`, expected u32"},
      {"a key inside lead",
       with_reason(R"({"rule":"engaged","lead":{"replies":1,"reactions":2,"views":3,"likes":0},)"
                   R"("owner":{"comments":4,"reactions":5},"since":6})"),
       "unknown field `likes`, expected one of `replies`, `reactions`, `views`"},
      {"no views", with_reason(R"({"rule":"engaged","lead":{"replies":1,"reactions":2},)"
                               R"("owner":{"comments":4,"reactions":5},"since":6})"),
       "missing field `views`"},
      {"misspelt rule", with_reason(R"({"rule":"untoched"})"), "unknown variant `untoched`, " + rules},
      {"no rule", with_reason(R"({"since":1})"), "missing field `rule`"},
      {"unknown stage", with_reason(R"({"rule":"untouched"})", "", R"([{"toStage":"hot","changedAt":1}])"),
       "unknown variant `hot`, expected one of `new`, `warming`, `warm`, `invited`, `connected`, `messaged`, "
       "`converted`, `cold`, `abandoned`"},
      {"fromStage null", with_reason(R"({"rule":"untouched"})", "", R"([{"fromStage":null,"toStage":"new","changedAt":1}])"), ""},
      {"another top-level key", with_reason(R"({"rule":"untouched"})", R"(,"score":9)"), ""},
      {"no line", R"({"stage":"warm","reason":{"rule":"untouched"},"since":1,"computedAt":2,"connections":[],"marks":[],"history":[]})",
       "missing field `line`"},
      {"empty memberId",
       with_reason(R"({"rule":"untouched"})", "", "[]", R"([{"mark":"converted","memberId":"","createdAt":1}])"),
       "an id is never empty"},
      {"a time as a fraction", with_reason(R"({"rule":"invitation-stale","since":1.5})"),
       "invalid type: floating point `1.5`, expected i64"},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  // The pointers handed over belong to the row, which outlives the call.
  for (const auto& row : rows)
    json::cases::run<LeadStage>({row.name.c_str(), row.text.c_str(), row.error.c_str()});
}

// Reads an answer in the server's loose form and expects exactly the stored text, then checks that
// the stored text gives the same record again.
TEST(LeadStages, AreWrittenInTheirOneForm) {
  std::ifstream in(plovern_testing::desktop_source_file("remote/testdata/lead_stage.written.json"));
  // Stream iterators of this kind skip no white space, so the file is taken as it is. Newlines at
  // its end are then cut, as dump writes none. A missing file gives an empty text, which fails the
  // comparison.
  std::string golden(std::istreambuf_iterator<char>(in), {});
  while (!golden.empty() && golden.back() == '\n') golden.pop_back();
  // The server's answer: keys out of order, `fromStage` left out, an extra key.
  const std::string answer =
      R"({"history":[{"toStage":"warming","changedAt":1792000000000},)"
      R"({"fromStage":"warming","toStage":"warm","changedAt":1793000000000}],)"
      R"("reason":{"since":1792540800000,"owner":{"reactions":3,"comments":2},"rule":"replied-and-returned",)"
      R"("lead":{"views":0,"reactions":1,"replies":1}},"stage":"warm","new":true,)"
      R"("line":"Replied once and reacted once after 2 comments in 30 days","since":1793000000000,)"
      R"("computedAt":1793000000500,"connections":[{"seenAt":1793000000000,"memberId":"u1","state":"invited",)"
      R"("source":"page","since":1792000000000}],"marks":[{"mark":"messaged","memberId":"u2","createdAt":1792900000000}]})";
  auto read = json::from_text<LeadStage>(answer);
  // Stops the test here on a failed read, since the lines below use the value.
  ASSERT_TRUE(read) << read.error();
  // Compares text, not records, so key order and spacing count, and the extra key `new` must be
  // gone.
  EXPECT_EQ(json::to_json(*read).dump(), golden);
  // Written and read back, it is the same record.
  EXPECT_EQ(json::from_text<LeadStage>(golden).value(), *read);
  // The history is passed as empty in place of the helper's default, which has one move. Empty
  // lists must be written as [] and not left out.
  const auto empty = json::from_text<LeadStage>(with_reason(R"({"rule":"unanswered","comments":5,"since":7})", "", "[]"));
  EXPECT_EQ(json::to_json(empty.value()).dump(),
            R"({"stage":"warm","reason":{"rule":"unanswered","comments":5,"since":7},"line":"l","since":1,)"
            R"("computedAt":2,"connections":[],"marks":[],"history":[]})");
}

// The two small answers, each with keys it does not know, with a required key missing and with a
// negative count.
TEST(LeadStages, PreviewAndRecordedAnswers) {
  // The first row has one unknown key inside a count and one beside the list; both are skipped.
  run_all<StagePreview>({
      {"counts", R"({"counts":[{"stage":"new","saved":1,"proposed":2,"x":1}],"rule":{}})", ""},
      {"empty", R"({"counts":[]})", ""},
      {"no counts", R"({"rule":{}})", "missing field `counts`"},
      {"a count short", R"({"counts":[{"stage":"new","saved":1}]})", "missing field `proposed`"},
      {"unknown stage", R"({"counts":[{"stage":"lost","saved":1,"proposed":2}]})",
       "unknown variant `lost`, expected one of `new`, `warming`, `warm`, `invited`, `connected`, `messaged`, "
       "`converted`, `cold`, `abandoned`"},
      {"negative", R"({"counts":[{"stage":"new","saved":-1,"proposed":2}]})",
       "invalid value: integer `-1`, expected u32"},
  });
  // The error names u64 here and u32 above, so the row also pins the wider type of this count.
  run_all<RecordedReadings>({
      {"recorded", R"({"recorded":2,"other":"x"})", ""},
      {"none", R"({})", "missing field `recorded`"},
      {"negative", R"({"recorded":-1})", "invalid value: integer `-1`, expected u64"},
  });
}

}  // namespace
}  // namespace plovern_lib

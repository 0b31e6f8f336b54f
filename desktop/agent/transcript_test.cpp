/*
 * Checks the schema of a transcript against a stored JSON file, and the exact text its records are
 * written as. Default values and one unanswered tool call are enough for the second part.
 */
#include "desktop/agent/transcript.h"

#include <gtest/gtest.h>

#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using json::testing_support::read_json_file;
using json::testing_support::unordered;

TEST(TranscriptRecords, Schemas) {
  const auto golden =
      read_json_file(plovern_testing::desktop_source_file("agent/testdata/transcript.schema.json").string());
  const auto& made = *transcript::transcript_schema();
  // Compared without regard to member order, which the loop below then checks for two of the
  // records.
  EXPECT_EQ(unordered(made), unordered(golden));
  // Property order is part of what agents read.
  for (const char* def : {"Attempt", "End"}) {
    std::vector<std::string> made_keys, golden_keys;
    for (const auto& [k, v] : made["$defs"][def]["properties"].items()) made_keys.push_back(k);
    for (const auto& [k, v] : golden["$defs"][def]["properties"].items()) golden_keys.push_back(k);
    EXPECT_EQ(made_keys, golden_keys) << def;
  }
}

TEST(TranscriptRecords, EveryFieldIsWrittenInOrder) {
  transcript::Attempt attempt;
  attempt.outcome = transcript::Outcome::failed;
  attempt.steps.push_back(transcript::steps::Tool{"Read", nullptr, std::nullopt, false});
  // Set to an empty End, not left out, so that its five members show up as nulls.
  attempt.end = transcript::End{};
  EXPECT_EQ(
      json::to_text(attempt),
      R"({"outcome":"failed","reason":null,"model":null,"steps":[{"kind":"tool","name":"Read","input":null,)"
      R"("output":null,"failed":false}],"end":{"answer":null,"error":null,"costUsd":null,"durationMs":null,)"
      R"("turns":null},"messages":[]})");
  // Empty strings and lists stay as they are; only the unset schema becomes null.
  EXPECT_EQ(json::to_text(transcript::Transcript{}),
            R"({"system":"","prompt":"","images":[],"schema":null,"tools":[],"folders":[],"attempts":[]})");
}

}  // namespace
}  // namespace plovern_lib

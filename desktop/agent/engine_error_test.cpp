/*
 * Pins the exact sentence for each kind of failure and each limit, and how raw standard error
 * becomes a reason. The sentences are compared whole, so any change of wording in
 * describe_engine_error must be made here too.
 */
#include "desktop/agent/engine_error.h"

#include <gtest/gtest.h>

namespace plovern_lib::agent {
namespace {

using namespace std::chrono_literals;

TEST(EngineError, Sentences) {
  const struct {
    EngineError error;
    std::string sentence;
  } cases[] = {
      {EngineError::not_installed(), "The AI engine is not installed: see Settings"},
      {EngineError::could_not_start("No such file or directory"),
       "The AI engine could not start: No such file or directory"},
      {EngineError::timed_out(LimitKind::went_quiet, 300s),
       "The AI engine went quiet for 5 minutes, so it was stopped"},
      {EngineError::timed_out(LimitKind::tool_hung, 900s),
       "A tool the AI engine called ran 15 minutes without answering, so it was stopped"},
      {EngineError::timed_out(LimitKind::too_long, 3600s),
       "The AI engine worked 60 minutes, the most one answer may take, so it was stopped"},
      // Whole minutes, rounded down.
      {EngineError::timed_out(LimitKind::went_quiet, 179'999ms),
       "The AI engine went quiet for 2 minutes, so it was stopped"},
      {EngineError::failed("no reason given"), "The AI engine failed: no reason given"},
      {EngineError::unreadable("it answered nothing"),
       "The AI engine's answer was unreadable: it answered nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_engine_error(c.error), c.sentence);
}

// Works through prefer_stderr: nothing written leaves the error alone, text replaces an unreadable
// answer, and the other kinds tried here keep theirs.
TEST(EngineError, StandardErrorBecomesTheReasonOfAnUnreadableAnswerOnly) {
  const auto unreadable = EngineError::unreadable("it ended without a result");
  EXPECT_EQ(prefer_stderr(unreadable, ""), unreadable);
  EXPECT_EQ(prefer_stderr(unreadable, "  Error: not logged in\n"),
            EngineError::failed("Error: not logged in"));
  // White space alone still counts as something written.
  EXPECT_EQ(prefer_stderr(unreadable, " \n\t"), EngineError::failed(""));
  // The byte FF never occurs in UTF-8, so it is replaced by U+FFFD, whose three bytes are EF BF
  // BD.
  EXPECT_EQ(prefer_stderr(unreadable, "bad \xFF byte"), EngineError::failed("bad \xEF\xBF\xBD byte"));
  const auto quiet = EngineError::timed_out(LimitKind::went_quiet, 300s);
  // A timeout keeps its kind and limit even when something was written on standard error.
  EXPECT_EQ(prefer_stderr(quiet, "why"), quiet);
  EXPECT_EQ(prefer_stderr(EngineError::failed("a"), "why"), EngineError::failed("a"));
}

TEST(EngineError, AReasonKeepsWhatStandardErrorKeepsAndWholeCharacters) {
  EXPECT_EQ(reason_text(" \n"), "");
  // One byte, then two-byte characters across the cap: the one it cuts goes.
  std::string accents = "x";
  while (accents.size() < (2u << 20)) accents += "\xC3\xA9";
  // After the leading "x" each two-byte character starts at an odd index. Index 1 << 20 is even,
  // so it holds a second byte: the cut steps back by one, and (1 << 20) - 1 bytes remain.
  const std::string kept = reason_text(accents);
  EXPECT_EQ(kept.size(), (1u << 20) - 1);
  EXPECT_EQ(kept, accents.substr(0, kept.size()));
}

}  // namespace
}  // namespace plovern_lib::agent

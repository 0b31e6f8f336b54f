/*
 * Turns a failed run into the sentence the user reads, and raw bytes from Claude Code into a
 * reason that can stand in it. describe_engine_error chooses by kind, and for a reached limit by
 * limit_kind as well. prefer_stderr swaps an unreadable answer for a failure and passes the bytes
 * through reason_text. None of the three keeps any state.
 */
#include "desktop/agent/engine_error.h"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/platform/process.h"
#include "unicode/unicode.h"

namespace plovern_lib::agent {

std::string describe_engine_error(const EngineError& error) {
  switch (error.kind) {
    case EngineErrorKind::not_installed:
      return "The AI engine is not installed: see Settings";
    case EngineErrorKind::could_not_start:
      return fmt::format("The AI engine could not start: {}", error.text);
    case EngineErrorKind::failed:
      return fmt::format("The AI engine failed: {}", error.text);
    case EngineErrorKind::unreadable:
      return fmt::format("The AI engine's answer was unreadable: {}", error.text);
    case EngineErrorKind::timed_out:
      break;
  }
  // Only timed_out gets this far. Both steps drop the remainder: 179,999 ms becomes 179 seconds,
  // then 2 minutes.
  const auto minutes = std::chrono::duration_cast<std::chrono::seconds>(error.limit).count() / 60;
  switch (error.limit_kind) {
    case LimitKind::went_quiet:
      return fmt::format("The AI engine went quiet for {} minutes, so it was stopped", minutes);
    case LimitKind::tool_hung:
      return fmt::format("A tool the AI engine called ran {} minutes without answering, so it was stopped",
                         minutes);
    case LimitKind::too_long:
      break;
  }
  return fmt::format("The AI engine worked {} minutes, the most one answer may take, so it was stopped",
                     minutes);
}

std::string reason_text(std::string_view bytes) {
  // The index of the first byte left out. For input within the cap it equals the size, so the loop
  // below does nothing.
  std::size_t end = std::min(bytes.size(), platform::ChildProcess::max_error_bytes);
  // Cut before a character, not inside one.
  while (end < bytes.size() && end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return std::string(plovern_core::unicode::trim(plovern_core::unicode::to_valid_utf8(bytes.substr(0, end))));
}

EngineError prefer_stderr(EngineError error, std::string_view stderr_bytes) {
  // The raw bytes are tested before trimming, so white space alone still gives a failure, with an
  // empty reason.
  if (error.kind != EngineErrorKind::unreadable || stderr_bytes.empty()) return error;
  return EngineError::failed(reason_text(stderr_bytes));
}

}  // namespace plovern_lib::agent

#pragma once

// How one run of Claude Code can fail, the sentence the user sees for each,
// and the three limits that bound every run.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace plovern_lib::agent {

// Which limit a run reached, in this order.
enum class LimitKind : std::uint8_t { went_quiet, tool_hung, too_long };

struct RunLimits {
  // The longest wait for the next output line while no tool call is pending.
  std::chrono::milliseconds quiet{0};
  // The same while at least one tool call is pending.
  std::chrono::milliseconds tool{0};
  // The longest a run may last, counted from its start.
  std::chrono::milliseconds total{0};
};

// An agent chat turn's: five minutes of silence, fifteen while a tool call
// is pending, an hour in all. The turn takes its limits as a parameter, so
// tests pass shorter ones.
inline constexpr RunLimits chat_limits{std::chrono::seconds(300), std::chrono::seconds(900),
                                       std::chrono::seconds(3600)};

// The variants in their order.
enum class EngineErrorKind : std::uint8_t { not_installed, could_not_start, timed_out, failed, unreadable };

struct EngineError {
  EngineErrorKind kind = EngineErrorKind::not_installed;
  // The system's text (could_not_start), Claude Code's reason (failed), or
  // why its answer cannot be used (unreadable).
  std::string text;
  // The limit reached (timed_out).
  LimitKind limit_kind = LimitKind::went_quiet;
  std::chrono::milliseconds limit{0};

  bool operator==(const EngineError&) const = default;

  static EngineError not_installed() { return {}; }
  static EngineError could_not_start(std::string t) {
    return {EngineErrorKind::could_not_start, std::move(t)};
  }
  static EngineError timed_out(LimitKind kind, std::chrono::milliseconds limit) {
    return {EngineErrorKind::timed_out, {}, kind, limit};
  }
  static EngineError failed(std::string t) { return {EngineErrorKind::failed, std::move(t)}; }
  static EngineError unreadable(std::string t) { return {EngineErrorKind::unreadable, std::move(t)}; }
};

// The sentence for the user; a limit is named in whole minutes, rounded down.
std::string describe_engine_error(const EngineError& error);

// Claude Code's own words for why it failed, as the user reads them: lossily
// decoded, trimmed, and no longer than the standard error a run keeps.
std::string reason_text(std::string_view bytes);

// An unreadable answer with something on standard error becomes a failure
// whose reason is that text (reason_text); everything else stays as it is.
EngineError prefer_stderr(EngineError error, std::string_view stderr_bytes);

}  // namespace plovern_lib::agent

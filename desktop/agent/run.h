#pragma once

// One run of Claude Code as a child process: started with its arguments in
// its work folder, given its one input line, read line by line under the
// three limits, and waited for.
//
//   auto prompt = write_prompt_file(system, *prompt_folder());
//   Invocation run{args, build_user_message_line(text, images), folder};
//   auto stderr_bytes = run_claude(run, limits, [&](std::string_view line, const LineEvents& events) {...},
//                                  stop);
//   // prompt's file is deleted when `prompt` goes
//
// The child runs in a process group of its own; the group is killed when a
// limit passes, reading fails, the stop token fires or the run ends early in
// any other way, or its output passes max_output_bytes. Standard error is
// drained all along (its first MiB kept), so a child that writes much there
// never stalls.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/agent/engine_error.h"
#include "desktop/agent/stream_events.h"
#include "desktop/platform/process.h"

namespace plovern_lib::agent {

struct Invocation {
  std::vector<std::string> args;
  std::string input;  // one stream-JSON line (build_user_message_line)
  std::filesystem::path work_folder;
  // Claude Code itself; none looks for it (find_claude) at this run.
  std::optional<std::filesystem::path> program;
};

// The longest one argument of a command line may be, its ending NUL
// included (the kernel's MAX_ARG_STRLEN).
inline constexpr std::size_t max_argument_bytes = 131'072;

// The most output one run may write, its lines together: its callers keep
// what it wrote (a proposal keeps its transcript), so a run writing without
// end is stopped here rather than growing them. One line alone may be at
// most ChildProcess::max_line_bytes.
inline constexpr std::size_t max_output_bytes = 64u << 20;

// The stop token's answer: the caller has stopped waiting for the run.
inline constexpr std::string_view stopped_text = "the run was stopped";

// Finds Claude Code, starts it, writes the input and closes its standard
// input. Writing is bounded by the total limit.
std::expected<platform::ChildProcess, EngineError> spawn_claude(const Invocation& invocation,
                                                                const RunLimits& limits,
                                                                std::stop_token stop = {});

// Each output line, with the events it holds or the failure it reports.
using LineHandler = std::function<void(std::string_view line, const LineEvents& events)>;

// The run: every line goes to the handler; once the output has ended the
// child is waited for (within what is left of the total limit) and what it
// wrote on standard error is the answer. The exit status is not looked at;
// the caller decides the outcome from what its handler kept.
std::expected<std::string, EngineError> run_claude(const Invocation& invocation, const RunLimits& limits,
                                                   const LineHandler& handler, std::stop_token stop = {});

}  // namespace plovern_lib::agent

// Claude Code's stream-JSON output as a run reads it: split into lines, each
// read as events (twice: the reading must not depend on anything else), kept
// as an event value, counted by the watchdog; then the result is taken. The
// seeds include a line of a whole MiB, as long as a tool's answer may make it.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/agent/question.h"
#include "desktop/agent/stream_events.h"
#include "desktop/agent/watchdog.h"
#include "unicode/unicode.h"

// AddressSanitizer's check of stack use after return gives every frame a
// slot on a fake stack; over a long run the lines' deep readers spend most of
// their time finding free slots, and units take seconds. This target leaves
// that one check out (ASAN_OPTIONS still turns it back on).
extern "C" const char* __asan_default_options() {
  return "detect_stack_use_after_return=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovern_lib::agent;
  using namespace std::chrono_literals;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Watchdog watchdog({300s, 900s, 900s});
  std::vector<Json> events;
  std::chrono::nanoseconds at{0};
  while (!input.empty()) {
    const auto lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A run ends at the first line that is not UTF-8.
    if (!plovern_core::unicode::is_valid_utf8(line)) break;
    const LineEvents read = parse_stream_line(line);
    if (!(read == parse_stream_line(line))) std::abort();
    if (read) {
      for (const auto& event : *read) {
        if (const auto* answer = std::get_if<Answer>(&event)) {
          if (answer->text.empty() || plovern_core::unicode::trim(answer->text) != answer->text) std::abort();
        }
      }
    } else if (read.error().kind != EngineErrorKind::failed &&
               read.error().kind != EngineErrorKind::unreadable) {
      std::abort();
    } else if (read.error().text.empty()) {
      std::abort();
    }
    at += 1s;
    watchdog.saw_events(read, at);
    const auto next = watchdog.next_deadline();
    // The quiet or tool limit after this line, or the total when it comes first.
    const bool capped = next.kind == LimitKind::too_long;
    if (capped ? next.offset != std::chrono::nanoseconds(900s) : next.offset <= at) std::abort();
    (void)permission_refusal(line);
    // As a question keeps them: only the last result.
    Json event = parse_event_line(line);
    if (!is_result_event(event)) continue;
    events.clear();
    events.push_back(std::move(event));
  }
  auto answer = read_result_message(events);
  if (!answer) (void)describe_engine_error(prefer_stderr(answer.error(), input));
  return 0;
}

// Searches a page's HTML and text with an arbitrary pattern twice, once in
// one engine call and once in windows of a few bytes, and checks that both
// find the same matches in the same places, and that no match is longer than
// the bound the windows overlap by. The first byte picks the window and the
// case option; the pattern runs to the first line feed, the page is the rest.

#include <re2/re2.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/mcp/page.h"
#include "desktop/state/pages.h"
#include "desktop/state/test_state.h"

namespace {

using namespace plovern_lib;

void check_bound(std::string_view pattern, std::string_view text, bool case_sensitive) {
  const auto bound = mcp::longest_match(pattern);
  if (!bound) return;
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(case_sensitive);
  const RE2 expression(pattern, options);
  if (!expression.ok()) return;
  re2::StringPiece match;
  for (std::size_t at = 0; at <= text.size();) {
    if (!expression.Match(text, at, text.size(), RE2::UNANCHORED, &match, 1)) break;
    if (match.size() > *bound) std::abort();
    const auto end = static_cast<std::size_t>(match.data() - text.data()) + match.size();
    at = match.empty() ? end + 1 : end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A state of its own, gone with the input: a page kept past it would look
  // to libFuzzer like memory the input leaked, and it would look for leaks
  // after every input.
  const auto state = testing::make_test_state(nullptr);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto cut = std::min(rest.find('\n'), rest.size());
  const std::string pattern(rest.substr(0, cut));
  const std::string page(rest.substr(std::min(cut + 1, rest.size())));
  const bool case_sensitive = data[0] & 1;
  check_bound(pattern, page, case_sensitive);
  const auto id = state::keep_page(*state, page::Page{"u", "t", page, page, {}})->id;
  // No time limit may end either search early, the longest one engine call
  // may take included: on a loaded machine a pattern slow over the page can
  // make a call the stepped search cannot go on without take longer than a
  // call may by default, and the search cut there answers less than the
  // whole one.
  const auto unlimited = [](std::size_t window) {
    mcp::SearchLimits limits;
    limits.budget = limits.step = limits.longest_call = std::chrono::hours(1);
    limits.window = window;
    return limits;
  };
  const auto whole = unlimited(std::size_t{1} << 40), stepped = unlimited(1u + data[0] / 2 % 64);
  for (const auto within : {page::Within::html, page::Within::text}) {
    const mcp::GrepPageArgs args{id, pattern, within, case_sensitive, 0, 100};
    if (mcp::grep_page(*state, args, {}, whole) != mcp::grep_page(*state, args, {}, stepped)) std::abort();
  }
  return 0;
}

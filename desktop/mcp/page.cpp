// The tools that read a page the extension's panel sent, a bounded part at a
// time. They only read the page store; a kept page never changes, so a call
// holds its own share and needs no lock past the look-up.
#include "desktop/mcp/page.h"

#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <fmt/format.h>

#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/app_state.h"
#include "desktop/state/pages.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::page::Outline);
PLOVERN_JSON_CODEC(plovern_lib::page::TextPart);
PLOVERN_JSON_CODEC(plovern_lib::page::LinksPart);
PLOVERN_JSON_CODEC(plovern_lib::page::Found);
PLOVERN_JSON_CODEC(plovern_lib::page::HtmlPart);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PageArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PagePartArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::GrepPageArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PageHtmlArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using page::KeptPage;
using page::Within;
using Kept = std::shared_ptr<const KeptPage>;
using Steady = std::chrono::steady_clock;

// A count asked for: its default when left out, 0 as 1, at most `most`.
std::uint64_t page_count(std::optional<std::uint64_t> asked, std::uint64_t left_out, std::uint64_t most) {
  return std::clamp<std::uint64_t>(asked.value_or(left_out), 1, most);
}

std::vector<std::string> number_page_lines(const KeptPage& kept, std::size_t first, std::size_t count) {
  std::vector<std::string> out;
  if (first >= kept.lines.size()) return out;
  const auto end = std::min(first + count, kept.lines.size());
  for (auto at = first; at < end; ++at) out.push_back(fmt::format("{}: {}", at + 1, page::clip_page_line(kept.lines[at])));
  return out;
}

Result<page::Outline> read_page(AppState& state, const PageArgs& args, std::stop_token) {
  auto kept = state::find_page(state, args.page_id);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const auto& p = **kept;
  return page::Outline{p.url, p.title, p.lines.size(), p.links.size(), p.html.size(),
                       page::join_page_lines(number_page_lines(p, 0, 40)).first};
}

Result<page::TextPart> read_page_text(AppState& state, const PagePartArgs& args, std::stop_token) {
  auto kept = state::find_page(state, args.page_id);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const auto& p = **kept;
  const auto from = std::max<std::uint64_t>(args.from.value_or(1), 1);
  if (from > p.lines.size()) return std::unexpected(fmt::format("the page's text has {} lines", p.lines.size()));
  auto [text, taken] = page::join_page_lines(number_page_lines(p, from - 1, page_count(args.limit, 150, 500)));
  return page::TextPart{from, from + taken - 1, p.lines.size(), std::move(text)};
}

Result<page::LinksPart> list_page_links(AppState& state, const PagePartArgs& args, std::stop_token) {
  auto kept = state::find_page(state, args.page_id);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const auto& p = **kept;
  const auto from = std::max<std::uint64_t>(args.from.value_or(1), 1);
  if (!p.links.empty() && from > p.links.size())
    return std::unexpected(fmt::format("the page has {} links", p.links.size()));
  std::vector<std::string> lines;
  const auto count = page_count(args.limit, 100, 500);
  for (auto at = from - 1; at < p.links.size() && lines.size() < count; ++at)
    lines.push_back(page::link_line(p.links[at], at + 1));
  auto [text, taken] = page::join_page_lines(lines);
  return page::LinksPart{from, from - 1 + taken, p.links.size(), std::move(text)};
}

// A pattern can make one search slow (a large repeat turns RE2's DFA over to
// its NFA, at microseconds a byte) or make each of many searches scan all the
// rest of the HTML ("a.*z|a" over "aaa…"), and an engine call cannot be
// stopped midway. So a call searches for at most `search_time`, and no engine
// call of it runs much past `step_time`: a long text is first searched as its
// first `first_step` bytes, at whose pace the next call is sized, up to the
// whole rest. Only a call over the whole rest answers; those before it time
// the pattern.
constexpr Steady::duration search_time = std::chrono::seconds(5);
constexpr Steady::duration step_time = std::chrono::milliseconds(500);
constexpr std::size_t first_step = 64 * 1024;

constexpr std::string_view stopped = "the search was stopped";

// Why a search ended without its answer.
enum class Ended { stopped, cut };

// The searches of one call, which share its time and its stop.
class Search {
 public:
  Search(const RE2& expression, const Clocks& clocks, std::stop_token stop)
      : expression_(expression),
        clock_(clocks.steady),
        stop_(std::move(stop)),
        deadline_(clock_() + search_time) {}

  // The leftmost-first match in `text` from `at` to its end, as one engine
  // call over all of it finds it; an empty view at 0 unless `where`.
  std::expected<std::optional<std::string_view>, Ended> find(std::string_view text, std::size_t at,
                                                             bool where) {
    const auto rest = text.size() - at;
    auto length = std::min(rest, first_step);
    auto now = clock_();
    for (;;) {
      if (stop_.stop_requested()) return std::unexpected(Ended::stopped);
      if (now >= deadline_) return std::unexpected(Ended::cut);
      // A shorter call ends the text where it stops, so that it costs what
      // the pattern costs on that much text ("$" included).
      const auto seen = text.substr(0, at + length);
      re2::StringPiece match;
      const bool found = expression_.Match(seen, at, seen.size(), RE2::UNANCHORED, &match, where ? 1 : 0);
      if (length == rest) {
        if (!found) return std::nullopt;
        return std::string_view(match.data(), match.size());
      }
      const auto then = clock_();
      const auto spent = then - now;
      now = then;
      const auto allowed = std::min(step_time, deadline_ - now);
      // What the next call may take at this pace: at least twice as much, or
      // the pattern is too slow for the time left.
      const double fits = spent <= Steady::duration::zero()
                              ? static_cast<double>(rest)
                              : static_cast<double>(length) * static_cast<double>(allowed.count()) /
                                    static_cast<double>(spent.count());
      if (fits < static_cast<double>(std::min(rest, 2 * length))) return std::unexpected(Ended::cut);
      length = fits >= static_cast<double>(rest) ? rest : static_cast<std::size_t>(fits);
    }
  }

  // Whether `text` holds a match.
  std::expected<bool, Ended> matches(std::string_view text) {
    auto found = find(text, 0, false);
    if (!found) return std::unexpected(found.error());
    return found->has_value();
  }

 private:
  const RE2& expression_;
  const std::function<Steady::time_point()>& clock_;
  std::stop_token stop_;
  Steady::time_point deadline_;
};

// The answer of a search that ran out of time at the `at`th of `total` lines,
// links or bytes: what it found before, and a note that says so.
page::Found cut_short(page::Found found, std::string_view unit, std::size_t at, std::size_t total) {
  const auto note = fmt::format(
      "[Cut here: the pattern took too long on this page, and the search stopped at {} {} of {}; `matches` "
      "counts those before it. A narrower pattern, without a long .* or a large repeat, searches all of it.]",
      unit, at, total);
  found.found = found.found.empty() ? note : found.found + "\n\n" + note;
  return found;
}

Result<page::Found> grep_text(const KeptPage& p, Search& search, std::size_t context, std::size_t limit) {
  std::set<std::size_t> shown;
  std::vector<page::Passage> passages;
  std::uint64_t matches = 0;
  std::optional<std::size_t> cut;
  for (std::size_t at = 0; at < p.lines.size(); ++at) {
    const auto hit = search.matches(p.lines[at]);
    if (!hit && hit.error() == Ended::stopped) return std::unexpected(std::string(stopped));
    if (!hit) {
      cut = at + 1;
      break;
    }
    if (!*hit) continue;
    ++matches;
    if (shown.size() >= limit) continue;
    shown.insert(at);
    const page::Passage range{at - std::min(at, context), std::min(at + context, p.lines.size() - 1)};
    if (!passages.empty() && range.first <= passages.back().last + 1)
      passages.back().last = std::max(passages.back().last, range.last);
    else
      passages.push_back(range);
  }
  const auto lines = page::passage_lines(p.lines, shown, passages);
  auto [found, taken] = page::join_page_lines(lines);
  std::uint64_t marked = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    const auto& line = lines[i];
    const auto digits = line.find_first_not_of("0123456789");
    if (digits != std::string::npos && digits > 0 && line[digits] == ':') ++marked;
  }
  page::Found answer{matches, marked, std::move(found)};
  if (cut) return cut_short(std::move(answer), "line", *cut, p.lines.size());
  return answer;
}

Result<page::Found> grep_links(const KeptPage& p, Search& search, std::size_t limit) {
  std::vector<std::string> lines;
  std::uint64_t matches = 0;
  std::size_t looked_at = 0;
  std::optional<Ended> ended;
  std::size_t cut = 0;
  // Once a search ends early, the links left are passed over unsearched.
  const auto holds = [&](std::string_view text) {
    if (ended) return false;
    const auto hit = search.matches(text);
    if (hit) return *hit;
    ended = hit.error();
    cut = looked_at;
    return false;
  };
  while (auto line = page::next_matching_link(p.links, holds, looked_at)) {
    ++matches;
    if (lines.size() < limit) lines.push_back(std::move(*line));
  }
  if (ended == Ended::stopped) return std::unexpected(std::string(stopped));
  auto [found, taken] = page::join_page_lines(lines);
  page::Found answer{matches, taken, std::move(found)};
  if (ended) return cut_short(std::move(answer), "link", cut, p.links.size());
  return answer;
}

Result<page::Found> grep_html(const KeptPage& p, Search& search, std::size_t context, std::size_t limit) {
  const std::string_view html = p.html;
  std::vector<std::string> lines;
  std::uint64_t matches = 0;
  std::size_t last_end = 0;
  std::optional<std::size_t> cut;
  for (std::size_t at = 0; at <= html.size();) {
    const auto match = search.find(html, at, true);
    if (!match && match.error() == Ended::stopped) return std::unexpected(std::string(stopped));
    if (!match) {
      cut = at;
      break;
    }
    if (!*match) break;
    ++matches;
    const auto start = static_cast<std::size_t>((*match)->data() - html.data());
    const auto end = start + (*match)->size();
    if (lines.size() < limit && (lines.empty() || start >= last_end)) {
      const auto first = page::char_start(html, start - std::min(start, context));
      last_end = page::char_end(html, std::min(end + context, html.size()));
      lines.push_back(
          fmt::format("@{}: {}", first, page::collapse_white_space(html.substr(first, last_end - first))));
    }
    // An empty match moves on by one whole character, so every boundary counts once.
    at = end > start ? end : (end < html.size() ? page::char_end(html, end + 1) : html.size() + 1);
  }
  auto [found, taken] = page::join_page_lines(lines);
  page::Found answer{matches, taken, std::move(found)};
  if (cut) return cut_short(std::move(answer), "byte", *cut, html.size());
  return answer;
}

Result<page::Found> grep_page(AppState& state, const GrepPageArgs& args, std::stop_token stop) {
  auto kept = state::find_page(state, args.page_id);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const auto within = args.within.value_or(Within::text);
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(args.case_sensitive.value_or(false));
  const RE2 expression(args.pattern, options);
  if (!expression.ok()) return std::unexpected("not a valid regular expression: " + expression.error());
  const auto limit = page_count(args.limit, 20, 100);
  Search search(expression, state.clocks, std::move(stop));
  switch (within) {
    case Within::links:
      return grep_links(**kept, search, limit);
    case Within::html:
      return grep_html(**kept, search, std::min<std::uint64_t>(args.context.value_or(150), 1000), limit);
    case Within::text:
      break;
  }
  return grep_text(**kept, search, std::min<std::uint64_t>(args.context.value_or(2), 10), limit);
}

Result<page::HtmlPart> read_page_html(AppState& state, const PageHtmlArgs& args, std::stop_token) {
  auto kept = state::find_page(state, args.page_id);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const std::string_view html = (*kept)->html;
  if (args.from >= html.size()) return std::unexpected(fmt::format("the page's HTML is {} bytes long", html.size()));
  const auto length = page_count(args.length, 4000, 20000);
  const auto start = page::char_start(html, args.from);
  const auto end = page::char_end(html, std::min<std::uint64_t>(args.from + length, html.size()));
  return page::HtmlPart{start, end, html.size(), std::string(html.substr(start, end - start))};
}

}  // namespace

// clang-format off
const Tool page_tools_rows[] = {
    tool<PageArgs, page::Outline, &read_page>("read_page", "Start here with a page the user sent from Chrome: its address, title, how many lines of text and links it has, how long its HTML is, and its first 40 lines."),
    tool<PagePartArgs, page::TextPart, &read_page_text>("read_page_text", "Reads a page's text, what it shows as Chrome lays it out, in numbered lines (blank and repeated lines left out), a part at a time. To find something specific, grep_page is cheaper."),
    tool<PagePartArgs, page::LinksPart, &list_page_links>("list_page_links", "Lists a page's links, numbered, each its text and its full address, each once, a part at a time. To find some, grep_page with within \"links\" is cheaper."),
    tool<GrepPageArgs, page::Found, &grep_page>("grep_page", "Searches a page with a regular expression, in its text, its links or its HTML, and shows the matches with what is around them, as grep does: how many there are, and the first ones. In HTML, each passage starts with its position, to read more around it with read_page_html. Use it to find a name, a profile link, a date, or data the text does not show (the HTML's attributes and scripts)."),
    tool<PageHtmlArgs, page::HtmlPart, &read_page_html>("read_page_html", "Reads a page's HTML from a position, in bytes: one grep_page gave, to see the markup around a match, or 0 for the start. Prefer the text and grep_page; the HTML is long."),
};
// clang-format on
const ToolTable page_tools{page_tools_rows};

}  // namespace plovern_lib::mcp

// The tools that read a page the extension's panel sent, a bounded part at a
// time. They only read the page store; a kept page never changes, so a call
// holds its own share and needs no lock past the look-up.
#include "desktop/mcp/page.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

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

// A pattern's longest match, read from its text: the search below needs to
// know how far past the end of the text an engine call was given a match
// may reach. Each character counts as four bytes, whatever case folding
// makes of it. Only an upper bound matters, so what this reader does not
// follow counts as no bound.
class Reach {
 public:
  explicit Reach(std::string_view pattern) : pattern_(pattern) {}

  std::optional<std::size_t> whole() {
    // Inside \Q…\E the other syntax is literal text, and a misread there
    // could count too little.
    if (pattern_.find("\\Q") != std::string_view::npos) return std::nullopt;
    const auto most = alternation();
    if (bad_ || at_ != pattern_.size() || most == unbounded) return std::nullopt;
    return most;
  }

 private:
  static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t char_bytes = 4;

  static std::size_t add(std::size_t a, std::size_t b) { return a > unbounded - b ? unbounded : a + b; }
  static std::size_t times(std::size_t a, std::size_t n) {
    return a == 0 || n == 0 ? 0 : (a > unbounded / n ? unbounded : a * n);
  }

  bool next_is(char c) const { return at_ < pattern_.size() && pattern_[at_] == c; }
  void skip_char() {
    ++at_;
    while (at_ < pattern_.size() && (static_cast<unsigned char>(pattern_[at_]) & 0xC0) == 0x80) ++at_;
  }
  void skip_past(char c) {
    const auto found = pattern_.find(c, at_);
    bad_ |= found == std::string_view::npos;
    at_ = found == std::string_view::npos ? pattern_.size() : found + 1;
  }

  std::size_t alternation() {
    auto most = sequence();
    while (next_is('|')) {
      ++at_;
      most = std::max(most, sequence());
    }
    return most;
  }

  std::size_t sequence() {
    std::size_t total = 0;
    while (!bad_ && at_ < pattern_.size() && !next_is('|') && !next_is(')'))
      total = add(total, repeated(atom()));
    return total;
  }

  std::size_t atom() {
    switch (pattern_[at_]) {
      case '(':
        ++at_;
        return group();
      case '[':
        ++at_;
        skip_class();
        return char_bytes;
      case '\\':
        ++at_;
        return escape();
      case '^':
      case '$':
        ++at_;
        return 0;
      default:
        skip_char();
        return char_bytes;
    }
  }

  std::size_t group() {
    if (next_is('?')) {
      ++at_;
      if (next_is('P') || next_is('<')) {
        skip_past('>');
      } else {
        while (at_ < pattern_.size() &&
               std::string_view("imsU-").find(pattern_[at_]) != std::string_view::npos)
          ++at_;
        if (next_is(')')) {  // flags for what follows: no text of its own
          ++at_;
          return 0;
        }
        bad_ |= !next_is(':');
        ++at_;
      }
    }
    const auto most = alternation();
    bad_ |= !next_is(')');
    ++at_;
    return most;
  }

  // Past a class's closing bracket: only where it ends matters.
  void skip_class() {
    if (next_is('^')) ++at_;
    if (next_is(']')) ++at_;
    while (!bad_ && at_ < pattern_.size()) {
      const char c = pattern_[at_];
      if (c == ']') {
        ++at_;
        return;
      }
      if (c == '[' && pattern_.substr(at_, 2) == "[:") {
        at_ = pattern_.find(":]", at_);
        bad_ |= at_ == std::string_view::npos;
        at_ = bad_ ? pattern_.size() : at_ + 2;
      } else if (c == '\\') {
        ++at_;
        escape();
      } else {
        skip_char();
      }
    }
    bad_ = true;
  }

  std::size_t escape() {
    if (at_ >= pattern_.size()) {
      bad_ = true;
      return 0;
    }
    const char c = pattern_[at_];
    skip_char();
    switch (c) {
      case 'x':
      case 'p':
      case 'P':
        if (next_is('{'))
          skip_past('}');
        else if (c == 'x')
          at_ = std::min(at_ + 2, pattern_.size());
        else
          skip_char();
        return char_bytes;
      case 'b':
      case 'B':
      case 'A':
      case 'z':
        return 0;
      case 'C':
        return 1;
      default:
        for (int more = 0; c >= '0' && c <= '7' && more < 2 && at_ < pattern_.size() &&
                           pattern_[at_] >= '0' && pattern_[at_] <= '7';
             ++more)
          ++at_;
        return char_bytes;
    }
  }

  std::optional<std::size_t> number() {
    const auto first = at_;
    std::size_t value = 0;
    while (at_ < pattern_.size() && pattern_[at_] >= '0' && pattern_[at_] <= '9')
      value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(pattern_[at_++] - '0'), 1'000'000);
    if (at_ == first) return std::nullopt;
    return value;
  }

  // "{n}", "{n,}" or "{n,m}" at `at_`: its most, or unbounded; none when the
  // brace is a literal one.
  std::optional<std::size_t> counted() {
    const auto start = at_;
    ++at_;
    auto least = number();
    std::optional<std::size_t> most = least;
    if (least && next_is(',')) {
      ++at_;
      most = number();
      if (!most) most = unbounded;
    }
    if (least && next_is('}')) {
      ++at_;
      return most;
    }
    at_ = start;
    return std::nullopt;
  }

  std::size_t repeated(std::size_t one) {
    while (at_ < pattern_.size()) {
      const char c = pattern_[at_];
      if (c == '*' || c == '+' || c == '?') {
        ++at_;
        if (c != '?' && one > 0) one = unbounded;
      } else if (c == '{') {
        const auto most = counted();
        if (!most) break;
        one = *most == unbounded ? (one > 0 ? unbounded : 0) : times(one, *most);
      } else {
        break;
      }
      if (next_is('?')) ++at_;  // lazy: no change in length
    }
    return one;
  }

  std::string_view pattern_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

constexpr std::string_view stopped = "the search was stopped";

// Why a search ended without its answer.
enum class Ended { stopped, cut };

// A longer longest match than this is searched as one with no bound: the
// windows would have to overlap by too much.
constexpr std::size_t most_reach = 16 * 1024;

// The searches of one call, which share its time and its stop. A pattern can
// make one search slow (a large repeat turns RE2's DFA over to its NFA, at
// up to a hundred microseconds a byte) or make each of many searches scan
// all the rest of the text ("a.*z|a" over "aaa…"), and an engine call cannot
// be stopped midway. So no engine call is given text whose time is unknown
// beyond a fresh window: little at first, then at most twice what the call
// before it read, and no more than would take a step at the pace seen, nor
// at the slowest pace the pattern's program can have (the pace can change
// within a page). The stop and the deadline are read between calls. A call
// the search cannot go on without (a window long enough to hold a whole
// match) may take longer than a step, up to the longest a call may and never
// past the deadline; one that would take more ends the search there instead.
//
// Every match is the one a single call over all the rest would find:
// - When a match can span at most `reach` bytes, a window's match is taken
//   when it starts at least `reach` before the window's end (no match
//   starting there or earlier can reach past it); otherwise the next window
//   starts where a match may still begin, `reach` back from the end. When
//   the fresh window is shorter than twice the reach, a call over it comes
//   first (its match may settle a line, or bound the window needed). When
//   it found none, the longer window is given to a call once its text has
//   been timed, a fresh window at a time, with a pattern that can never
//   match (so that each timing call scans its whole window). When it found
//   a match, or the timing says one call over the longer window would take
//   too long, longer windows from the same start follow instead, each one
//   read again up to where the one before ended (as long as that took) and
//   some fresh text further: a call that meets a match stops there.
// - When a match has no bound, only a call over all the rest is sure. That
//   call is made once the rest has been timed the same way, and only when
//   the rest takes at most the longest a call may.
class Search {
 public:
  Search(const RE2& expression, const RE2* timing, std::optional<std::size_t> reach, const Clocks& clocks,
         std::stop_token stop, const SearchLimits& limits)
      : expression_(expression),
        timing_(timing ? *timing : expression),
        reach_(reach),
        clock_(clocks.steady),
        stop_(std::move(stop)),
        limits_(limits),
        deadline_(clock_() + limits.budget),
        slowest_per_byte_(std::chrono::duration<double>(limits.slowest).count() *
                          std::max(expression.ProgramSize(), 1)) {}

  // The leftmost-first match in `text` from `at` to its end, as one engine
  // call over all of it finds it; an empty view at 0 unless `where`.
  std::expected<std::optional<std::string_view>, Ended> find(std::string_view text, std::size_t at,
                                                             bool where) {
    return reach_ ? find_within(text, at, where) : find_unbounded(text, at, where);
  }

  // Where the last search ended: no match starts before it but those found.
  std::size_t reached() const { return reached_; }

  // Whether `text` holds a match.
  std::expected<bool, Ended> matches(std::string_view text) {
    auto found = find(text, 0, false);
    if (!found) return std::unexpected(found.error());
    return found->has_value();
  }

 private:
  using Found = std::optional<std::string_view>;

  // The time now, unless the search must end.
  std::expected<Steady::time_point, Ended> go_on() const {
    if (stop_.stop_requested()) return std::unexpected(Ended::stopped);
    const auto now = clock_();
    if (now >= deadline_) return std::unexpected(Ended::cut);
    return now;
  }

  // The seconds a call may take from `now`: `most`, or less at the deadline.
  double up_to(Steady::duration most, Steady::time_point now) const {
    return std::max(std::chrono::duration<double>(std::min(most, deadline_ - now)).count(), 0.0);
  }
  // The next call: a step.
  double allowance(Steady::time_point now) const { return up_to(limits_.step, now); }
  // A call the search cannot go on without: the longest a call may.
  double most_needed(Steady::time_point now) const { return up_to(limits_.longest_call, now); }

  static std::size_t bytes_in(double seconds, double seconds_per_byte) {
    const auto fits = seconds / seconds_per_byte;
    return fits >= static_cast<double>(std::numeric_limits<std::size_t>::max() / 2)
               ? std::numeric_limits<std::size_t>::max() / 2
               : static_cast<std::size_t>(fits);
  }

  // The most text not yet timed that the next call may be given.
  std::size_t fresh(Steady::time_point now) const {
    const auto left = allowance(now);
    auto most = std::min(limits_.window, std::max(limits_.first, 2 * last_read_));
    most = std::min(most, bytes_in(left, slowest_per_byte_));
    if (seconds_per_byte_ > 0) most = std::min(most, bytes_in(left, seconds_per_byte_));
    return std::max<std::size_t>(most, 1);
  }

  // Where a call from `from` given `size` bytes ends.
  static std::size_t window_end(std::string_view text, std::size_t from, std::size_t size) {
    return text.size() - from <= size ? text.size() : from + size;
  }

  // One engine call over `text` from `from` to `to`, the text around them
  // still seen by "^", "$" and "\b"; its time sets the pace.
  Found call(const RE2& expression, std::string_view text, std::size_t from, std::size_t to, bool where) {
    const auto before = clock_();
    if (limits_.watch) limits_.watch(text, from, to);
    re2::StringPiece match;
    const bool found = expression.Match(text, from, to, RE2::UNANCHORED, &match, where ? 1 : 0);
    last_spent_ = std::max(std::chrono::duration<double>(clock_() - before).count(), 0.0);
    // A call that found a match may have stopped there; it is only known to
    // have read that far.
    const auto read =
        found && where ? static_cast<std::size_t>(match.data() + match.size() - text.data()) : to;
    last_read_ = read - from;
    seconds_per_byte_ = last_spent_ / static_cast<double>(std::max<std::size_t>(last_read_, 1));
    if (!found) return std::nullopt;
    return std::string_view(match.data(), match.size());
  }

  std::expected<Found, Ended> find_within(std::string_view text, std::size_t at, bool where) {
    const auto reach = *reach_;
    const auto least = 2 * reach + 1;
    for (;;) {
      reached_ = at;
      const auto now = go_on();
      if (!now) return std::unexpected(now.error());
      auto to = window_end(text, at, fresh(*now));
      std::optional<Found> found;
      if (to < text.size() && to - at < least) {
        // The fresh window first: a match in it proves a line holds one, and
        // the window that makes sure of a match need reach no further than
        // `reach` past its start.
        auto sure = window_end(text, at, least);
        auto probe = call(expression_, text, at, to, where);
        auto spent = last_spent_;
        bool timed = false;
        for (;;) {
          if (probe) {
            if (!where) return probe;
            const auto start = static_cast<std::size_t>(probe->data() - text.data());
            if (start + reach <= to) return probe;
            sure = std::min(sure, start + reach);
          }
          if (to >= sure) {
            found = probe;
            break;
          }
          if (!probe && !timed) {
            timed = true;
            const auto ended = time_until(text, at, sure);
            if (!ended) {
              to = timed_end(at, sure, window_end(text, at, std::max(limits_.window, least)));
              break;
            }
            if (*ended == Ended::stopped) return std::unexpected(*ended);
          }
          // A match found, or a window timed as too slow for one call: longer
          // windows from `at`, each reading again what the one before read
          // and on into fresh text. A call that finds a match soon stops
          // there, so this can cost far less than the timing said.
          const auto longer = grow(at, to, spent, sure);
          if (!longer) return std::unexpected(longer.error());
          to = *longer;
          probe = call(expression_, text, at, to, where);
          spent = last_spent_;
          if (to == text.size()) return probe;
        }
      }
      if (!found) found = call(expression_, text, at, to, where);
      if (to == text.size()) return *found;
      if (*found) {
        // Any match proves a line holds one.
        if (!where) return *found;
        const auto start = static_cast<std::size_t>((*found)->data() - text.data());
        if (start + reach <= to) return *found;
      }
      // Every start up to `to - reach` had all its matches inside this window.
      at = to - reach + 1;
    }
  }

  std::expected<Found, Ended> find_unbounded(std::string_view text, std::size_t at, bool where) {
    reached_ = at;
    const auto now = go_on();
    if (!now) return std::unexpected(now.error());
    if (text.size() - at > fresh(*now)) {
      if (auto end = time_until(text, at, text.size())) return std::unexpected(*end);
    }
    // Its time is known from the timing calls: it is not timed again.
    re2::StringPiece match;
    if (limits_.watch) limits_.watch(text, at, text.size());
    if (!expression_.Match(text, at, text.size(), RE2::UNANCHORED, &match, where ? 1 : 0))
      return std::nullopt;
    return std::string_view(match.data(), match.size());
  }

  // Where the next call from `at` may end, towards `sure`, after one that
  // ended at `to` and took `spent`: it reads that again, as long again, and
  // then fresh text at the pace of that window or the slowest the pattern can
  // have, all within what a call the search needs may take. When even a
  // call over all up to `sure` would take longer at the window's pace, the
  // search ends here.
  std::expected<std::size_t, Ended> grow(std::size_t at, std::size_t to, double spent, std::size_t sure) {
    const auto now = go_on();
    if (!now) return std::unexpected(now.error());
    const auto most = most_needed(*now);
    const auto pace = spent / static_cast<double>(std::max<std::size_t>(to - at, 1));
    if (spent + pace * static_cast<double>(sure - to) > most) return std::unexpected(Ended::cut);
    const auto more = std::min(fresh(*now), bytes_in(most - spent, std::max(pace, slowest_per_byte_)));
    if (more == 0) return std::unexpected(Ended::cut);
    return std::min(sure, to + more);
  }

  // The seconds the timing calls took over `from` to `to`, whole windows
  // counted.
  double taken(std::size_t from, std::size_t to) const {
    const auto first =
        std::upper_bound(marks_.begin(), marks_.end(), from,
                         [](std::size_t place, const auto& mark) { return place < mark.first; });
    const auto last =
        std::lower_bound(marks_.begin(), marks_.end(), to,
                         [](const auto& mark, std::size_t place) { return mark.first < place; });
    return (last == marks_.end() ? marks_.back() : *last).second - std::prev(first)->second;
  }

  // Times `text` from `at` up to `end` at least, a fresh window at a time,
  // unless that is done already; whether a call from `at` to `end` would
  // take longer than a call the search needs may.
  std::optional<Ended> time_until(std::string_view text, std::size_t at, std::size_t end) {
    if (timed_.data() != text.data() || timed_.size() != text.size() || at < marks_.front().first ||
        at > marks_.back().first) {
      timed_ = text;
      marks_.assign(1, {at, 0.0});
    }
    for (;;) {
      const auto now = go_on();
      if (!now) return now.error();
      if (taken(at, std::min(end, marks_.back().first)) > most_needed(*now)) return Ended::cut;
      if (marks_.back().first >= end) return std::nullopt;
      const auto from = marks_.back().first;
      const auto to = window_end(text, from, fresh(*now));
      call(timing_, text, from, to, false);
      // A timing call starts cold: until it has read a match's reach, fewer
      // of the pattern's threads are alive in the slow engine than in a call
      // that came through the text before, so its time counts for more.
      const auto cold = reach_ ? std::max(1.0, 2.0 * static_cast<double>(*reach_) /
                                                   static_cast<double>(std::max<std::size_t>(to - from, 1)))
                               : 1.0;
      marks_.emplace_back(to, marks_.back().second + last_spent_ * cold);
    }
  }

  // How far past `sure`, up to `most`, a call from `at` may reach through
  // text already timed and still take what the next call may.
  std::size_t timed_end(std::size_t at, std::size_t sure, std::size_t most) const {
    const auto left = allowance(clock_());
    auto to = sure;
    for (auto mark = std::upper_bound(marks_.begin(), marks_.end(), sure,
                                      [](std::size_t place, const auto&m) { return place < m.first; });
         mark != marks_.end() && mark->first <= most && taken(at, mark->first) <= left; ++mark)
      to = mark->first;
    return to;
  }

  const RE2& expression_;
  const RE2& timing_;
  std::optional<std::size_t> reach_;
  const std::function<Steady::time_point()>& clock_;
  std::stop_token stop_;
  SearchLimits limits_;
  Steady::time_point deadline_;
  // The pace of the engine's slow path for this pattern, at its slowest.
  double slowest_per_byte_;
  double seconds_per_byte_ = 0;
  double last_spent_ = 0;
  std::size_t last_read_ = 0;
  std::size_t reached_ = 0;
  // The text being timed, and after each timed window its end and the
  // seconds spent from the first one's start up to it.
  std::string_view timed_;
  std::vector<std::pair<std::size_t, double>> marks_{{0, 0.0}};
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
      cut = search.reached();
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

// A pattern that never matches but costs what `pattern` costs, to time a
// text with: "\b\B" holds nowhere, and the engine does not know it.
std::unique_ptr<RE2> timing_pattern(const std::string& pattern, const RE2::Options& options) {
  for (const auto* close : {")", "\\E)"}) {
    auto timing = std::make_unique<RE2>("(?:" + pattern + close + "\\b\\B", options);
    if (timing->ok()) return timing;
  }
  return nullptr;
}

Result<page::Found> grep_page_tool(AppState& state, const GrepPageArgs& args, std::stop_token stop) {
  return grep_page(state, args, std::move(stop), SearchLimits{});
}

}  // namespace

Result<page::Found> grep_page(AppState& state, const GrepPageArgs& args, std::stop_token stop,
                              const SearchLimits& limits) {
  auto kept = state::find_page(state, args.page_id);
  if (!kept) return std::unexpected(std::move(kept.error()));
  const auto within = args.within.value_or(Within::text);
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(args.case_sensitive.value_or(false));
  const RE2 expression(args.pattern, options);
  if (!expression.ok()) return std::unexpected("not a valid regular expression: " + expression.error());
  const auto limit = page_count(args.limit, 20, 100);
  auto reach = longest_match(args.pattern);
  if (reach && *reach > most_reach) reach.reset();
  const auto timing = timing_pattern(args.pattern, options);
  Search search(expression, timing.get(), reach, state.clocks, std::move(stop), limits);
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

std::optional<std::size_t> longest_match(std::string_view pattern) {
  return Reach(pattern).whole();
}

namespace {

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
    tool<GrepPageArgs, page::Found, &grep_page_tool>("grep_page", "Searches a page with a regular expression, in its text, its links or its HTML, and shows the matches with what is around them, as grep does: how many there are, and the first ones. In HTML, each passage starts with its position, to read more around it with read_page_html. Use it to find a name, a profile link, a date, or data the text does not show (the HTML's attributes and scripts)."),
    tool<PageHtmlArgs, page::HtmlPart, &read_page_html>("read_page_html", "Reads a page's HTML from a position, in bytes: one grep_page gave, to see the markup around a match, or 0 for the start. Prefer the text and grep_page; the HTML is long."),
};
// clang-format on
const ToolTable page_tools{page_tools_rows};

}  // namespace plovern_lib::mcp

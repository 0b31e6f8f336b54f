#include "edits/apply.h"

#include <algorithm>
#include <cstddef>

#include <fmt/format.h>

namespace plovern_core::edits {

namespace {

constexpr std::size_t none = std::string_view::npos;

// Every occurrence of `needle` in `text`, from the start, without overlap:
// Knuth-Morris-Pratt, so a piece that almost matches everywhere still costs
// time linear in the text.
std::vector<std::size_t> find_places(std::string_view text, std::string_view needle) {
  std::vector<std::size_t> places;
  const std::size_t m = needle.size();
  std::vector<std::size_t> fail(m, 0);
  for (std::size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && needle[i] != needle[k]) k = fail[k - 1];
    if (needle[i] == needle[k]) ++k;
    fail[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != needle[k]) k = fail[k - 1];
    if (text[i] == needle[k]) ++k;
    if (k == m) {
      places.push_back(i + 1 - m);
      k = 0;  // the search goes on at the occurrence's end
    }
  }
  return places;
}

// A region of whole lines cut at every line feed: k feeds give k + 1 lines,
// carriage returns kept.
void append_region(std::vector<Line>& out, std::string_view region, bool added) {
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = region.find('\n', start);
    std::string text(region.substr(start, feed == none ? none : feed - start));
    out.push_back(added ? Line::added(std::move(text)) : Line::removed(std::move(text)));
    if (feed == none) return;
    start = feed + 1;
  }
}

std::string_view without_carriage_return(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Up to two lines that end just before `end`, which follows a line feed.
std::vector<std::string_view> context_before(std::string_view text, std::size_t end) {
  std::vector<std::string_view> found;
  std::size_t stop = end;  // text[stop - 1] is a line feed
  while (found.size() < 2 && stop > 0) {
    const std::size_t feed = stop - 1;
    const std::size_t previous = feed == 0 ? none : text.rfind('\n', feed - 1);
    const std::size_t start = previous == none ? 0 : previous + 1;
    found.push_back(without_carriage_return(text.substr(start, feed - start)));
    stop = start;
  }
  std::reverse(found.begin(), found.end());
  return found;
}

// Up to two lines after the line feed at `feed`.
std::vector<std::string_view> context_after(std::string_view text, std::size_t feed) {
  std::vector<std::string_view> found;
  if (feed == none) return found;
  std::size_t start = feed + 1;
  while (found.size() < 2 && start < text.size()) {
    const std::size_t next = text.find('\n', start);
    if (next == none) {
      found.push_back(text.substr(start));
      break;
    }
    found.push_back(without_carriage_return(text.substr(start, next - start)));
    start = next + 1;
  }
  return found;
}

struct Replacement {
  std::string_view before;  // the text as it stood before this replacement, up to the place
  std::size_t place;        // where the replaced piece starts
  std::size_t feeds;        // line feeds before the region
  std::string_view after;   // the text after the piece, as the later replacements left it
};

Hunk make_hunk(const Replacement& r, std::string_view old_text, std::string_view new_text, bool text_was_empty) {
  const std::string_view prefix = r.before.substr(0, r.place);
  const std::size_t last_feed = prefix.rfind('\n');
  const std::size_t region_start = last_feed == none ? 0 : last_feed + 1;
  const std::string_view head = prefix.substr(region_start);
  const std::size_t feed_after = r.after.find('\n');
  const std::string_view tail = r.after.substr(0, feed_after);

  Hunk hunk;
  const auto before = context_before(prefix, region_start);
  for (const auto line : before) hunk.lines.push_back(Line::same(std::string(line)));
  if (!text_was_empty) append_region(hunk.lines, std::string(head) + std::string(old_text) + std::string(tail), false);
  append_region(hunk.lines, std::string(head) + std::string(new_text) + std::string(tail), true);
  for (const auto line : context_after(r.after, feed_after)) hunk.lines.push_back(Line::same(std::string(line)));
  hunk.line = r.feeds - before.size() + 1;
  return hunk;
}

}  // namespace

std::expected<EditedText, std::string> edit_text(std::string_view text, const std::vector<Edit>& edits) {
  std::string current(text);
  std::vector<Hunk> hunks;
  std::size_t number = 0;
  for (const Edit& edit : edits) {
    ++number;
    std::vector<std::size_t> places;
    if (edit.old_text.empty()) {
      if (!current.empty())
        return std::unexpected(
            fmt::format("Edit {}'s old text is empty, but the text isn't: name the piece to change.", number));
      places.push_back(0);
    } else {
      places = find_places(current, edit.old_text);
      if (places.empty())
        return std::unexpected(fmt::format(
            "Edit {}'s old text isn't in it: read it again, and give the piece exactly as it stands.", number));
      if (places.size() > 1 && !edit.all)
        return std::unexpected(fmt::format(
            "Edit {}'s old text is in it {} times: give more of the text around it, or set all.", number,
            places.size()));
    }
    if (edit.old_text == edit.new_text) continue;  // every replacement would change nothing

    // The text after all of this edit's replacements, and where each place's
    // new piece ends in it. Replacing from the last place to the first, the
    // text after place i is the unchanged text before it, the piece, and
    // this text from that end on: so no replacement needs a copy of its own.
    const std::size_t a = edit.old_text.size();
    std::string result;
    result.reserve(current.size() + places.size() * edit.new_text.size());
    std::vector<std::size_t> ends;
    ends.reserve(places.size());
    std::size_t copied = 0;
    for (const std::size_t place : places) {
      result.append(current, copied, place - copied);
      result += edit.new_text;
      ends.push_back(result.size());
      copied = place + a;
    }
    result.append(current, copied);

    std::vector<std::size_t> feeds(places.size());
    std::size_t counted = 0, seen = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const std::string_view prefix(current.data() + counted, places[i] - counted);
      seen += static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '\n'));
      counted = places[i];
      // Feeds before the region are those before the place's own line.
      feeds[i] = seen;
    }

    for (std::size_t i = places.size(); i-- > 0;) {
      const Replacement r{current, places[i], feeds[i], std::string_view(result).substr(ends[i])};
      hunks.push_back(make_hunk(r, edit.old_text, edit.new_text, current.empty()));
    }
    current = std::move(result);
  }
  std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk& x, const Hunk& y) { return x.line < y.line; });
  return EditedText{std::move(current), std::move(hunks)};
}

}  // namespace plovern_core::edits

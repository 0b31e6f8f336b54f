/*
 * Measures passes by the bytes of their schema. room_of subtracts the fixed part of a schema from
 * the longest allowed and pairs what is left with the cost of each path; the other functions
 * compare paths against that room.
 */
#include "desktop/differ/pass_room.h"

#include <fmt/format.h>

#include <algorithm>

namespace plovern_lib::differ::pass_room {

namespace {

// A path in a sentence: its first bytes, cut between characters.
std::string shown(const std::string& path) {
  constexpr std::size_t most = 60;
  if (path.size() <= most) return path;
  // The byte at `keep` is the first one cut off. While it continues a UTF-8 character the cut
  // moves back: with a two-byte character at 59 and 60, it goes from 60 to 59.
  std::size_t keep = most;
  while (keep > 0 && (static_cast<unsigned char>(path[keep]) & 0xC0) == 0x80) --keep;
  return path.substr(0, keep) + "\u2026";
}

// The longest plain path (no character JSON escapes) a pass of that kind
// carries alone: it stands in the schema twice.
std::size_t longest_plain_path(const answers::SchemaCost& cost) {
  // With a room of 1000 and 20 for an empty path, 980 bytes remain for two copies, so 490.
  const std::size_t room = room_of(cost).room;
  const std::size_t empty = cost.of("");
  return room > empty ? (room - empty) / 2 : 0;
}

}  // namespace

PassCosts::PassCosts(const std::vector<plovern_core::layers::Layer>& layers)
    : whole(answers::whole_file_schema(layers)),
      place(answers::place_file_schema(layers)),
      ordered(answers::ordered_file_schema()) {}

plan::ByteRoom room_of(const answers::SchemaCost& cost) {
  // The cost is held by reference and must outlive the ByteRoom. A fixed part over the limit gives
  // 0 instead of wrapping round.
  return {cost.fixed < max_schema_bytes ? max_schema_bytes - cost.fixed : 0,
          [&cost](std::string_view path) { return cost.of(path); }};
}

bool fit_one_pass(const answers::SchemaCost& cost, const std::vector<std::string>& paths) {
  const auto room = room_of(cost);
  std::size_t used = 0;
  for (const auto& path : paths) {
    used += room.cost(path);
    if (used > room.room) return false;
  }
  return true;
}

std::optional<std::string> refuse_long_paths(const std::vector<std::string>& paths, const PassCosts& costs) {
  const auto place = room_of(costs.place);
  const auto ordered = room_of(costs.ordered);
  std::vector<const std::string*> refused;
  for (const auto& path : paths)
    if (place.cost(path) > place.room || ordered.cost(path) > ordered.room) refused.push_back(&path);
  if (refused.empty()) return std::nullopt;
  // A path has to pass through both kinds, so the smaller limit is the one to name. The whole pass
  // is left out, since paths that don't fit it go to the smaller passes.
  const std::size_t most = std::min(longest_plain_path(costs.place), longest_plain_path(costs.ordered));
  const std::string& first = *refused.front();
  const std::string named = fmt::format("the path {} ({} bytes)", shown(first), first.size());
  const std::string why = fmt::format(
      "too long for the AI engine to read in a pass, which takes paths of at most {} bytes", most);
  if (refused.size() == 1) return fmt::format("{} is {}", named, why);
  return fmt::format("{} and {} more are {}", named, refused.size() - 1, why);
}

}  // namespace plovern_lib::differ::pass_room

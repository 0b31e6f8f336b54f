#pragma once

// What a chat message can reference: the eight kinds of item, listed and
// titled for "@" (list_referable, search_references), and one item read
// whole as the message is sent (read_referenced).

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "json/describe.h"
#include "messages/attachment.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state::references {

using plovern_core::messages::AttachmentKind;

struct Found {
  AttachmentKind kind = AttachmentKind::idea;
  std::string id;
  std::string title;
  std::optional<std::string> detail;
  bool operator==(const Found&) const = default;
};

struct ReferencePage {
  std::vector<Found> found;
  std::optional<std::string> next;
  bool operator==(const ReferencePage&) const = default;
};

// The five rows of the member's settings a message can reference.
struct SettingRow {
  std::string_view key, title;
};
inline constexpr SettingRow setting_rows[] = {
    {"importance", "Importance levels"}, {"instructions", "My instructions"}, {"engine", "AI engine"},
    {"limits", "Daily limits and pace"}, {"time-zone", "Time zone"},
};

// One line of an idea's body without its asset links, its marker (heading,
// list item, quote, number) and its "**".
std::string clean_idea_line(std::string_view line);
// The title an idea's chip shows; empty when no line has words.
std::string idea_title_line(std::string_view body);
// "voice.traits" -> "Voice › Traits"; "strategy" -> "The strategy".
std::string part_title(std::string_view path);
// "My strategy", or "My strategy › " + part_title.
std::string own_part_title(std::string_view path);
// At most `limit` items from the one whose id is `from` (the first without
// it; none found: an empty page), and the id of the item after them.
ReferencePage page_from(std::vector<Found> items, const std::optional<std::string>& from, std::size_t limit);

}  // namespace plovern_lib::state::references

namespace plovern_lib::state {

// One page of the items of one kind that hold every word of the query.
Result<references::ReferencePage> list_referable(AppState& state, references::AttachmentKind kind,
                                                 std::string_view query, const std::optional<std::string>& from,
                                                 std::uint32_t limit, std::stop_token stop = {});
// One kind a page of 10 at a time, or every kind at once in one page.
Result<references::ReferencePage> search_references(AppState& state, std::string query,
                                                    std::optional<references::AttachmentKind> kind,
                                                    std::optional<std::string> from, std::stop_token stop = {});
// The item as it is now, for a message that references it (kinds lead to
// strategy; ideas and publications have shapes of their own).
Result<plovern_core::messages::Snapshot> read_referenced(AppState& state, references::AttachmentKind kind,
                                                         std::string_view id, std::int64_t taken_at,
                                                         std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::references::Found> = [] {
  using T = plovern_lib::state::references::Found;
  return record<T>(
      "plovern_lib::state::references::Found", open,
      "Something a message can reference, as \"@\" offers it: what it is, its id (to read it with as\n"
      "the message is sent), what its chip says, and a line saying more, if any. In JSON:\n\n"
      "```json\n"
      "{ \"kind\": \"idea\", \"id\": \"…\", \"title\": \"Why we hire slowly\", \"detail\": \"Hiring\" }\n"
      "{ \"kind\": \"publication\", \"id\": \"…\", \"title\": \"Hiring is a team sport.\", \"detail\": \"Draft\" }\n"
      "```",
      field("kind", &T::kind, required), field("id", &T::id, required),
      field("title", &T::title, required, "Its first line with words, at most 60 characters: \"Why we hire slowly\"."),
      field("detail", &T::detail, optional,
            "An idea's tags (\"Hiring, Culture\"), a post's status (\"Scheduled\"); null for an idea with\n"
            "no tags."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::references::Found);

template <>
inline constexpr auto description<plovern_lib::state::references::ReferencePage> = [] {
  using T = plovern_lib::state::references::ReferencePage;
  return record<T>(
      "plovern_lib::state::references::ReferencePage", open,
      "A page of what \"@\" found, and where the next starts (`next`, to pass back as `from`): an id\n"
      "of the kind searched in, or its API's cursor; null after the last, and searching everywhere,\n"
      "which is one page. In JSON:\n\n"
      "```json\n"
      "{ \"found\": [{ \"kind\": \"lead\", \"id\": \"l1\", \"title\": \"Dana Whitfield\", \"detail\": \"Founder\" }],\n"
      "  \"next\": \"l11\" }\n"
      "```",
      field("found", &T::found, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::references::ReferencePage);
}  // namespace plovern_core::json

/*
 * Fixes the set of data kinds as an enum, a constexpr array with one entry per kind, and a JSON
 * enumeration of the same names. The enum value is the index into the array, so info() finds an
 * entry without a search and table_name() takes the name from it. The order of the enum and the
 * order of the array must therefore change together. A kind's name appears both in the array and
 * in the JSON description, and the two texts have to agree.
 */
#pragma once

// The kinds of data the one-time move carries to the cloud, in the fixed
// order in which they are sent and checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "json/describe.h"

namespace plovern_lib::backup {

// The values are left to count up from 0 because info() uses them as array positions: leads is 0,
// tags is 2, files is 22. A kind put in the middle shifts all later ones and needs its array entry
// at the same place.
enum class MovedTable : std::uint8_t {
  leads,
  blocklist,
  tags,
  notes,
  runs,
  scrapes,
  usage,
  researches,
  activities,
  activity_tags,
  proposals,
  choices,
  transcripts,
  engagements,
  schedules,
  responses,
  profile_views,
  refs,
  chats,
  messages,
  message_images,
  links,
  files,
};

// One more than the last value: files is 22, so 23. If it is too small, moved_tables does not
// compile. If it is too large, the array still compiles and ends in zeroed entries with empty
// names that claim to be leads.
inline constexpr std::size_t moved_table_count = 23;

struct MovedTableInfo {
  // Repeats the entry's own position, so a loop over moved_tables knows the kind without casting
  // an index.
  MovedTable table;
  // The kind's text on the wire and in messages.
  std::string_view name;
  // The local table it is read from; empty for the knowledge files.
  std::string_view local;
  // The SQL expression of a row's key.
  std::string_view key;
  // Set for each kind: 5 for links and files, 100 for activities, transcripts and message images,
  // and 500 for the others.
  std::int64_t page_size;
};

// The name and the local table differ where the table has an underscore: activity_tags is sent as
// "activity-tags". Its key joins two columns, so activity a1 with tag t2 gives a1:t2. The files
// entry has an empty local table and plain words as its key, so it cannot be used to build a
// query.
inline constexpr std::array<MovedTableInfo, moved_table_count> moved_tables{{
    {MovedTable::leads, "leads", "leads", "id", 500},
    {MovedTable::blocklist, "blocklist", "blocklist", "id", 500},
    {MovedTable::tags, "tags", "tags", "id", 500},
    {MovedTable::notes, "notes", "notes", "id", 500},
    {MovedTable::runs, "runs", "runs", "id", 500},
    {MovedTable::scrapes, "scrapes", "scrapes", "id", 500},
    {MovedTable::usage, "usage", "usage", "id", 500},
    {MovedTable::researches, "researches", "researches", "id", 500},
    {MovedTable::activities, "activities", "activities", "id", 100},
    {MovedTable::activity_tags, "activity-tags", "activity_tags", "activity_id || ':' || tag_id", 500},
    {MovedTable::proposals, "proposals", "proposals", "id", 500},
    {MovedTable::choices, "choices", "choices", "id", 500},
    {MovedTable::transcripts, "transcripts", "transcripts", "proposal_id", 100},
    {MovedTable::engagements, "engagements", "engagements", "id", 500},
    {MovedTable::schedules, "schedules", "schedules", "id", 500},
    {MovedTable::responses, "responses", "responses", "id", 500},
    {MovedTable::profile_views, "profile-views", "profile_views", "id", 500},
    {MovedTable::refs, "refs", "refs", "id", 500},
    {MovedTable::chats, "chats", "chats", "id", 500},
    {MovedTable::messages, "messages", "messages", "id", 500},
    {MovedTable::message_images, "message-images", "message_images", "id", 100},
    {MovedTable::links, "links", "links", "id", 5},
    {MovedTable::files, "files", "", "the file name", 5},
}};

// No range check is made, so the value must be one of the enumerators. The reference points into a
// constant with static storage and stays valid.
constexpr const MovedTableInfo& info(MovedTable table) {
  return moved_tables[static_cast<std::size_t>(table)];
}
constexpr std::string_view table_name(MovedTable table) {
  return info(table).name;
}

}  // namespace plovern_lib::backup

namespace plovern_core::json {
// These texts must equal the `name` column of moved_tables, hyphens included, or the same kind
// would be written in two ways.
template <>
inline constexpr auto description<plovern_lib::backup::MovedTable> =
    enumeration<plovern_lib::backup::MovedTable>(
        "plovern_lib::backup::MovedTable", value(plovern_lib::backup::MovedTable::leads, "leads"),
        value(plovern_lib::backup::MovedTable::blocklist, "blocklist"),
        value(plovern_lib::backup::MovedTable::tags, "tags"),
        value(plovern_lib::backup::MovedTable::notes, "notes"),
        value(plovern_lib::backup::MovedTable::runs, "runs"),
        value(plovern_lib::backup::MovedTable::scrapes, "scrapes"),
        value(plovern_lib::backup::MovedTable::usage, "usage"),
        value(plovern_lib::backup::MovedTable::researches, "researches"),
        value(plovern_lib::backup::MovedTable::activities, "activities"),
        value(plovern_lib::backup::MovedTable::activity_tags, "activity-tags"),
        value(plovern_lib::backup::MovedTable::proposals, "proposals"),
        value(plovern_lib::backup::MovedTable::choices, "choices"),
        value(plovern_lib::backup::MovedTable::transcripts, "transcripts"),
        value(plovern_lib::backup::MovedTable::engagements, "engagements"),
        value(plovern_lib::backup::MovedTable::schedules, "schedules"),
        value(plovern_lib::backup::MovedTable::responses, "responses"),
        value(plovern_lib::backup::MovedTable::profile_views, "profile-views"),
        value(plovern_lib::backup::MovedTable::refs, "refs"),
        value(plovern_lib::backup::MovedTable::chats, "chats"),
        value(plovern_lib::backup::MovedTable::messages, "messages"),
        value(plovern_lib::backup::MovedTable::message_images, "message-images"),
        value(plovern_lib::backup::MovedTable::links, "links"),
        value(plovern_lib::backup::MovedTable::files, "files"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::backup::MovedTable);
}  // namespace plovern_core::json

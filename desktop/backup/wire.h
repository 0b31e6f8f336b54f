/*
 * Defines the values that cross two borders: the server's answers to the move, and the status the
 * window reads. Import, Landing and Missing answer the start, rows and check requests, and
 * TableReport gathers the outcome for one kind. BackupState is a variant with one struct per step,
 * and BackupStatus joins it with the reports. The second half describes the same structs field by
 * field for the JSON codecs, so a changed member needs its description changed as well. The codecs
 * declared here are defined in wire.cpp.
 */
#pragma once

// What the move sends and reads back, and the progress record the window
// follows: the server's answers, the table reports and the backup's step.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "desktop/backup/backup.h"
#include "desktop/backup/tables.h"
#include "json/describe.h"

namespace plovern_lib::backup {

// What the server already holds of one kind.
struct Progress {
  // Travels as the kind's text, such as "activity-tags", through the codec of MovedTable.
  MovedTable name = MovedTable::leads;
  // A key and not a row number; for activity-tags it has the joined form, such as a1:t2.
  std::string last;
  std::int64_t sent = 0;
  bool operator==(const Progress&) const = default;
};

// The answer to the start of a move.
struct Import {
  std::string id;
  // Empty on a first start. A kind without an entry has nothing on the server yet.
  std::vector<Progress> tables;
  bool operator==(const Import&) const = default;
};

// A row the server did not take, and why.
struct Skipped {
  std::string id;
  std::string reason;
  bool operator==(const Skipped&) const = default;
};

// The answer to one rows request.
struct Landing {
  // This and the length of `skipped` need not add up to the rows sent. The tests' server can drop
  // a row of two without a word and answer merged 1 with an empty list, which is why a check
  // follows.
  std::uint64_t merged = 0;
  std::vector<Skipped> skipped;
  bool operator==(const Landing&) const = default;
};

// The answer to a check: the keys the server lacks.
struct Missing {
  // An empty list is the good answer: the server holds all the keys it was asked about.
  std::vector<std::string> missing;
  bool operator==(const Missing&) const = default;
};

// One finished (or the current) table of the move.
struct TableReport {
  MovedTable table = MovedTable::leads;
  // Counted in the dated copy, so rows added to the live database later do not change it.
  std::int64_t total = 0;
  // Covers earlier runs while `merged` covers this one. If 500 of 1200 rows went out before a
  // restart, a finished table has sent 1200 and merged at most 700, with no row lost.
  std::int64_t sent = 0;
  std::uint64_t merged = 0;
  std::vector<Skipped> skipped;
  bool operator==(const TableReport&) const = default;
};

namespace state {
// The first alternative of BackupState, and so the value of a default-constructed one. Even the
// empty steps define ==, because comparing two std::variant values needs it for every alternative.
struct Needed {
  bool operator==(const Needed&) const = default;
};
// Several causes can hold at once, as in {"state":"waiting","on":["run","chat"]}.
struct Waiting {
  std::vector<WaitingOn> on;
  bool operator==(const Waiting&) const = default;
};
struct Copying {
  bool operator==(const Copying&) const = default;
};
// Counts within a single table, for example
// {"state":"sending","table":"leads","sent":500,"total":1200}; the figures of the other tables are
// in the reports.
struct Sending {
  MovedTable table = MovedTable::leads;
  std::int64_t sent = 0;
  std::int64_t total = 0;
  bool operator==(const Sending&) const = default;
};
struct Checking {
  MovedTable table = MovedTable::leads;
  bool operator==(const Checking&) const = default;
};
// Holds a full sentence for the user, not a code. The marker is untouched by this step, so a
// failed move still counts as needed.
struct Failed {
  std::string reason;
  bool operator==(const Failed&) const = default;
};
// Reached when the task reports the end, or straight from a moved marker at start-up. In the
// second case there are no table reports, since those are not saved.
struct Done {
  bool operator==(const Done&) const = default;
};
}  // namespace state

// Where the backup and the move stand.
struct BackupState : std::variant<state::Needed, state::Waiting, state::Copying, state::Sending,
                                  state::Checking, state::Failed, state::Done> {
  using variant::variant;
};

// The answer of the window's `backup` command.
struct BackupStatus {
  // Independent of `status`: after a failed move this is true and the status is failed.
  bool needed = false;
  // Set explicitly, because a default BackupState would be needed and contradict the false above.
  BackupState status = state::Done{};
  // Grows as the move goes on: the tests see one entry after a failure in leads and 23 after a
  // full move.
  std::vector<TableReport> tables;
  bool operator==(const BackupStatus&) const = default;
};

}  // namespace plovern_lib::backup

namespace plovern_core::json {
namespace backup_ = plovern_lib::backup;

// The enum comes from outside this header; only its JSON texts are set here.
template <>
inline constexpr auto description<backup_::WaitingOn> = enumeration<backup_::WaitingOn>(
    "plovern_lib::backup::WaitingOn", value(backup_::WaitingOn::run, "run"),
    value(backup_::WaitingOn::writer, "writer"), value(backup_::WaitingOn::chat, "chat"));
PLOVERN_JSON_CODEC_DECLARE(backup_::WaitingOn);

// The server's answers are described as open, while the reports, steps and status made for the
// window are closed.
template <>
inline constexpr auto description<backup_::Progress> = record<backup_::Progress>(
    "plovern_lib::backup::Progress", open, "What the server already holds of one kind of moved data.",
    field("name", &backup_::Progress::name, required, "Which table."),
    field("last", &backup_::Progress::last, required,
          "The key of the last row the server received of that table."),
    field("sent", &backup_::Progress::sent, required,
          "How many rows of that table were sent; a negative count counts as 0."));
PLOVERN_JSON_CODEC_DECLARE(backup_::Progress);

template <>
inline constexpr auto description<backup_::Import> = record<backup_::Import>(
    "plovern_lib::backup::Import", open, "The server's answer to the start of a move.",
    field("id", &backup_::Import::id, required, "The import's id, used in every later path."),
    field("tables", &backup_::Import::tables, required,
          "What the server already holds, one entry per kind it has seen."));
PLOVERN_JSON_CODEC_DECLARE(backup_::Import);

// Used in two places, the server's Landing and the window's TableReport, so a renamed field
// changes both formats.
template <>
inline constexpr auto description<backup_::Skipped> = record<backup_::Skipped>(
    "plovern_lib::backup::Skipped", open, "A row the server did not take.",
    field("id", &backup_::Skipped::id, required, "The id of a row the server did not take."),
    field("reason", &backup_::Skipped::reason, required,
          "Why, in the server's words; shown to the user in the progress record."));
PLOVERN_JSON_CODEC_DECLARE(backup_::Skipped);

template <>
inline constexpr auto description<backup_::Landing> = record<backup_::Landing>(
    "plovern_lib::backup::Landing", open, "The server's answer to one rows request.",
    field("merged", &backup_::Landing::merged, required,
          "How many rows of the chunk the server merged into the organisation's data."),
    field("skipped", &backup_::Landing::skipped, required, "The rows it did not take."));
PLOVERN_JSON_CODEC_DECLARE(backup_::Landing);

template <>
inline constexpr auto description<backup_::Missing> =
    record<backup_::Missing>("plovern_lib::backup::Missing", open, "The server's answer to a check.",
                             field("missing", &backup_::Missing::missing, required,
                                   "The keys of the request that the server does not hold."));
PLOVERN_JSON_CODEC_DECLARE(backup_::Missing);

template <>
inline constexpr auto description<backup_::TableReport> = record<backup_::TableReport>(
    "plovern_lib::backup::TableReport", closed, "How one kind of moved data went.",
    field("table", &backup_::TableReport::table, required, "A kind's name."),
    field("total", &backup_::TableReport::total, required, "Rows of the table in the copy, or files listed."),
    field("sent", &backup_::TableReport::sent, required,
          "Rows sent, counting what the server had before this run."),
    field("merged", &backup_::TableReport::merged, required, "Rows the server merged in this run."),
    field("skipped", &backup_::TableReport::skipped, required,
          "The rows the server did not take in this run."));
PLOVERN_JSON_CODEC_DECLARE(backup_::TableReport);

// Only steps that carry fields have a description of their own. Needed, Copying and Done have none
// and appear as units in the union below.
template <>
inline constexpr auto description<backup_::state::Waiting> = record<backup_::state::Waiting>(
    "plovern_lib::backup::state::Waiting", closed, "",
    field("on", &backup_::state::Waiting::on, required, "What is in progress."));
PLOVERN_JSON_CODEC_DECLARE(backup_::state::Waiting);

template <>
inline constexpr auto description<backup_::state::Sending> = record<backup_::state::Sending>(
    "plovern_lib::backup::state::Sending", closed, "",
    field("table", &backup_::state::Sending::table, required, "A kind's name."),
    field("sent", &backup_::state::Sending::sent, required, "Rows sent so far, never above `total`."),
    field("total", &backup_::state::Sending::total, required, "Rows of the table."));
PLOVERN_JSON_CODEC_DECLARE(backup_::state::Sending);

template <>
inline constexpr auto description<backup_::state::Checking> = record<backup_::state::Checking>(
    "plovern_lib::backup::state::Checking", closed, "",
    field("table", &backup_::state::Checking::table, required, "A kind's name."));
PLOVERN_JSON_CODEC_DECLARE(backup_::state::Checking);

template <>
inline constexpr auto description<backup_::state::Failed> = record<backup_::state::Failed>(
    "plovern_lib::backup::state::Failed", closed, "",
    field("reason", &backup_::state::Failed::reason, required, "The sentence of what stopped."));
PLOVERN_JSON_CODEC_DECLARE(backup_::state::Failed);

// The step's name goes under the key "state", with the step's own fields beside it and not nested:
// {"state":"failed","reason":"..."}. A new step needs an entry here as well as in the variant.
template <>
inline constexpr auto description<backup_::BackupState> = tagged_union<backup_::BackupState>(
    "plovern_lib::backup::BackupState", "state", closed, "Where the backup and the move stand.",
    unit<backup_::state::Needed>("needed", "Nothing has run since start-up and the data has still to move."),
    variant<backup_::state::Waiting>("waiting", "The backup task waits for work in progress to end."),
    unit<backup_::state::Copying>("copying", "The dated copy is being made."),
    variant<backup_::state::Sending>("sending", "Rows of that table are going out."),
    variant<backup_::state::Checking>("checking", "The server's rows of that table are being checked."),
    variant<backup_::state::Failed>("failed", "The backup or the move stopped."),
    unit<backup_::state::Done>("done", "The move ended, or the data had moved before start-up."));
PLOVERN_JSON_CODEC_DECLARE(backup_::BackupState);

// A fresh record with data still to move reads
// {"needed":true,"status":{"state":"needed"},"tables":[]}. The step is an object inside `status`,
// so its tag does not mix with these fields.
template <>
inline constexpr auto description<backup_::BackupStatus> = record<backup_::BackupStatus>(
    "plovern_lib::backup::BackupStatus", closed,
    "Where the backup and the move stand, as the window reads it.",
    field("needed", &backup_::BackupStatus::needed, required, "The marker's stage is not \"moved\"."),
    field("status", &backup_::BackupStatus::status, required, "The step."),
    field("tables", &backup_::BackupStatus::tables, required, "The table reports."));
PLOVERN_JSON_CODEC_DECLARE(backup_::BackupStatus);
}  // namespace plovern_core::json

/*
 * Holds the records for a pull request's files as plain structs, then describes each to the JSON
 * code through a specialization of `description`. Reading, writing and the output schema follow
 * those descriptions, so a member lives in two places, the struct and its description, and a
 * change to one needs the other. PullFiles is the list before any diff, Snapshot the fixed list
 * one diff reads, and Diff carries the groups that put those files in order, naming them by path.
 */
#pragma once

// A pull request's changed files and the diffs that order them for reading.
// The server moves a diff from one status to the next; the records only
// carry what it says.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diffs/group.h"
#include "json/describe.h"
#include "layers/layer.h"

namespace plovern_core::diffs {

// The most files GitHub lists for one pull request.
inline constexpr std::uint32_t MAX_FILES = 3000;

// One changed file; `status` is GitHub's own word, passed on unchanged.
struct File {
  std::string path;
  std::string status;
  // Unsigned, so the reader refuses a negative count: -1 answers "invalid value: integer `-1`,
  // expected u32".
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  // None is written as null, so a file without a patch still has the key in its JSON.
  std::optional<std::string> patch;
  std::optional<std::string> previous;
  bool operator==(const File&) const = default;
};

// The words used in JSON are given apart, in the enumeration below: a new status needs its word
// there too, and a place in the list of the schema test.
enum class Status { waiting, building, built, failed, superseded };

// One build over one pair of commits. The optional members are those that may have nothing to say
// yet, such as the lease before a device took it or the error before a failure; the rest must be
// present when a diff is read.
struct Diff {
  std::string id;
  std::string repository_id;
  std::uint32_t number = 0;
  std::string head_sha;
  std::string base_sha;
  Status status = Status::waiting;
  std::string started_by;
  std::optional<std::string> leased_on;
  // Optional rather than 0, so that "never heard from" can't be taken for a moment in time. The
  // same holds for lease_until.
  std::optional<std::int64_t> heard_at;
  std::optional<std::int64_t> lease_until;
  std::uint32_t attempts = 0;
  // The layers as they stood when the diff started. The groups name layers by id, so look an id up
  // here rather than in the repository's present layers, which may have changed since.
  std::vector<layers::Layer> layers;
  // None and an empty list are different answers: null in JSON says there are no groups yet, `[]`
  // that there are groups and they number zero.
  std::optional<std::vector<Group>> groups;  // none until built
  // A count, unlike the lists also called `files` in Snapshot and PullFiles; the diff itself
  // doesn't carry the files' patches.
  std::uint32_t files = 0;
  bool truncated = false;
  std::optional<std::string> error;
  std::optional<std::string> superseded_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Diff&) const = default;
};

// Paths alone: whether a marked file has changed since isn't told here, as such a file is simply
// left out of the list.
struct Viewed {
  std::vector<std::string> paths;
  bool operator==(const Viewed&) const = default;
};

// Carries no commits of its own, unlike PullFiles; those it was read at are the head_sha and
// base_sha of its Diff.
struct Snapshot {
  std::vector<File> files;
  bool truncated = false;
  bool operator==(const Snapshot&) const = default;
};

// The commits travel with the files, as there may be no Diff yet to take them from.
struct PullFiles {
  std::string head_sha;
  std::string base_sha;
  std::vector<File> files;
  bool truncated = false;
  bool operator==(const PullFiles&) const = default;
};

// None where the commit has no such file.
struct Content {
  // An empty string is a file that exists and holds nothing; only none, null in JSON, says the
  // file isn't there.
  std::optional<std::string> text;
  bool operator==(const Content&) const = default;
};

// The list is wrapped in an object, so the answer's top level is a JSON object and not a bare
// array.
struct Diffs {
  std::vector<Diff> diffs;
  bool operator==(const Diffs&) const = default;
};

}  // namespace plovern_core::diffs

namespace plovern_core::json {
// `open` lets a reader meet keys it doesn't know and drop them, where the `closed` records of
// group.h refuse them. An `optional` field may be left out when read, and is written as null when
// it has no value.
template <>
inline constexpr auto description<diffs::File> = record<diffs::File>(
    "plovern_core::diffs::File", open,
    "A changed file, as GitHub's files API lists it. In JSON:\n"
    "`{ \"path\": \"api/src/lib.rs\", \"status\": \"modified\", \"additions\": 12, \"deletions\": 3,\n"
    "\"patch\": \"@@ -1,4 +1,5 @@ …\", \"previous\": null }`.",
    field("path", &diffs::File::path, required),
    field("status", &diffs::File::status, required,
          "GitHub's word for the change: `added`, `modified`, `removed`, `renamed`, `copied`,\n"
          "`changed` or `unchanged`."),
    field("additions", &diffs::File::additions, required), field("deletions", &diffs::File::deletions, required),
    field("patch", &diffs::File::patch, optional,
          "Its patch, a unified diff's hunks; none for a binary file, or one too large for GitHub to\nshow."),
    field("previous", &diffs::File::previous, optional, "Its path before, for a file renamed or copied."));
// Goes with the PLOVERN_JSON_CODEC line for the same record in diff.cpp; a new record here needs
// both.
PLOVERN_JSON_CODEC_DECLARE(diffs::File);

// Matched exactly, capitals included: "Built" is refused as an unknown variant.
template <>
inline constexpr auto description<diffs::Status> = enumeration<diffs::Status>(
    "plovern_core::diffs::Status", value(diffs::Status::waiting, "waiting"),
    value(diffs::Status::building, "building"), value(diffs::Status::built, "built"),
    value(diffs::Status::failed, "failed"), value(diffs::Status::superseded, "superseded"));
PLOVERN_JSON_CODEC_DECLARE(diffs::Status);

// Keys are camelCase here and snake_case in the struct, so each pair is spelled out by hand. Some
// descriptions speak for the field after them as well: the one on `headSha` also covers `baseSha`,
// the one on `heardAt` also `leaseUntil`, the one on `files` also `truncated`. Keep such
// neighbours together when moving fields. The texts also stand in the golden schema of
// diff_test.cpp.
template <>
inline constexpr auto description<diffs::Diff> = record<diffs::Diff>(
    "plovern_core::diffs::Diff", open, "One build of a pull request's changed files, as the API answers it.",
    field("id", &diffs::Diff::id, required),
    field("repositoryId", &diffs::Diff::repository_id, required,
          "The org's repository the pull request is on, and its number."),
    field("number", &diffs::Diff::number, required),
    field("headSha", &diffs::Diff::head_sha, required,
          "The commits it read: the branch's head, and what it merges into."),
    field("baseSha", &diffs::Diff::base_sha, required), field("status", &diffs::Diff::status, required),
    field("startedBy", &diffs::Diff::started_by, required, "The member whose desktops build it."),
    field("leasedOn", &diffs::Diff::leased_on, optional,
          "The device building it, or the one that last did: \"Maya's ThinkPad X1\"; none before one\n"
          "leased it."),
    field("heardAt", &diffs::Diff::heard_at, optional,
          "When its desktop was last heard from, and until when it holds its lease."),
    field("leaseUntil", &diffs::Diff::lease_until, optional),
    field("attempts", &diffs::Diff::attempts, required, "How many leases it was built under."),
    field("layers", &diffs::Diff::layers, required,
          "The repository's layers when it started, in their order: what its files are placed in."),
    field("groups", &diffs::Diff::groups, optional,
          "Once built, its groups: each layer's files in order, then Other's."),
    field("files", &diffs::Diff::files, required,
          "How many files its snapshot holds, and whether GitHub listed only the first [`MAX_FILES`]."),
    field("truncated", &diffs::Diff::truncated, required),
    field("error", &diffs::Diff::error, optional, "Why it couldn't be built, once failed."),
    field("supersededBy", &diffs::Diff::superseded_by, optional,
          "The diff that superseded it, once a member started over."),
    field("createdAt", &diffs::Diff::created_at, required), field("updatedAt", &diffs::Diff::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(diffs::Diff);

template <>
inline constexpr auto description<diffs::Viewed> = record<diffs::Viewed>(
    "plovern_core::diffs::Viewed", open,
    "The files of a diff the member marked viewed, as its page and Zed's tree check them, those\n"
    "whose change is still the one marked: `{ \"paths\": [\"api/src/lib.rs\"] }`, in the diff's order.",
    field("paths", &diffs::Viewed::paths, required));
PLOVERN_JSON_CODEC_DECLARE(diffs::Viewed);

template <>
inline constexpr auto description<diffs::Snapshot> = record<diffs::Snapshot>(
    "plovern_core::diffs::Snapshot", open,
    "The files a diff reads, kept in R2 as GitHub listed them when it started, never changing.",
    field("files", &diffs::Snapshot::files, required),
    field("truncated", &diffs::Snapshot::truncated, required,
          "Whether GitHub listed [`MAX_FILES`] and stopped: the pull request has more than these."));
PLOVERN_JSON_CODEC_DECLARE(diffs::Snapshot);

template <>
inline constexpr auto description<diffs::PullFiles> = record<diffs::PullFiles>(
    "plovern_core::diffs::PullFiles", open,
    "A pull request's changed files as GitHub lists them now, in its order, before any diff orders\n"
    "them, at the head and base commits read: what its page shows until it is prepared for review.\n"
    "In JSON: `{ \"headSha\": \"9f3c…\", \"baseSha\": \"1d5f…\", \"files\": [ … ], \"truncated\": false }`.",
    field("headSha", &diffs::PullFiles::head_sha, required), field("baseSha", &diffs::PullFiles::base_sha, required),
    field("files", &diffs::PullFiles::files, required),
    field("truncated", &diffs::PullFiles::truncated, required,
          "Whether GitHub listed [`MAX_FILES`] and stopped: the pull request has more than these."));
PLOVERN_JSON_CODEC_DECLARE(diffs::PullFiles);

// With its one field optional, the schema names no required key, and the writer still gives `text`
// as null rather than an empty object.
template <>
inline constexpr auto description<diffs::Content> = record<diffs::Content>(
    "plovern_core::diffs::Content", open,
    "A repository's file at one commit, for a pull request's page to draw (an SVG, before and\n"
    "after): `{ \"text\": \"<svg …>…</svg>\" }`; `{ \"text\": null }` where the commit has no such file.",
    field("text", &diffs::Content::text, optional));
PLOVERN_JSON_CODEC_DECLARE(diffs::Content);

template <>
inline constexpr auto description<diffs::Diffs> = record<diffs::Diffs>(
    "plovern_core::diffs::Diffs", open, "A pull request's diffs, newest first: `{ \"diffs\": [ … ] }`.",
    field("diffs", &diffs::Diffs::diffs, required));
PLOVERN_JSON_CODEC_DECLARE(diffs::Diffs);
}  // namespace plovern_core::json

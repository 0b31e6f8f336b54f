/*
 * Sets out what the pull-request tools take and what the progress tool answers, first as plain
 * records and then as the JSON descriptions that a caller's fields are matched against. Wording
 * used by several tools is kept once under `texts` and reused by the descriptions. The
 * descriptions come before the codec declarations at the end, and pulls.cpp has a matching
 * PLOVERN_JSON_CODEC line for each of those. A new field therefore needs its member and its
 * description, and a new record a codec line in both files too.
 */
#pragma once

// The argument records and answers of the pull-request tools, and the one
// patch selection that read_diff_files and list_pull_request_files make.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/differ/progress.h"
#include "desktop/models/github_host.h"
#include "desktop/remote/pulls.h"
#include "diffs/diff.h"
#include "json/describe.h"

namespace plovern_lib::mcp::pulls {

using remote::pulls::PullFilter;
using remote::pulls::PullNamed;

struct SearchArgs {
  PullFilter filter;
  // Opaque to this layer: it is the `next` of an earlier page, sent back unchanged. Empty asks for
  // the first page.
  std::optional<std::string> cursor;
  // Left empty rather than preset to 20, so the default is chosen in one place,
  // search_pull_requests.
  std::optional<std::uint32_t> limit;
  bool operator==(const SearchArgs&) const = default;
};
struct IssueArgs {
  // A string even for a number, because it may also hold an id: #42 is sent as "42".
  std::string issue;
  bool operator==(const IssueArgs&) const = default;
};
struct LinkArgs {
  std::string issue;
  PullNamed pull;
  bool operator==(const LinkArgs&) const = default;
};
struct UnlinkArgs {
  std::string issue;
  std::string repository_id;
  // The 0 only keeps the member from being uninitialised. The description makes `number` required,
  // so it isn't a default a caller can lean on.
  std::uint32_t number = 0;
  bool operator==(const UnlinkArgs&) const = default;
};
// Names a PR both for starting a diff and for listing the diffs it has, so a change here reaches
// two tools.
struct PullArgs {
  std::string repository_id;
  std::uint32_t number = 0;
  bool operator==(const PullArgs&) const = default;
};
// Serves three tools: reading a diff, and listing its viewed files, both take just the id.
// Commands that need more than the id have records of their own.
struct DiffArgs {
  std::string diff;
  bool operator==(const DiffArgs&) const = default;
};
struct DiffFilesArgs {
  std::string diff;
  // Chooses patches, not files. Empty is the usual first call: every file is listed and none has
  // its patch. Order matters only past the twentieth path, where the rest stop counting.
  std::vector<std::string> paths;
  bool operator==(const DiffFilesArgs&) const = default;
};
struct MarkArgs {
  std::string diff;
  std::vector<std::string> paths;
  // The description requires it, so false is an unmark the caller spelled out and not a field that
  // was forgotten.
  bool viewed = false;
  bool operator==(const MarkArgs&) const = default;
};
struct FileArgs {
  std::string repository_id;
  std::string path;
  std::string commit;
  bool operator==(const FileArgs&) const = default;
};
struct PullFilesArgs {
  std::string repository_id;
  std::uint32_t number = 0;
  std::vector<std::string> paths;
  bool operator==(const PullFilesArgs&) const = default;
};
// MCP's answers are objects: the progress, or null, inside one.
struct Building {
  // Empty while this desktop prepares no diff. The value is a copy taken at the time of the call,
  // so following a build means asking again.
  std::optional<differ::progress::Progress> progress;
  bool operator==(const Building&) const = default;
};

// How many of the asked paths count.
inline constexpr std::size_t named_patches = 20;
// Keeps the patch of a file only when its path is one of the first 20 asked,
// byte for byte; every other patch is freed. No file is dropped or moved.
void keep_named_patches(std::vector<plovern_core::diffs::File>& files, const std::vector<std::string>& paths);

namespace texts {
inline constexpr std::string_view repository_id = "The repository the PR is on, its id as search_pull_requests gives it.";
inline constexpr std::string_view number = "The PR's number: 118 for acme/app#118.";
// Shows the number in quotes on purpose, since the field is a string and a bare 42 would be a JSON
// number.
inline constexpr std::string_view issue = "The issue's id (from list_issues) or its number: \"42\" for #42.";
inline constexpr std::string_view diff = "The diff's id, as list_pull_request_diffs gives it.";
// The 20 is typed by hand here and in the texts of both file-listing tools. When named_patches
// changes, these words have to change with it.
inline constexpr std::string_view paths =
    "The files whose patches to read, by path, at most 20; none to list every file without one.";
// Split around the host like the other joined texts; the space before the host is part of this
// piece.
inline constexpr std::string_view pull_start = "The PR: its `url` (\"acme/app#118\", or its address on ";
inline constexpr std::string_view pull_end = "), or the `repositoryId`\nand `number` search_pull_requests gave it.";
inline constexpr std::string_view pull = models::Joined<pull_start, models::github_web_host, pull_end>::text;
}  // namespace texts

}  // namespace plovern_lib::mcp::pulls

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::SearchArgs> = [] {
  using T = plovern_lib::mcp::pulls::SearchArgs;
  // All three fields may be left out, so an empty object is a valid search: every listed
  // repository, first page, 20 PRs. That 20 is written out here and must be kept equal to
  // search_page in pulls.cpp. The range 1 to 50 is only words at this point, as the member holds
  // larger numbers too.
  return record<T>("plovern_lib::mcp::pulls::SearchArgs", closed, "",
                   field("filter", &T::filter, defaulted,
                         "Which PRs; every PR of every listed repository when left out."),
                   field("cursor", &T::cursor, defaulted, "The previous page's `next`, for the page after it."),
                   field("limit", &T::limit, defaulted, "How many PRs, 1 to 50; 20 when not given."));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::IssueArgs> = [] {
  using T = plovern_lib::mcp::pulls::IssueArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  return record<T>("plovern_lib::mcp::pulls::IssueArgs", closed, "",
                   field("issue", &T::issue, required, texts::issue));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::LinkArgs> = [] {
  using T = plovern_lib::mcp::pulls::LinkArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  return record<T>("plovern_lib::mcp::pulls::LinkArgs", closed, "",
                   field("issue", &T::issue, required, texts::issue),
                   field("pull", &T::pull, required, texts::pull));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::UnlinkArgs> = [] {
  using T = plovern_lib::mcp::pulls::UnlinkArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  // Writes its own text for `repositoryId` instead of the shared one, because the id to give here
  // comes from the issue's links and not from a search. The JSON name is camel case and the member
  // is not; the member pointer is what ties them.
  return record<T>(
      "plovern_lib::mcp::pulls::UnlinkArgs", closed, "", field("issue", &T::issue, required, texts::issue),
      field("repositoryId", &T::repository_id, required,
            "The repository the PR is on, its id as list_issue_pull_requests gives it."),
      field("number", &T::number, required, texts::number));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::PullArgs> = [] {
  using T = plovern_lib::mcp::pulls::PullArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  return record<T>("plovern_lib::mcp::pulls::PullArgs", closed, "",
                   field("repositoryId", &T::repository_id, required, texts::repository_id),
                   field("number", &T::number, required, texts::number));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::DiffArgs> = [] {
  using T = plovern_lib::mcp::pulls::DiffArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  return record<T>("plovern_lib::mcp::pulls::DiffArgs", closed, "",
                   field("diff", &T::diff, required, texts::diff));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::DiffFilesArgs> = [] {
  using T = plovern_lib::mcp::pulls::DiffFilesArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  // `paths` may be left out, which leaves the list empty and gives the listing without patches.
  return record<T>("plovern_lib::mcp::pulls::DiffFilesArgs", closed, "",
                   field("diff", &T::diff, required, texts::diff),
                   field("paths", &T::paths, defaulted, texts::paths));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::MarkArgs> = [] {
  using T = plovern_lib::mcp::pulls::MarkArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  // Here `paths` is required, unlike in the reading tools: marking needs the files named. A folder
  // has no form of its own, so the caller lists every file in it.
  return record<T>("plovern_lib::mcp::pulls::MarkArgs", closed, "",
                   field("diff", &T::diff, required, texts::diff),
                   field("paths", &T::paths, required,
                         "The files to mark, by path, as read_diff_files lists them: every file of a folder to\n"
                         "mark the folder."),
                   field("viewed", &T::viewed, required, "True to mark them viewed, false to unmark them."));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::FileArgs> = [] {
  using T = plovern_lib::mcp::pulls::FileArgs;
  return record<T>(
      "plovern_lib::mcp::pulls::FileArgs", closed, "",
      field("repositoryId", &T::repository_id, required, "The repository, its id as list_repositories gives it."),
      field("path", &T::path, required, "The file's path in it: \"web/logo.svg\"."),
      field("commit", &T::commit, required,
            "The commit to read it at, its SHA: a PR's `baseSha` for before its change, its `headSha`\n"
            "for after."));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::PullFilesArgs> = [] {
  using T = plovern_lib::mcp::pulls::PullFilesArgs;
  namespace texts = plovern_lib::mcp::pulls::texts;
  return record<T>("plovern_lib::mcp::pulls::PullFilesArgs", closed, "",
                   field("repositoryId", &T::repository_id, required, texts::repository_id),
                   field("number", &T::number, required, texts::number),
                   field("paths", &T::paths, defaulted, texts::paths));
}();
template <>
inline constexpr auto description<plovern_lib::mcp::pulls::Building> = [] {
  using T = plovern_lib::mcp::pulls::Building;
  // The one record here that is an answer, and the one described as `open` instead of `closed`.
  // `progress` is required although it may be null, so a reader finds the key in either case: `{
  // "progress": null }`, not an empty object.
  return record<T>("plovern_lib::mcp::pulls::Building", open,
                   "How far the diff this desktop builds is, as an object (MCP's answers are objects):\n"
                   "`{ \"progress\": { \"diff\", \"step\", \"read\", \"patches\" } }`, or `{ \"progress\": null }`.",
                   field("progress", &T::progress, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::SearchArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::IssueArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::LinkArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::UnlinkArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::PullArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::DiffArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::DiffFilesArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::MarkArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::FileArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::PullFilesArgs);
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::pulls::Building);
}  // namespace plovern_core::json

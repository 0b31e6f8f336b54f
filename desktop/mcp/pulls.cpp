// The tools of pull requests and ordered diffs: finding and linking pull
// requests, their files, starting and reading diffs and the viewed marks.
#include "desktop/mcp/pulls.h"

#include <mutex>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/app_state.h"
#include "desktop/state/diffs.h"
#include "desktop/state/pulls.h"
#include "json/record.h"

namespace plovern_core::json {
// Answers the MCP tools that find and link pull requests, start and read their diffs and keep the
// viewed marks. A call's arguments are read into a record from the header, the handler named in
// the tool's row passes its fields to one state function, and that function's result goes back,
// mostly untouched. Two steps are added on the way: the file listings are fetched whole and then
// lose the patches nobody asked for, and an unlink is wrapped in Removed. Progress is the
// exception, read under a lock from a slot in AppState that the build in this desktop shares.
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::SearchArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::IssueArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::LinkArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::UnlinkArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::PullArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::DiffArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::DiffFilesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::MarkArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::FileArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::PullFilesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::pulls::Building);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace pulls {

// Works in place and compares each file that has a patch with at most 20 paths, so a listing of
// 3,000 files costs 60,000 comparisons at worst and needs no lookup table. It stands outside the
// unnamed namespace because the header declares it for other files to call.
void keep_named_patches(std::vector<plovern_core::diffs::File>& files, const std::vector<std::string>& paths) {
  // With 25 paths this is 20, and the last five are ignored without an error. With no paths it is
  // 0, the search below never runs and every patch goes, which is how a plain listing is made.
  // std::min wants both sides of one type, hence the std::size_t of named_patches.
  const std::size_t asked = std::min(paths.size(), named_patches);
  for (auto& file : files) {
    // A file that came without a patch has nothing to free, so the search is skipped. Asking for
    // such a file by name doesn't give it one.
    if (!file.patch) continue;
    bool named = false;
    // The search ends at the first match. Repeated paths each use up a place: twenty copies of one
    // path followed by another leave that other one out.
    for (std::size_t i = 0; i < asked && !named; ++i) named = paths[i] == file.path;
    // Only the patch is emptied; the entry keeps its path and counts, so the caller can still see
    // the file and ask for its patch by name next time.
    if (!named) file.patch.reset();
  }
}

namespace {

namespace diffs = plovern_core::diffs;
namespace core_pulls = plovern_core::pulls;

// The page size when the agent names none; the operation bounds it.
constexpr std::uint32_t search_page = 20;

// Only a missing limit becomes 20. A limit that was given goes on unchanged, even 0 or 500,
// because value_or looks at whether there is a value and not at its size.
Result<core_pulls::Pulls> search_pull_requests(AppState& state, const SearchArgs& args, std::stop_token stop) {
  return state::fetch_pull_page(state, args.filter, args.cursor, args.limit.value_or(search_page), stop);
}
// The issue goes on as the text the caller gave, an id or a number such as "42"; telling the two
// apart is not done at this level.
Result<core_pulls::Links> list_issue_pull_requests(AppState& state, const IssueArgs& args, std::stop_token stop) {
  return state::fetch_issue_pulls(state, args.issue, stop);
}
// `pull` is passed as one PullNamed, so whether the PR was named by its url or by repository and
// number makes no difference here.
Result<core_pulls::Linked> link_pull_request(AppState& state, const LinkArgs& args, std::stop_token stop) {
  return state::create_pull_link(state, args.issue, args.pull, stop);
}
// The link is named by issue, repository and number together, since a PR number alone repeats from
// one repository to the next. The state function's value differs in type from Removed, so a
// failure has to be moved into a new error before the value is read.
Result<Removed> unlink_pull_request(AppState& state, const UnlinkArgs& args, std::stop_token stop) {
  auto removed = state::delete_pull_link(state, args.issue, args.repository_id, args.number, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}
// Takes the same arguments as list_pull_request_diffs but is no read: as the tool's text warns, a
// diff already under way on the PR gives way to the new one. Don't call it to look up a diff.
Result<diffs::Diff> start_pull_request_diff(AppState& state, const PullArgs& args, std::stop_token stop) {
  return state::request_diff_build(state, args.repository_id, args.number, stop);
}
Result<diffs::Diffs> list_pull_request_diffs(AppState& state, const PullArgs& args, std::stop_token stop) {
  return state::fetch_pull_diffs(state, args.repository_id, args.number, stop);
}
Result<diffs::Diff> read_diff(AppState& state, const DiffArgs& args, std::stop_token stop) {
  return state::fetch_diff(state, args.diff, stop);
}
// The state function isn't told the paths, so it fetches the whole snapshot each time and the
// choice is made afterwards. Asking for fewer paths shortens the answer, not the fetch.
Result<diffs::Snapshot> read_diff_files(AppState& state, const DiffFilesArgs& args, std::stop_token stop) {
  auto snapshot = state::fetch_diff_files(state, args.diff, stop);
  // Runs only when there is a snapshot, as an error has no files to reach into. The same object is
  // then returned, so an error passes through as it came.
  if (snapshot) keep_named_patches(snapshot->files, args.paths);
  return snapshot;
}
Result<diffs::Viewed> list_viewed_diff_files(AppState& state, const DiffArgs& args, std::stop_token stop) {
  return state::fetch_diff_views(state, args.diff, stop);
}
// The paths go on in full: the limit of 20 belongs to reading patches and is not applied to marks.
// One call either marks or unmarks, as `viewed` holds for the whole list.
Result<diffs::Viewed> mark_diff_files_viewed(AppState& state, const MarkArgs& args, std::stop_token stop) {
  return state::save_diff_views(state, args.diff, args.paths, args.viewed, stop);
}
// `commit` is handed on beside the path, so the same file before and after a PR takes two calls,
// one with its `baseSha` and one with its `headSha`.
Result<diffs::Content> read_repository_file(AppState& state, const FileArgs& args, std::stop_token stop) {
  return state::fetch_repository_content(state, args.repository_id, args.path, args.commit, stop);
}
// Checks no session and sends nothing: the slot is this desktop's.
Result<Building> read_diff_progress(AppState& state, std::stop_token) {
  // Starts with no progress, and that is also the answer when the slot is missing, so an idle
  // desktop gives null rather than an error.
  Building building;
  // The slot itself may be absent, and its lock lives inside it, so this test has to come before
  // the lock is taken.
  if (state.diff_progress) {
    // Held while the progress is copied, so that a writer taking the same lock can't change the
    // step or the counts halfway through. It is released at the end of this block, before the
    // answer is returned and turned into JSON.
    std::lock_guard lock(state.diff_progress->lock);
    building.progress = state.diff_progress->progress;
  }
  return building;
}
// Follows read_diff_files with another source: it asks by repository and number and needs no diff
// to exist. Both use keep_named_patches, so the same paths pick patches by the same rule in either
// tool.
Result<diffs::PullFiles> list_pull_request_files(AppState& state, const PullFilesArgs& args, std::stop_token stop) {
  auto files = state::fetch_pull_files(state, args.repository_id, args.number, stop);
  if (files) keep_named_patches(files->files, args.paths);
  return files;
}

// Cut where the GitHub host belongs, with the space before it kept in this piece. The limit of 20
// links in the closing piece is only told to the agent here; no handler in this file counts links.
constexpr std::string_view link_start = "Links an issue (by its id or its number) to a pull request carrying it out, on one of the org's repositories: by its `url` (\"acme/app#118\", or its address on ";
constexpr std::string_view link_end = "), or by the `repositoryId` and `number` search_pull_requests gave it. GitHub must have the PR; an issue links to at most 20. Returns the link, with the PR.";
// Named apart from the row because the text is built from three pieces while compiling; the row
// then takes it like a literal. It sits in the unnamed namespace inside `pulls`, which the table
// below reaches as pulls::link_text.
constexpr std::string_view link_text = models::Joined<link_start, models::github_web_host, link_end>::text;

}  // namespace
}  // namespace pulls

// clang-format off
const Tool pulls_tools_rows[] = {
    tool<pulls::SearchArgs, plovern_core::pulls::Pulls, &pulls::search_pull_requests>("search_pull_requests", "A page of the pull requests of the org's GitHub repositories (those list_repositories gives), latest updated first, as GitHub has them now: each with its repository (`repositoryId`, `owner`, `name`), `number`, `title`, `state` (open, draft, merged, closed), `url`, `author`, its branches (`headRef` into `baseRef`), `headSha`, its size (`additions`, `deletions`, `changedFiles`) and when it was made and last updated. Keep to the PRs holding the words of `search` (GitHub's search), or to one repository (`repositoryId`). Page with `cursor` set to the previous page's `next` (null after the last page). Use it to find the PR to link to an issue."),
    tool<pulls::IssueArgs, plovern_core::pulls::Links, &pulls::list_issue_pull_requests>("list_issue_pull_requests", "The pull requests carrying out an issue (by its id or its number, \"42\" for #42), in the order they were linked: each with its repository (`repositoryId`, `owner`, `name`), `number`, who linked it and when, and `pull`, the PR as GitHub has it now (as search_pull_requests gives it), or null when GitHub can't see it. When GitHub couldn't be asked at all (no token, a refusal), `problem` says why and every `pull` is null."),
    tool<pulls::LinkArgs, plovern_core::pulls::Linked, &pulls::link_pull_request>("link_pull_request", pulls::link_text),
    tool<pulls::UnlinkArgs, Removed, &pulls::unlink_pull_request>("unlink_pull_request", "Unlinks a pull request from an issue (by its id or its number), named by its `repositoryId` and `number` as list_issue_pull_requests gives them; the PR itself is untouched on GitHub. Only when the user asks."),
    tool<pulls::PullArgs, plovern_core::diffs::Diff, &pulls::start_pull_request_diff>("start_pull_request_diff", "Starts building a pull request's changed files in the order to read them (a diff), by its `repositoryId` and `number`: at its head commit now, its files placed in the repository's layers (list_repository_layers), one of the user's desktops then has Claude order them and say why each changed. A diff already under way on the PR is superseded, its build stopped: only when the user asks, and after they confirm starting over. Returns the diff, waiting."),
    tool<pulls::PullArgs, plovern_core::diffs::Diffs, &pulls::list_pull_request_diffs>("list_pull_request_diffs", "A pull request's latest diffs (by its `repositoryId` and `number`), newest first: each its `id`, the commits it read (`headSha` into `baseSha`), its `status` (waiting, building, built, failed, superseded), who started it (`startedBy`), the device building it (`leasedOn`) and until when (`leaseUntil`), the repository's `layers` it copied, and once built its `groups`: each layer's files (by its id; null for Other, last) in the order to read them, each with why it changed. Tests are left out of the groups. A diff whose `headSha` isn't the PR's now is outdated."),
    tool<pulls::DiffArgs, plovern_core::diffs::Diff, &pulls::read_diff>("read_diff", "One diff, by its id, as list_pull_request_diffs gives each: where it stands, who builds it, its layers and, once built, its groups of files with why each changed."),
    tool<pulls::DiffFilesArgs, plovern_core::diffs::Snapshot, &pulls::read_diff_files>("read_diff_files", "A diff's changed files, as GitHub listed them when it started: each its `path`, `status` (added, modified, removed, renamed), `additions`, `deletions` and `previous` path when renamed; `truncated` when GitHub listed only the first 3,000. Each file's `patch` (its unified diff) only for the `paths` asked for, at most 20 at a time: list the files first, then read the patches needed. Not for a superseded diff."),
    tool<pulls::DiffArgs, plovern_core::diffs::Viewed, &pulls::list_viewed_diff_files>("list_viewed_diff_files", "The files of a diff (by its id) the user marked viewed, as they check them on the pull request's page: `paths`, in the diff's order. A file stays viewed across starting over until its change changes (a push), then reads unviewed again. Each member's own."),
    tool<pulls::MarkArgs, plovern_core::diffs::Viewed, &pulls::mark_diff_files_viewed>("mark_diff_files_viewed", "Marks files of a diff (by its id and their `paths`) viewed for the user, or unmarks them (`viewed` false), as they check them on the pull request's page; a folder is every file in it. Only when the user asks. Returns what reads viewed after."),
    tool<pulls::FileArgs, plovern_core::diffs::Content, &pulls::read_repository_file>("read_repository_file", "A file of one of the org's repositories (by its `repositoryId` and `path`) whole, at a `commit` (its SHA): a PR's `baseSha` for before its change, its `headSha` for after. `text`, null where the commit has no such file (an added file's base, a removed file's head). For when a patch isn't enough to say why a file changed. Refused for a file over 1 MB or not text."),
    tool<pulls::Building, &pulls::read_diff_progress>("read_diff_progress", "How far the diff this desktop is preparing for review is, as Claude works on it: its `diff` id, the `step` under way (\"Ordering the files\", \"Placing files 2 of 3\", \"Ordering Schema\") and how many of its `patches` Claude has `read`. `progress` is null while this desktop prepares none; another desktop's is known only by who builds it (list_pull_request_diffs)."),
    tool<pulls::PullFilesArgs, plovern_core::diffs::PullFiles, &pulls::list_pull_request_files>("list_pull_request_files", "A pull request's changed files (by its `repositoryId` and `number`) as GitHub lists them now, in GitHub's order, before any diff orders them: the commits read (`headSha` into `baseSha`), then each file's `path`, `status`, `additions`, `deletions` and `previous` path when renamed; `truncated` past 3,000. Each file's `patch` only for the `paths` asked for, at most 20 at a time."),
};
// clang-format on
const ToolTable pulls_tools{pulls_tools_rows};

}  // namespace plovern_lib::mcp

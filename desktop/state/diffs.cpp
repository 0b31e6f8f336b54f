/*
 * Reads and changes a pull request's diff data on the server, answering each call with a Result.
 * Most functions pair a path builder from remote::diffs with a request and hand both to call_at,
 * along with the wording for something missing and the topics to announce. Plain reads share
 * get_at, while those with their own request function in remote::diffs pass a lambda.
 * fetch_diff_files takes the session itself, and request_diff_build also wakes the differ.
 */
#include "desktop/state/diffs.h"

#include "desktop/remote/diffs.h"
#include "desktop/state/changes.h"
#include "desktop/state/work_items.h"

namespace plovern_lib::state {

namespace diffs = remote::diffs;
namespace core = plovern_core::diffs;
using cloud::Method;
using plovern_core::json::Json;

namespace {

// Passed for whatever is addressed through a repository, so calls that also take a pull number or
// a file path carry this wording too.
constexpr Missing no_repository{"no such repository"};
constexpr Missing no_diff{"no such diff"};

// T appears only in the result, so callers must name it. The path may be empty, and it goes to
// call_at unchecked.
template <class T>
Result<T> get_at(AppState& state, const std::optional<std::string>& path, Missing wording, std::stop_token stop) {
  return call_at(state, path, wording, {}, [&](const cloud::OrgSession& session, std::string_view at) {
    return cloud::request_org_json<T>(session, Method::get, at, std::nullopt, stop);
  });
}

}  // namespace

Result<core::PullFiles> fetch_pull_files(AppState& state, std::string_view repository_id, std::uint32_t number,
                                         std::stop_token stop) {
  return get_at<core::PullFiles>(state, diffs::pull_files_path(repository_id, number), no_repository, stop);
}

Result<core::Content> fetch_repository_content(AppState& state, std::string_view repository_id,
                                               std::string_view path, std::string_view commit,
                                               std::stop_token stop) {
  return get_at<core::Content>(state, diffs::repository_content_path(repository_id, path, commit), no_repository,
                               stop);
}

Result<core::Diffs> fetch_pull_diffs(AppState& state, std::string_view repository_id, std::uint32_t number,
                                     std::stop_token stop) {
  return get_at<core::Diffs>(state, diffs::pull_diffs_path(repository_id, number), no_repository, stop);
}

Result<core::Diff> fetch_diff(AppState& state, std::string_view diff_id, std::stop_token stop) {
  return call_at(state, diffs::diff_path(diff_id), no_diff, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return diffs::request_diff(session, Method::get, at, std::nullopt, stop);
                 });
}

// Takes no path, so it does by hand what the others leave to call_at. Three outcomes become errors
// in turn: no session, a failed request, and a request that succeeded but holds no snapshot.
Result<core::Snapshot> fetch_diff_files(AppState& state, std::string_view diff_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto snapshot = diffs::request_diff_snapshot(*session, diff_id, stop);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  // Safe to look inside only after the error check above; an empty answer here gets the same
  // wording as fetch_diff.
  if (!*snapshot) return std::unexpected(std::string(no_diff.missing));
  return std::move(**snapshot);
}

Result<core::Viewed> fetch_diff_views(AppState& state, std::string_view diff_id, std::stop_token stop) {
  return call_at(state, diffs::diff_views_path(diff_id), no_diff, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return diffs::request_diff_views(session, Method::get, at, std::nullopt, stop);
                 });
}

Result<core::Viewed> save_diff_views(AppState& state, std::string_view diff_id,
                                     const std::vector<std::string>& paths, bool viewed, std::stop_token stop) {
  // One flag covers the whole list, so marking some paths and clearing others takes two calls. The
  // false is set explicitly here and in request_diff_build, while the reads leave that member at
  // its default.
  return call_at(state, diffs::diff_views_path(diff_id), {no_diff.missing, false}, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return diffs::request_diff_views(session, Method::put, at, diffs::views_body(paths, viewed),
                                                    stop);
                 });
}

Result<core::Diff> request_diff_build(AppState& state, std::string_view repository_id, std::uint32_t number,
                                      std::stop_token stop) {
  // Posts to the path fetch_pull_diffs reads, with an empty JSON object as the body where reads
  // send none.
  auto built = call_at(state, diffs::pull_diffs_path(repository_id, number), {no_repository.missing, false},
                       {Topic::diffs}, [&](const cloud::OrgSession& session, std::string_view at) {
                         return diffs::request_diff(session, Method::post, at, Json::object(), stop);
                       });
  // Only a successful post wakes the differ; a failure goes back to the caller unchanged.
  if (built) wake_differ(state);
  return built;
}

}  // namespace plovern_lib::state

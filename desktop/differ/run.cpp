/*
 * Runs passes that each lease one diff, prepare it in a working folder and tell the server how it
 * went. During preparation a second thread renews the lease, and a mutex decides whether the
 * result or a lost lease wins. The folder is removed before anything is reported, also when a
 * shutdown cut the preparation short. Faults thrown inside a pass are logged and the loop carries
 * on after its usual wait.
 */
#include "desktop/differ/run.h"

#include <fmt/format.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <variant>

#include "desktop/cloud/requests.h"
#include "desktop/platform/safe_names.h"
#include "desktop/remote/diffs.h"
#include "desktop/tasks/either_stop.h"
#include "desktop/tasks/pause.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::differ::run::Leased);
PLOVERN_JSON_CODEC(plovern_lib::differ::run::Until);
}  // namespace plovern_core::json

namespace plovern_lib::differ::run {

namespace {

using build::DiffOutcome;
using plovern_core::json::Json;

void say(const Differ& differ, const std::string& line) {
  if (differ.settings.say) {
    differ.settings.say(line);
    return;
  }
  std::fputs(line.c_str(), stderr);
}

// Gives the path of one call on a leased diff: an id `d1` with the call `fail` yields the words
// diffs, d1, fail in that order. Callers that get no path send nothing.
std::optional<std::string> lease_path(std::string_view id, std::string_view call) {
  return cloud::PathBuilder().word("diffs").id(id).word(call).build();
}

// Renews the lease every `keep_every` until stopped; the server's text when
// a 409 says the lease is no longer ours.
std::optional<std::string> keep_lease(const Differ& differ, const cloud::OrgSession& session,
                                      const Leased& leased, std::stop_token stop) {
  const auto path = lease_path(leased.diff.id, "lease");
  if (!path) return std::nullopt;
  // The pause comes before the first renewal because the lease has only just been granted.
  while (tasks::pause_for(differ.settings.keep_every, stop)) {
    auto kept = cloud::post_org_json_or_conflict<Until>(session, *path, Json{{"lease", leased.lease}}, stop);
    // Only a conflict ends the renewals. Another failed call is ignored and tried again after the
    // next pause, so a brief network fault does not throw the preparation away.
    if (kept && std::holds_alternative<cloud::Conflict>(*kept)) return std::get<cloud::Conflict>(*kept).text;
  }
  return std::nullopt;
}

// The preparation beside the keep-alive: whichever ends first stops the
// other, and the keep-alive is joined before this returns, so no keep call
// follows the report.
DiffOutcome prepare(const Differ& differ, const cloud::OrgSession& session, const Leased& leased,
                    const std::filesystem::path& folder, std::stop_token stop) {
  std::stop_source lease_lost;
  // Guards lost and prepared: the first of the two to end decides.
  std::mutex decided;
  // The keeper thread writes this under the mutex. It and the other locals the thread uses are
  // declared before `keeper`, so if the preparation throws, the thread's destructor stops and
  // joins it while they still exist.
  std::optional<std::string> lost;
  bool prepared = false;
  std::jthread keeper([&](std::stop_token keep_stop) {
    try {
      // Either the end of the preparation or the worker's own shutdown must end the pause and the
      // call in progress, hence the joined token.
      tasks::EitherStop either(keep_stop, stop);
      auto text = keep_lease(differ, session, leased, either.token());
      if (!text) return;
      {
        std::lock_guard lock(decided);
        // A conflict that arrives after the preparation ended is dropped, and the finished outcome
        // is reported as it is. The server then has the last word on whether it still accepts it.
        if (prepared) return;
        lost = std::move(text);
      }
      lease_lost.request_stop();
    } catch (...) {
      // An exception leaving a thread's function would terminate the whole process, so it ends
      // here and the preparation goes on without renewals.
      tasks::log_fault("differ");
    }
  });
  DiffOutcome outcome;
  {
    tasks::EitherStop either(stop, lease_lost.get_token());
    outcome = build::order_diff_files(differ.progress, session, leased.diff, folder, differ.settings.build,
                                      either.token());
  }
  {
    std::lock_guard lock(decided);
    // From here on a late conflict can no longer set `lost`. If it was set first, the outcome
    // below is discarded, even one that was built in full.
    prepared = true;
  }
  keeper.request_stop();
  keeper.join();
  // Read without the lock, which is sound only because the join above has ended the one thread
  // that writes it.
  if (lost) return DiffOutcome::gone(std::move(*lost));
  return outcome;
}

// Only a direct child of the diffs folder goes, a link at its name removed
// as a link, never followed.
void remove_working_folder(const Differ& differ, const std::filesystem::path& folder) {
  // Compares the paths as written: with `diffs` as the differ's folder, `diffs/a` goes, while
  // `diffs/a/b` and `diffs` itself are left alone.
  if (folder.parent_path() != differ.folder) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    say(differ, fmt::format("the diff's working folder couldn't be removed: {}\n", ec.message()));
}

// Tells the server why the diff has no answer. What comes back is deliberately dropped, so a
// failure that can't be delivered is not tried again here.
void send_failure(const cloud::OrgSession& session, const Leased& leased, const std::string& text,
                  std::stop_token stop) {
  const auto path = lease_path(leased.diff.id, "fail");
  if (!path) return;
  (void)remote::diffs::take_diff_answer(
      session, remote::diffs::request_diff(session, cloud::Method::post, *path,
                                           Json{{"lease", leased.lease}, {"error", text}}, stop));
}

void send_answer(const Differ& differ, const cloud::OrgSession& session, const Leased& leased,
                 const std::vector<plovern_core::diffs::Group>& groups, std::stop_token stop) {
  const auto path = lease_path(leased.diff.id, "answer");
  if (!path) return;
  auto answered =
      remote::diffs::request_diff(session, cloud::Method::post, *path,
                                  Json{{"lease", leased.lease}, {"groups", plovern_core::json::to_json(groups)}}, stop);
  if (answered) return;
  const auto& error = answered.error();
  switch (error.kind) {
    case cloud::CloudErrorKind::signed_out:
      // Passes the token this request used, so that the session is judged by that token and not by
      // one from a later sign-in.
      if (auto forgot = cloud::forget_session_if_current(*session.client, session.token); !forgot)
        say(differ, forgot.error() + "\n");
      return;
    case cloud::CloudErrorKind::conflict:
      say(differ, fmt::format("the diff {} stopped: {}\n", leased.diff.id, error.text));
      return;
    case cloud::CloudErrorKind::refused:
      // The lease is still held after a refusal, so the reason is sent as a failure instead of
      // leaving the diff without an outcome.
      send_failure(session, leased, fmt::format("The API refused its order: {}", error.text), stop);
      return;
    default:
      return;
  }
}

void report(const Differ& differ, const cloud::OrgSession& session, const Leased& leased,
            const DiffOutcome& outcome, std::stop_token stop) {
  // A lost lease is only shown locally, as the diff is no longer this worker's to answer for. The
  // other two kinds go to the server.
  switch (outcome.kind) {
    case DiffOutcome::Kind::gone:
      say(differ, fmt::format("the diff {} stopped: {}\n", leased.diff.id, outcome.text));
      return;
    case DiffOutcome::Kind::failed:
      send_failure(session, leased, outcome.text, stop);
      return;
    case DiffOutcome::Kind::built:
      send_answer(differ, session, leased, outcome.groups, stop);
      return;
  }
}

}  // namespace

void lease_diff(const Differ& differ, std::stop_token stop) {
  const auto& cloud = *differ.cloud;
  if (!cloud.signed_in()->load() || cloud.moving()->load()) return;
  auto session = cloud::require_org_session(differ.cloud);
  if (!session) return;
  auto leased = cloud::post_org_json_or_no_content<Leased>(*session, "/diffs/lease",
                                                           Json{{"device", cloud.device()}}, stop);
  // Two layers: the outer one is empty when the call failed, the inner one when the server had no
  // diff to hand out. Both end the pass quietly.
  if (!leased || !*leased) return;
  const Leased& lease = **leased;

  // An id that cannot be one plain folder name never reaches the disk.
  const auto folder = platform::join_inside(differ.folder, {lease.diff.id});
  DiffOutcome outcome = folder ? prepare(differ, *session, lease, *folder, stop)
                               : DiffOutcome::failed("its id can't name a folder on this computer");
  // Runs before the shutdown check, so a stopped pass leaves no folder behind to the extent that
  // the removal succeeds.
  if (folder) remove_working_folder(differ, *folder);
  // Shutting down: nothing more is sent, shown or announced.
  if (stop.stop_requested()) return;
  report(differ, *session, lease, outcome, stop);
  // Both callbacks are optional, and calling an empty `std::function` would throw.
  if (differ.progress) differ.progress(std::nullopt);
  if (differ.changed) differ.changed();
}

void run_differ_loop(const Differ& differ, std::stop_token stop) {
  while (!stop.stop_requested()) {
    try {
      lease_diff(differ, stop);
    } catch (...) {
      tasks::log_fault("differ");
    }
    if (stop.stop_requested()) return;
    // Also reached after a logged fault, so a pass that keeps throwing is spaced out by the pause
    // rather than repeated at full speed. `handle` must not be null.
    differ.handle->wake.wait_for(differ.settings.pause, stop);
  }
}

std::jthread start_differ(std::shared_ptr<const Differ> differ) {
  // The lambda owns a share of the record, so the record lives as long as the thread. The token is
  // the returned thread's own: destroying that `std::jthread` requests the stop and joins.
  return std::jthread([differ = std::move(differ)](std::stop_token stop) { run_differ_loop(*differ, stop); });
}

}  // namespace plovern_lib::differ::run

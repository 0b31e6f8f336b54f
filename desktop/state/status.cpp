#include "desktop/state/status.h"

#include "desktop/remote/visits.h"

#include <date/date.h>
#include <time.h>

#include <chrono>
#include <mutex>

#include "desktop/cloud/requests.h"
#include "desktop/db/settings.h"
#include "desktop/remote/collection.h"
#include "desktop/state/app_state.h"
#include "desktop/tasks/joins.h"
#include "desktop/updater/updater.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace {

constexpr int first_slot_hour = 8;
constexpr int second_slot_hour = 13;
constexpr std::string_view not_built = "This part of Plovern is not built yet.";

template <class T>
Result<T> seam_not_built() {
  return std::unexpected(std::string(not_built));
}

}  // namespace

LocalDateTime next_run_slot(const LocalDateTime& now) {
  const int second = now.hour * 3600 + now.minute * 60 + now.second;
  LocalDateTime slot = now;
  slot.minute = slot.second = 0;
  if (second < first_slot_hour * 3600) {
    slot.hour = first_slot_hour;
  } else if (second < second_slot_hour * 3600) {
    slot.hour = second_slot_hour;
  } else {
    auto day =
        date::sys_days(date::year(now.year) / date::month(now.month) / date::day(now.day)) + date::days(1);
    date::year_month_day next(day);
    slot.year = int(next.year());
    slot.month = unsigned(next.month());
    slot.day = unsigned(next.day());
    slot.hour = first_slot_hour;
  }
  return slot;
}

LocalClock system_local_clock() {
  LocalClock clock;
  clock.now = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return LocalDateTime{local.tm_year + 1900,
                         unsigned(local.tm_mon + 1),
                         unsigned(local.tm_mday),
                         local.tm_hour,
                         local.tm_min,
                         local.tm_sec};
  };
  // The monitor's conversion of a slot replaces this once it is in this build.
  clock.to_millis = [](const LocalDateTime& at) -> std::optional<std::int64_t> {
    std::tm local{};
    local.tm_year = at.year - 1900;
    local.tm_mon = int(at.month) - 1;
    local.tm_mday = int(at.day);
    local.tm_hour = at.hour;
    local.tm_min = at.minute;
    local.tm_sec = at.second;
    local.tm_isdst = -1;
    const std::time_t seconds = ::mktime(&local);
    if (seconds == std::time_t(-1)) return std::nullopt;
    return std::int64_t(seconds) * 1000;
  };
  return clock;
}

Result<plovern_core::visits::MemberVisits> fetch_own_visits(const cloud::OrgSession& session,
                                                            std::stop_token stop) {
  auto read = remote::visits::fetch_member_visits(session, std::nullopt, stop);
  if (!read) return std::unexpected(std::move(read.error().text));
  return std::move(*read);
}

StatusReads built_status_reads() {
  StatusReads reads;
  // Seams: each is the owning area's read once it is in this build.
  reads.org_settings = [](const cloud::OrgSession&, std::stop_token) {
    return seam_not_built<OrgSettingsSeen>();
  };
  reads.runs = [](const cloud::OrgSession& session, std::uint32_t limit,
                  std::stop_token stop) -> Result<std::vector<Json>> {
    auto page = remote::collection::fetch_runs_page(session, std::nullopt, limit, stop);
    if (!page) return std::unexpected(std::move(page.error()));
    std::vector<Json> out;
    for (const auto& run : page->runs) out.push_back(models::runs::write_run(run));
    return out;
  };
  reads.member_settings = [](const cloud::OrgSession&, std::stop_token) {
    return seam_not_built<MemberSettingsSeen>();
  };
  reads.proposals_count = [](const cloud::OrgSession&, std::string_view, std::stop_token) {
    return seam_not_built<std::int64_t>();
  };
  reads.schedules_count = [](const cloud::OrgSession&, std::string_view, std::stop_token) {
    return seam_not_built<std::int64_t>();
  };
  reads.leads_count = [](AppState&, std::stop_token) { return seam_not_built<std::uint64_t>(); };
  reads.to_review = [](AppState&, std::stop_token) { return seam_not_built<Json>(); };
  reads.member_visits = [](const cloud::OrgSession& session, std::stop_token stop) {
    return fetch_own_visits(session, stop);
  };
  reads.clock = system_local_clock();
  return reads;
}

Result<Status> status_from(AppState& state, std::uint32_t n, const StatusReads& reads, std::stop_token stop) {
  const LocalDateTime slot = next_run_slot(reads.clock.now());
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const cloud::OrgSession& s = *session;

  // The visits failing is no failure of the overview: it comes back as none.
  using Visits = std::optional<plovern_core::visits::MemberVisits>;
  auto joined = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token t) { return reads.org_settings(s, t); },
      [&](std::stop_token t) { return reads.runs(s, std::max<std::uint32_t>(n, 1), t); },
      [&](std::stop_token t) { return reads.member_settings(s, t); },
      [&](std::stop_token t) { return reads.proposals_count(s, "writing", t); },
      [&](std::stop_token t) { return reads.proposals_count(s, "failed", t); },
      [&](std::stop_token t) { return reads.schedules_count(s, "scheduled,sending", t); },
      [&](std::stop_token t) { return reads.schedules_count(s, "failed", t); },
      [&](std::stop_token t) { return reads.leads_count(state, t); },
      [&](std::stop_token t) { return reads.to_review(state, t); },
      [&](std::stop_token t) -> Result<Visits> {
        auto visits = reads.member_visits(s, t);
        if (!visits) return Visits{};
        return Visits(std::move(*visits));
      });
  if (!joined) return std::unexpected(std::move(joined.error()));
  auto& [org, runs, member, writing, failed_writing, queued, failed, leads, to_review, visits] = *joined;

  bool launch_at_login = true;
  if (state.database) {
    auto read = db::read_launch_at_login(*state.database);
    if (!read) return std::unexpected("the database failed: " + read.error().text());
    launch_at_login = *read;
  }

  Status out;
  if (!runs.empty() && runs.front().is_object() && runs.front().value("status", Json()) == "running")
    out.running = runs.front();
  if (runs.size() > n) runs.resize(n);
  out.recent = std::move(runs);
  out.autoRun = org.autoRunSince.has_value();
  if (out.autoRun) out.nextRunAt = reads.clock.to_millis(slot);
  out.schedule = {"08:00", "13:00"};
  out.apifyTokenHint = std::move(org.apifyToken);
  out.launchAtLogin = launch_at_login;
  out.collectComments = org.collectComments;
  out.runBudgetCents = org.runBudgetCents;
  out.postsPerLead = org.postsPerLead;
  out.defaultOwnerId = std::move(org.defaultOwnerId);
  out.publoraKeyHint = std::move(org.publoraKey);
  out.githubTokenHint = std::move(org.githubToken);
  out.publoraPlatform = std::move(member.publoraPlatform);
  // This application offers no mocked Publora.
  out.mockPublora = std::nullopt;
  out.scheduling = member.scheduling;
  out.autoReact = member.autoReact;
  out.autoRepost = member.autoRepost;
  out.dailyLimit = member.dailyLimit;
  out.pace = std::move(member.pace);
  out.advanced = member.advanced;
  out.model = member.model;
  out.effort = member.effort;
  out.writing = writing;
  out.failedWriting = failed_writing;
  out.queued = queued;
  out.failed = failed;
  out.leads = leads;
  out.toReview = std::move(to_review);
  out.version = state.version;
  out.update = state.updates ? updates::update_to_json(state.updates->update_status())
                             : plovern_core::json::to_json(updates::Update(updates::states::Unknown{}));
  out.visits = std::move(visits);
  return out;
}

Result<Status> status(AppState& state, std::stop_token stop) {
  static const StatusReads reads = built_status_reads();
  return status_from(state, 20, reads, stop);
}

}  // namespace plovern_lib::state

/*
 * Builds the status record in two stages: status_from first gathers what comes from the supplied
 * reads in one join, then copies the results into a Status beside local values such as the login
 * launch flag, the version and the update state. built_status_reads supplies those reads as
 * closures that cut the replies of other areas down to the shapes the status needs, and status
 * keeps one set of them for the process. An org session is required before any read starts. A
 * failed read ends the call with its error, except for the visits, which stay empty. The next run
 * time comes from the local clock through next_run_slot and to_millis.
 */
#include "desktop/state/status.h"

#include <date/date.h>
#include <time.h>

#include <chrono>
#include <mutex>

#include "desktop/cloud/requests.h"
#include "desktop/db/settings.h"
#include "desktop/remote/collection.h"
#include "desktop/remote/proposals.h"
#include "desktop/remote/schedules.h"
#include "desktop/remote/settings.h"
#include "desktop/remote/visits.h"
#include "desktop/schedule/local_time.h"
#include "desktop/state/app_state.h"
#include "desktop/state/leads.h"
#include "desktop/state/review.h"
#include "desktop/state/settings.h"
#include "desktop/tasks/joins.h"
#include "desktop/updater/updater.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::state::Status);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace {

// Local hours of the two daily runs. next_run_slot tests them in this order, so the first must
// stay below the second, or the branch for the second could never be reached.
constexpr int first_slot_hour = 8;
constexpr int second_slot_hour = 13;

}  // namespace

LocalDateTime next_run_slot(const LocalDateTime& now) {
  // Seconds since midnight, compared with a strict less-than, so a slot counts as past from the
  // second it starts. 07:59:59 gives 28799, below 28800, and picks 08:00 today; 08:00:00 gives
  // 28800 and picks 13:00; 13:00:00 gives 46800 and falls through to tomorrow.
  const int second = now.hour * 3600 + now.minute * 60 + now.second;
  LocalDateTime slot = now;
  slot.minute = slot.second = 0;
  if (second < first_slot_hour * 3600) {
    slot.hour = first_slot_hour;
  } else if (second < second_slot_hour * 3600) {
    slot.hour = second_slot_hour;
  } else {
    // sys_days is a plain count of days, so adding one carries over the ends of months and years:
    // 31 December 2024 becomes 1 January 2025. Raising slot.day directly would give day 32.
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
    // std::tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and
    // leaves as 2024 and 3. Days need no shift.
    return LocalDateTime{local.tm_year + 1900,
                         unsigned(local.tm_mon + 1),
                         unsigned(local.tm_mday),
                         local.tm_hour,
                         local.tm_min,
                         local.tm_sec};
  };
  // The one conversion every calendar of the application uses, so the status
  // names the instant the scheduler will run at, clock changes included.
  clock.to_millis = [](const LocalDateTime& at) -> std::optional<std::int64_t> {
    using namespace std::chrono;
    // The time of day becomes one duration since midnight: 13:00:00 is 46800 seconds. A time that
    // cannot be converted passes on as none, which leaves nextRunAt empty rather than failing the
    // status.
    const schedule::LocalDateTime local{year_month_day{year(at.year), month(at.month), day(at.day)},
                                        hours(at.hour) + minutes(at.minute) + seconds(at.second)};
    return schedule::local_time_to_millis(local);
  };
  return clock;
}

// The remote error here is a record, while this Result carries plain text, so just its text is
// kept.
Result<plovern_core::visits::MemberVisits> fetch_own_visits(const cloud::OrgSession& session,
                                                            std::stop_token stop) {
  auto read = remote::visits::fetch_member_visits(session, std::nullopt, stop);
  if (!read) return std::unexpected(std::move(read.error().text));
  return std::move(*read);
}

StatusReads built_status_reads() {
  StatusReads reads;
  reads.org_settings = [](const cloud::OrgSession& session, std::stop_token stop) -> Result<OrgSettingsSeen> {
    auto read = remote::fetch_org_settings(session, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    // The start of automatic runs is cast to a signed number only when there is one, so that
    // "never switched on" stays none and does not turn into 0. status_from relies on this, as it
    // derives autoRun from whether the value is present.
    return OrgSettingsSeen{.autoRunSince = read->auto_run_since ? std::optional<std::int64_t>(
                                                                      std::int64_t(*read->auto_run_since))
                                                                : std::nullopt,
                           .collectComments = read->collect_comments,
                           .runBudgetCents = read->run_budget_cents,
                           .postsPerLead = read->posts_per_lead,
                           .defaultOwnerId = read->default_owner_id,
                           .apifyToken = read->secrets.apify_token,
                           .publoraKey = read->secrets.publora_key,
                           .githubToken = read->secrets.github_token};
  };
  // Asks for one page and does not go on to further ones, so the limit has to cover what the
  // caller wants to show. The order of the page is kept, and status_from depends on it when it
  // looks for a running run at the front.
  reads.runs = [](const cloud::OrgSession& session, std::uint32_t limit,
                  std::stop_token stop) -> Result<std::vector<Json>> {
    auto page = remote::collection::fetch_runs_page(session, std::nullopt, limit, stop);
    if (!page) return std::unexpected(std::move(page.error()));
    std::vector<Json> out;
    for (const auto& run : page->runs) out.push_back(models::runs::write_run(run));
    return out;
  };
  reads.member_settings = [](const cloud::OrgSession& session,
                             std::stop_token stop) -> Result<MemberSettingsSeen> {
    auto read = remote::fetch_member_settings(session, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    return MemberSettingsSeen{.publoraPlatform = read->publora_platform,
                              .scheduling = read->scheduling,
                              .autoReact = read->auto_react,
                              .autoRepost = read->auto_repost,
                              .dailyLimit = read->daily_limit,
                              .pace = write_pace(read->pace),
                              .advanced = read->advanced,
                              .model = read->model,
                              .effort = read->effort};
  };
  // The word is turned into the typed status through its JSON form, so the accepted words are
  // those of the codec. A word it refuses ends the read with an error before anything is fetched.
  reads.proposals_count = [](const cloud::OrgSession& session, std::string_view word,
                             std::stop_token stop) -> Result<std::int64_t> {
    auto status = plovern_core::json::from_value<plovern_core::proposals::Status>(Json(std::string(word)));
    if (!status) return std::unexpected(std::move(status.error()));
    return remote::fetch_proposals_count(session, *status, stop);
  };
  reads.schedules_count = [](const cloud::OrgSession& session, std::string_view words,
                             std::stop_token stop) -> Result<std::int64_t> {
    std::vector<plovern_core::schedules::Status> statuses;
    // Splits at the commas. For "scheduled,sending", 17 characters long, the first comma is at 9
    // and gives "scheduled"; the next search from 10 finds none, so min turns npos into 17 and
    // gives "sending"; at then becomes 18 and the loop ends. One refused word fails the whole
    // read, so a partial count is never returned.
    for (std::size_t at = 0; at <= words.size();) {
      const auto comma = std::min(words.find(',', at), words.size());
      auto status = plovern_core::json::from_value<plovern_core::schedules::Status>(
          Json(std::string(words.substr(at, comma - at))));
      if (!status) return std::unexpected(std::move(status.error()));
      statuses.push_back(*status);
      at = comma + 1;
    }
    return remote::fetch_schedules_count(session, statuses, stop);
  };
  // Counts with a default query and takes the total of the answer. Unlike the reads above, this
  // one and to_review are given the AppState instead of the session.
  reads.leads_count = [](AppState& state, std::stop_token stop) -> Result<std::uint64_t> {
    auto counts = count_leads(state, search::Query{}, stop);
    if (!counts) return std::unexpected(std::move(counts.error()));
    return counts->all;
  };
  reads.to_review = [](AppState& state, std::stop_token stop) -> Result<Json> {
    auto counts = to_review(state, stop);
    if (!counts) return std::unexpected(std::move(counts.error()));
    return plovern_core::json::to_json(*counts);
  };
  reads.member_visits = [](const cloud::OrgSession& session, std::stop_token stop) {
    return fetch_own_visits(session, stop);
  };
  reads.clock = system_local_clock();
  return reads;
}

Result<Status> status_from(AppState& state, std::uint32_t n, const StatusReads& reads, std::stop_token stop) {
  // The slot is fixed before the reads begin, so it is the next one as of the start of the call,
  // however long the reads take.
  const LocalDateTime slot = next_run_slot(reads.clock.now());
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const cloud::OrgSession& s = *session;

  // The visits failing is no failure of the overview: it comes back as none.
  using Visits = std::optional<plovern_core::visits::MemberVisits>;
  // These closures capture by reference, so none may run on after this function returns. At least
  // one run is requested even when n is 0, because the running run is looked for in the same list:
  // with n 0, one run is read, checked, and then cut from recent.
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
        // An empty value inside a successful result keeps all_succeed from treating this as a
        // failed task and dropping the other answers.
        if (!visits) return Visits{};
        return Visits(std::move(*visits));
      });
  if (!joined) return std::unexpected(std::move(joined.error()));
  // Names are bound by position, so they must follow the order of the closures above. The four
  // counts from writing to failed share one type, so swapping two of them would still compile and
  // show wrong numbers.
  auto& [org, runs, member, writing, failed_writing, queued, failed, leads, to_review, visits] = *joined;

  // Stays true when no database is open. With one open, a failed read fails the whole status
  // instead of falling back to this value.
  bool launch_at_login = true;
  if (state.database) {
    auto read = db::read_launch_at_login(*state.database);
    if (!read) return std::unexpected("the database failed: " + read.error().text());
    launch_at_login = *read;
  }

  Status out;
  // Only the newest run is checked. This has to come before the list is cut and moved away, and it
  // copies the run, so a running one also stays in recent when n is at least 1.
  if (!runs.empty() && runs.front().is_object() && runs.front().value("status", Json()) == "running")
    out.running = runs.front();
  if (runs.size() > n) runs.resize(n);
  out.recent = std::move(runs);
  out.autoRun = org.autoRunSince.has_value();
  // Left empty while automatic runs are off, though the slot was worked out anyway.
  if (out.autoRun) out.nextRunAt = reads.clock.to_millis(slot);
  // These texts are not derived from first_slot_hour and second_slot_hour, so they have to be
  // changed together with them.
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
  // Without an updater the field is still filled, with the unknown state, since the JSON
  // description marks update as required.
  out.update = state.updates ? updates::update_to_json(state.updates->update_status())
                             : plovern_core::json::to_json(updates::Update(updates::states::Unknown{}));
  out.visits = std::move(visits);
  return out;
}

Result<Status> status(AppState& state, std::stop_token stop) {
  // Built on the first call and shared by later ones, also across threads, as C++ guards the setup
  // of a local static. The closures capture nothing, so one set fits whatever AppState is passed
  // in.
  static const StatusReads reads = built_status_reads();
  return status_from(state, 20, reads, stop);
}

}  // namespace plovern_lib::state

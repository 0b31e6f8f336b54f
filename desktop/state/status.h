#pragma once

// The status overview: where the monitor stands and how the org and the
// member have set the application up, in one record from reads that all run
// at once, so the overview costs the time of its slowest read.
//
// The reads belong to the areas that own them; `StatusReads` gathers them so
// tests can put their own in (see built_status_reads).

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"
#include "settings/model.h"
#include "visits/member.h"

namespace plovern_lib {
class AppState;

namespace state {

using plovern_core::json::Json;

// A wall-clock date and time of the computer's zone.
struct LocalDateTime {
  int year = 1970;
  unsigned month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

struct LocalClock {
  std::function<LocalDateTime()> now;
  // Unix milliseconds of a local time; none when it cannot be converted.
  std::function<std::optional<std::int64_t>(const LocalDateTime&)> to_millis;
};
// The computer's own clock and zone.
LocalClock system_local_clock();

// The first of today's 08:00 and 13:00 later than now's whole second, else
// 08:00 tomorrow.
LocalDateTime next_run_slot(const LocalDateTime& now);

// What the status reads of the org's settings.
struct OrgSettingsSeen {
  std::optional<std::int64_t> autoRunSince;
  bool collectComments = false;
  std::uint32_t runBudgetCents = 0;
  std::uint32_t postsPerLead = 0;
  std::optional<std::string> defaultOwnerId;
  // The hints of `secrets`: the stored secret with its middle hidden.
  std::optional<std::string> apifyToken, publoraKey, githubToken;
};
// What the status reads of the member's settings.
struct MemberSettingsSeen {
  std::optional<std::string> publoraPlatform;
  bool scheduling = false, autoReact = false, autoRepost = false;
  std::optional<std::uint32_t> dailyLimit;
  Json pace = Json::object();  // limits::PaceNow as written
  bool advanced = false;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::high;
};

// The ten reads, each with the session copied once. Runs are the Run
// objects as written, newest first; to_review is state::ToReview as written.
struct StatusReads {
  std::function<Result<OrgSettingsSeen>(const cloud::OrgSession&, std::stop_token)> org_settings;
  std::function<Result<std::vector<Json>>(const cloud::OrgSession&, std::uint32_t limit, std::stop_token)>
      runs;
  std::function<Result<MemberSettingsSeen>(const cloud::OrgSession&, std::stop_token)> member_settings;
  // The status word ("writing", "failed").
  std::function<Result<std::int64_t>(const cloud::OrgSession&, std::string_view, std::stop_token)>
      proposals_count;
  // The status words joined with "," ("scheduled,sending").
  std::function<Result<std::int64_t>(const cloud::OrgSession&, std::string_view, std::stop_token)>
      schedules_count;
  std::function<Result<std::uint64_t>(AppState&, std::stop_token)> leads_count;
  std::function<Result<Json>(AppState&, std::stop_token)> to_review;
  std::function<Result<plovern_core::visits::MemberVisits>(const cloud::OrgSession&, std::stop_token)>
      member_visits;
  LocalClock clock;
};

// The reads of this build, each its owning area's, and the computer's clock.
StatusReads built_status_reads();

// The signed-in member's own visits (GET /me/visits), as the status shows them.
Result<plovern_core::visits::MemberVisits> fetch_own_visits(const cloud::OrgSession& session,
                                                            std::stop_token stop = {});

struct Status {
  std::optional<Json> running;
  std::vector<Json> recent;
  std::optional<std::int64_t> nextRunAt;
  std::vector<std::string> schedule;
  bool autoRun = false;
  std::optional<std::string> apifyTokenHint;
  bool launchAtLogin = true;
  bool collectComments = false;
  std::uint32_t runBudgetCents = 0;
  std::uint32_t postsPerLead = 0;
  std::optional<std::string> defaultOwnerId;
  std::optional<std::string> publoraKeyHint;
  std::optional<std::string> githubTokenHint;
  std::optional<std::string> publoraPlatform;
  std::optional<bool> mockPublora;
  bool scheduling = false;
  bool autoReact = false;
  bool autoRepost = false;
  std::optional<std::uint32_t> dailyLimit;
  Json pace = Json::object();
  bool advanced = false;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::high;
  std::int64_t writing = 0;
  std::int64_t failedWriting = 0;
  std::int64_t queued = 0;
  std::int64_t failed = 0;
  std::uint64_t leads = 0;
  Json toReview = Json::object();
  std::string version;
  Json update = Json::object();
  std::optional<plovern_core::visits::MemberVisits> visits;
};

// The overview with the n latest runs.
Result<Status> status_from(AppState& state, std::uint32_t n, const StatusReads& reads,
                           std::stop_token stop = {});
// The window's `status`: the 20 latest runs, with this build's reads.
Result<Status> status(AppState& state, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::Status> = [] {
  using T = plovern_lib::state::Status;
  return record<T>(
      "plovern_lib::state::Status", json::open, "Where the monitor stands and how it is set up.",
      field("running", &T::running, json::optional, "The run in progress, if any."),
      field("recent", &T::recent, json::required, "The latest runs, newest first."),
      field("nextRunAt", &T::nextRunAt, json::optional), field("schedule", &T::schedule, json::required),
      field("autoRun", &T::autoRun, json::required),
      field("apifyTokenHint", &T::apifyTokenHint, json::optional),
      field("launchAtLogin", &T::launchAtLogin, json::required),
      field("collectComments", &T::collectComments, json::required),
      field("runBudgetCents", &T::runBudgetCents, json::required),
      field("postsPerLead", &T::postsPerLead, json::required),
      field("defaultOwnerId", &T::defaultOwnerId, json::optional),
      field("publoraKeyHint", &T::publoraKeyHint, json::optional),
      field("githubTokenHint", &T::githubTokenHint, json::optional),
      field("publoraPlatform", &T::publoraPlatform, json::optional),
      field("mockPublora", &T::mockPublora, json::optional),
      field("scheduling", &T::scheduling, json::required), field("autoReact", &T::autoReact, json::required),
      field("autoRepost", &T::autoRepost, json::required),
      field("dailyLimit", &T::dailyLimit, json::optional),
      field("pace", &T::pace, json::required,
            "The user's pace, learned from LinkedIn's limits (api/src/publisher): until when their\n"
            "account is paused after one (null when it is not), the gaps between two parts in minutes\n"
            "(10 to 20 until a limit stretches them), the most it sends in 24 hours (null before\n"
            "any limit), and the limits not yet forgiven."),
      field("advanced", &T::advanced, json::required), field("model", &T::model, json::required),
      field("effort", &T::effort, json::required), field("writing", &T::writing, json::required),
      field("failedWriting", &T::failedWriting, json::required), field("queued", &T::queued, json::required),
      field("failed", &T::failed, json::required), field("leads", &T::leads, json::required),
      field("toReview", &T::toReview, json::required,
            "How many activities wait for the user's review, in all and at each level of importance."),
      field("version", &T::version, json::required),
      field("update", &T::update, json::required,
            "Whether a newer release is out to install, as last checked (src/updates)."),
      field("visits", &T::visits, json::optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Status);
}  // namespace plovern_core::json

/*
 * Carries out one monitor run from start to end. A pass takes the run lock, loads the leads,
 * candidates, tags and settings, orders the candidates, opens a run on the server and writes its
 * marker; then a lease thread holds the run while pool tasks check leads within the budget, and at
 * the end the server is asked to close it. One stop source, `drop`, joins the ways a run is cut
 * short: a lost lease, a check that asks for it, or the application stopping. Money is counted
 * only on the thread that runs the pass, from answers the tasks queue.
 */
#include "desktop/monitor/pass.h"

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "desktop/apify/apify.h"
#include "desktop/log/log.h"
#include "desktop/monitor/check.h"
#include "desktop/monitor/order.h"
#include "desktop/platform/files.h"
#include "desktop/remote/collection.h"
#include "desktop/remote/leads.h"
#include "desktop/remote/settings.h"
#include "desktop/remote/tags.h"
#include "desktop/tasks/joins.h"
#include "desktop/tasks/pause.h"
#include "desktop/tasks/pool.h"
#include "desktop/tasks/ticker.h"
#include "json/record.h"

namespace plovern_lib::monitor {

namespace collection = remote::collection;
namespace json = plovern_core::json;
using cloud::Topic;
using models::runs::Run;
using Steady = std::chrono::steady_clock;

namespace {

constexpr std::size_t checks_at_once = 8;
// Absorbs rounding in sums of doubles: 0.1 + 0.2 comes out slightly above 0.3 and would otherwise
// miss a budget of 0.3.
constexpr double budget_tolerance = 0.000000001;

RunError failed(std::string text) {
  return RunError{RunError::Failed{std::move(text)}};
}

std::int64_t system_ms(const RunTiming& timing) {
  return timing.system_ms ? timing.system_ms() : logs::system_now_ms();
}

// The run's hold: at once, then at every period from the start, skipping the
// ticks a slow answer missed. A 409 means the server let go of the run:
// `lost` is raised and the loop ends.
void keep_lease(const cloud::OrgSession& session, const std::string& run_id, std::chrono::milliseconds every,
                std::stop_source lost, std::stop_token stop) {
  tasks::Ticker ticker(every);
  while (ticker.wait(stop)) {
    // A hold that fails for another reason is not retried before the next tick.
    auto held = collection::lease_run(session, run_id, stop);
    if (held && std::holds_alternative<cloud::Conflict>(*held)) {
      lost.request_stop();
      return;
    }
  }
}

// The check tasks of one run: at most eight under way, each answering its
// cost (none when it faulted or could not start) to the checks loop.
class CheckSet {
 public:
  explicit CheckSet(std::stop_token drop) : drop_(std::move(drop)) {}
  // The tasks hold `this`, so the set must outlive them: it waits here until none is running, even
  // when check_leads leaves by an exception.
  ~CheckSet() { wait_until_below(1); }

  void start(CheckInputs in, std::stop_source stop_all) {
    {
      std::lock_guard lock(mutex_);
      // Counted before the task is submitted, so a waiter cannot see zero while a check is about
      // to begin; each path below ends in one finish().
      ++running_;
    }
    auto task = [this, in = std::move(in), stop_all](std::stop_token pool_stop) mutable {
      // The pool stopping drops the whole run's checks.
      std::stop_callback quit(pool_stop, [&stop_all] { stop_all.request_stop(); });
      // Stays empty when the check throws, and finish() still runs, so the count goes down and
      // waiters wake.
      std::optional<CheckCost> cost;
      try {
        cost = check_lead_activity(in, stop_all.get_token());
      } catch (...) {
        tasks::log_fault();
      }
      finish(cost);
    };
    // A refused task will not run, so its place is given back here with an empty answer.
    if (!tasks::submit(std::move(task))) finish(std::nullopt);
  }

  std::size_t running() {
    std::lock_guard lock(mutex_);
    return running_;
  }

  // Waits until fewer than `n` checks are under way and hands over the
  // answers that came in, in the order they came.
  std::vector<std::optional<CheckCost>> wait_until_below(std::size_t n) {
    std::unique_lock lock(mutex_);
    // Takes no stop token: after a drop it still waits for the checks to wind up. The list may be
    // empty if the count was already low enough.
    changed_.wait(lock, [&] { return running_ < n; });
    std::vector<std::optional<CheckCost>> out(std::make_move_iterator(answers_.begin()),
                                              std::make_move_iterator(answers_.end()));
    answers_.clear();
    return out;
  }

  // Waits for the next answer, or for the run's drop.
  std::vector<std::optional<CheckCost>> wait_for_one() {
    std::unique_lock lock(mutex_);
    // Wakes on `drop_` as well, so the result can be empty; the test for zero running keeps it
    // from waiting for an answer that cannot come.
    changed_.wait(lock, drop_, [&] { return !answers_.empty() || running_ == 0; });
    std::vector<std::optional<CheckCost>> out(std::make_move_iterator(answers_.begin()),
                                              std::make_move_iterator(answers_.end()));
    answers_.clear();
    return out;
  }

 private:
  void finish(std::optional<CheckCost> cost) {
    std::lock_guard lock(mutex_);
    answers_.push_back(cost);
    --running_;
    // Notified with the mutex held, so the destructor cannot get past its wait and destroy
    // `changed_` during this call.
    changed_.notify_all();
  }

  std::stop_token drop_;
  // Guards running_ and answers_.
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::size_t running_ = 0;
  std::deque<std::optional<CheckCost>> answers_;
};

struct Loaded {
  RunInputs inputs;
  std::vector<Candidate> candidates;
  std::vector<std::string> ranked;
};

std::expected<Loaded, RunError> load_everything(const cloud::OrgSession& session, std::stop_token stop) {
  auto all = tasks::all_succeed<RunError>(
      stop, [&](std::stop_token s) { return load_run_inputs(session, s); },
      [&](std::stop_token s) -> std::expected<std::vector<Candidate>, RunError> {
        auto got = remote::leads::fetch_run_candidates(session, s);
        if (!got) return std::unexpected(failed(std::move(got.error())));
        return std::move(*got);
      },
      [&](std::stop_token s) -> std::expected<std::vector<std::string>, RunError> {
        auto got = remote::tags::fetch_tag_list(session, s);
        if (!got) return std::unexpected(failed(std::move(got.error())));
        return std::move(*got);
      });
  if (!all) return std::unexpected(std::move(all.error()));
  auto& [inputs, candidates, ranked] = *all;
  return Loaded{std::move(inputs), std::move(candidates), std::move(ranked)};
}

// Takes the candidates in order while their estimates fit what is left of
// the budget; dropped when `drop` fires.
void check_leads(MonitorHandle& monitor, const cloud::OrgSession& session, const Run& run,
                 const Loaded& loaded, std::int64_t now, std::stop_source drop) {
  const RunTiming& timing = monitor.timing;
  const apify::ApifyClient client(timing.apify_base.empty() ? apify::apify_base_url() : timing.apify_base,
                                  loaded.inputs.token, timing.apify_timeout);
  RunMoney money{loaded.inputs.budget, 0, 0};
  auto last_notice = Steady::now();
  // Keys and pointers refer into loaded.inputs.leads, which stays unchanged as long as this map
  // lives.
  std::unordered_map<std::string_view, const models::leads::Lead*> leads;
  for (const auto& lead : loaded.inputs.leads) leads.emplace(lead.id, &lead);

  // Declared after `client` and `leads`, so it is destroyed first: running checks hold a pointer
  // to `client`.
  CheckSet checks(drop.get_token());
  // Moves a finished check from reserved to spent. With a budget of 1.00, 0.40 spent and 0.30
  // reserved, an estimate of 0.35 makes 1.05 and must wait; when the reserved check books 0.10,
  // 0.50 + 0.35 = 0.85 fits.
  auto book = [&](std::vector<std::optional<CheckCost>> answers) {
    bool any = false;
    for (const auto& cost : answers) {
      // An empty answer carries no amounts, so its estimate stays reserved for the rest of the
      // run.
      if (!cost) continue;
      money.reserved -= cost->planned;
      money.spent += cost->booked;
      any = true;
    }
    if (any && Steady::now() - last_notice >= timing.notice_every) {
      notify(monitor);
      last_notice = Steady::now();
    }
  };

  for (const auto& candidate : loaded.candidates) {
    if (drop.stop_requested()) break;
    auto found = leads.find(candidate.lead_id);
    // The two lists come from separate requests, so a candidate may have no lead here; it is
    // skipped.
    if (found == leads.end()) continue;
    auto plans = make_source_plans({candidate.checked_at, candidate.posted_at, candidate.looked_up},
                                   loaded.inputs.sources, loaded.inputs.posts_per_lead, now);
    double estimate = 0;
    for (const auto& plan : plans) estimate += plan.estimate;
    // Leaves at most seven under way, so the one started below makes eight.
    book(checks.wait_until_below(checks_at_once));
    bool fits = false;
    while (!drop.stop_requested()) {
      fits = fits_budget(money, estimate);
      if (fits || checks.running() == 0) break;
      book(checks.wait_for_one());
    }
    // The first candidate that does not fit ends the loop: a cheaper one further down is not tried
    // in its place.
    if (!fits || drop.stop_requested()) break;
    money.reserved += estimate;
    CheckInputs in;
    in.lead = *found->second;
    in.plans = std::move(plans);
    in.tier = tier_of(candidate, now);
    in.now = now;
    in.run_id = run.id;
    in.session = session;
    in.apify = &client;
    // Copies of a stop source share one state, so a check calling this stops the whole run.
    in.stop_run = [drop] { drop.request_stop(); };
    checks.start(std::move(in), drop);
  }
  // A drop cancels the checks under way; either way none outlives the run.
  book(checks.wait_until_below(1));
}

// Asks the server to close the run, retrying after a failure; a 409 reads
// the run instead. None when neither gave a run.
std::optional<Run> close_run(const MonitorHandle& monitor, const cloud::OrgSession& session,
                             const std::string& run_id, std::stop_token stop) {
  // With the default waits the attempts come at once, 2 seconds after the first failure and 10
  // seconds after the second.
  for (auto pause : monitor.timing.finish_waits) {
    if (!tasks::pause_for(pause, stop)) return std::nullopt;
    auto closed = collection::finish_run(session, run_id, stop);
    // Only a failed request goes on to the next wait; a conflict is settled by the single read
    // below.
    if (!closed) continue;
    if (auto* ended = std::get_if<Run>(&*closed)) return std::move(*ended);
    auto read = collection::fetch_run(session, run_id, stop);
    if (read && *read) return std::move(**read);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string describe_run_error(const RunError& error) {
  struct Sentence {
    std::string operator()(const RunError::NoToken&) const {
      return "add your Apify API token in Settings first";
    }
    std::string operator()(const RunError::NoLeads&) const { return "add a lead to monitor first"; }
    std::string operator()(const RunError::Busy&) const { return "a run is already in progress"; }
    std::string operator()(const RunError::Conflict& c) const { return c.text; }
    std::string operator()(const RunError::Failed& f) const { return f.text; }
  };
  return std::visit(Sentence{}, error.value);
}

bool fits_budget(const RunMoney& money, double estimate) {
  return money.spent + money.reserved + estimate <= money.budget + budget_tolerance;
}

std::expected<RunInputs, RunError> load_run_inputs(const cloud::OrgSession& session, std::stop_token stop) {
  auto all = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token s) { return remote::fetch_apify_token(session, s); },
      [&](std::stop_token s) { return remote::leads::fetch_all_leads(session, s); },
      [&](std::stop_token s) { return remote::fetch_org_settings(session, s); });
  if (!all) return std::unexpected(failed(std::move(all.error())));
  auto& [token, leads, settings] = *all;
  if (!token) return std::unexpected(RunError{RunError::NoToken{}});
  if (leads.empty()) return std::unexpected(RunError{RunError::NoLeads{}});
  RunInputs inputs;
  inputs.token = std::move(*token);
  inputs.leads = std::move(leads);
  inputs.sources = {Source::posts};
  if (settings.collect_comments) inputs.sources.push_back(Source::comments);
  inputs.posts_per_lead = settings.posts_per_lead;
  // Settings hold cents, the run counts in whole units: 250 becomes 2.5.
  inputs.budget = double(settings.run_budget_cents) / 100.0;
  return inputs;
}

void notify(MonitorHandle& monitor) {
  if (monitor.notify_changed) monitor.notify_changed({Topic::runs, Topic::activities});
  if (monitor.writer) monitor.writer->wake.wake();
}

std::expected<Run, RunError> run_monitor_pass(MonitorHandle& monitor, std::optional<std::string> slot,
                                              std::stop_token stop) {
  std::unique_lock held(monitor.run_lock, std::try_to_lock);
  if (!held) return std::unexpected(RunError{RunError::Busy{}});
  auto session = cloud::require_org_session(monitor.cloud);
  if (!session) return std::unexpected(failed(std::move(session.error())));
  // Loaded before the run is opened, so a failed load leaves no run on the server and no marker.
  auto loaded = load_everything(*session, stop);
  if (!loaded) return std::unexpected(std::move(loaded.error()));

  const RunTiming& timing = monitor.timing;
  // One instant serves the order, the tiers, the source plans and the duration logged at the end.
  const std::int64_t now = system_ms(timing);
  order_run_candidates(loaded->candidates, loaded->ranked, now,
                       timing.local_day ? LocalDay(timing.local_day) : computer_local_day());
  priority::Tiers tiers;
  for (const auto& candidate : loaded->candidates) {
    switch (tier_of(candidate, now)) {
      case Tier::fresh:
        ++tiers.fresh;
        break;
      case Tier::active:
        ++tiers.active;
        break;
      case Tier::quiet:
        ++tiers.quiet;
        break;
      case Tier::dormant:
        ++tiers.dormant;
        break;
    }
  }

  auto started = collection::start_run(*session, slot, tiers, stop);
  if (!started) return std::unexpected(failed(std::move(started.error())));
  if (auto* refused = std::get_if<cloud::Conflict>(&*started))
    return std::unexpected(RunError{RunError::Conflict{std::move(refused->text)}});
  const Run run = std::get<Run>(std::move(*started));

  (void)platform::replace_file(monitor.run_marker, run.id);
  logs::info(
      "run-started", "A run started",
      Json{{"run", run.id}, {"slot", json::to_json(run.slot)}, {"planned", json::to_json(run.planned)}});
  notify(monitor);

  {
    // The checks end when the lease is lost, when a check's scrape is
    // refused, or when the application stops.
    std::stop_source drop;
    std::stop_callback quit(stop, [&drop] { drop.request_stop(); });
    // Declared last, so leaving the block first stops and joins this thread: no hold is sent once
    // closing begins.
    std::jthread lease([&, drop](std::stop_token lease_stop) {
      try {
        keep_lease(*session, run.id, timing.lease_every, drop, lease_stop);
      } catch (...) {
        tasks::log_fault();
      }
    });
    check_leads(monitor, *session, run, *loaded, now, drop);
  }
  // Quitting leaves the run file: the next start closes the run.
  if (stop.stop_requested()) return run;

  // When closing yields no run, the run as started stands in, so the caller still gets one.
  Run ended = close_run(monitor, *session, run.id, stop).value_or(run);
  std::error_code ignored;
  std::filesystem::remove(monitor.run_marker, ignored);
  const std::string status = json::to_json(ended.status).get<std::string>();
  logs::log_event(ended.status == models::runs::Status::failed ? logs::Level::warn : logs::Level::info,
                  "run-ended", fmt::format("A run ended {}", status),
                  Json{{"run", run.id}, {"status", status}, {"ms", system_ms(timing) - now}});
  notify(monitor);
  return ended;
}

std::expected<void, RunError> start_run_by_hand(const std::shared_ptr<MonitorHandle>& monitor,
                                                std::stop_token stop) {
  // Only asks whether a run is under way; the pass takes the lock itself.
  if (!monitor->run_lock.try_lock()) return std::unexpected(RunError{RunError::Busy{}});
  // Freed before the task is queued, since the pass takes it on a pool thread. Another run can get
  // in between; the pass then answers Busy.
  monitor->run_lock.unlock();
  auto session = cloud::require_org_session(monitor->cloud);
  if (!session) return std::unexpected(failed(std::move(session.error())));
  // Loaded only to tell the caller at once about a missing token or lead; the pass loads its own
  // inputs again.
  auto inputs = load_run_inputs(*session, stop);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  // The task's copy of the pointer keeps the monitor alive, and the pool's stop token, not the
  // caller's, governs the pass.
  tasks::submit([monitor](std::stop_token task_stop) {
    auto ran = run_monitor_pass(*monitor, std::nullopt, task_stop);
    // Nobody waits for a manual run: its refusal is only in the log.
    if (!ran) logs::warn("run-failed", describe_run_error(ran.error()), Json{{"slot", nullptr}});
  });
  return {};
}

}  // namespace plovern_lib::monitor

#pragma once

// The differ worker: one long-lived task per process that leases one pull
// request's diff at a time from the server, prepares it while keeping the
// lease alive, removes its working folder, reports the outcome, clears the
// progress and announces "diffs". Between passes it waits out a pause or a
// wake, whichever comes first.
//
//   auto differ = std::make_shared<Differ>(Differ{diffs, cloud, announce, sink, handle, {}});
//   app.threads.push_back(start_differ(differ));   // stopped and joined at shutdown
//   handle->wake.wake();                           // lease at once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "desktop/cloud/client.h"
#include "desktop/differ/build.h"
#include "desktop/differ/handle.h"
#include "desktop/differ/progress.h"
#include "diffs/diff.h"
#include "json/describe.h"

namespace plovern_lib::differ::run {

inline constexpr std::chrono::milliseconds differ_pause{300'000};
inline constexpr std::chrono::milliseconds keep_every{30'000};

// One line of the worker's own, its line break included.
using LineSink = std::function<void(std::string_view line)>;

struct DifferSettings {
  std::chrono::milliseconds pause = differ_pause;
  std::chrono::milliseconds keep_every = run::keep_every;
  build::BuildSetup build;
  LineSink say;  // none: standard error
};

struct Differ {
  std::filesystem::path folder;  // "diffs" in the account's data folder
  std::shared_ptr<cloud::CloudClient> cloud;
  std::function<void()> changed;  // announces "diffs"
  progress::ProgressSink progress;
  std::shared_ptr<DifferHandle> handle;  // its wake signal
  DifferSettings settings;
};

// The lease call's answer.
struct Leased {
  std::string lease;
  std::int64_t until = 0;
  plovern_core::diffs::Diff diff;
  bool operator==(const Leased&) const = default;
};

// The keep call's answer, read and not used.
struct Until {
  std::int64_t until = 0;
  bool operator==(const Until&) const = default;
};

// One pass: the flags and session checked, one lease, its preparation raced
// against the keep-alive, then the clean-up, the report and the announcement.
void lease_diff(const Differ& differ, std::stop_token stop);

// Passes until `stop`, each followed by the pause or a wake.
void run_differ_loop(const Differ& differ, std::stop_token stop);

// The worker on its own thread, holding the record.
std::jthread start_differ(std::shared_ptr<const Differ> differ);

}  // namespace plovern_lib::differ::run

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::differ::run::Leased> = [] {
  using T = plovern_lib::differ::run::Leased;
  return record<T>("plovern_lib::differ::run::Leased", open, "", field("lease", &T::lease, required),
                   field("until", &T::until, required), field("diff", &T::diff, required));
}();
template <>
inline constexpr auto description<plovern_lib::differ::run::Until> = [] {
  using T = plovern_lib::differ::run::Until;
  return record<T>("plovern_lib::differ::run::Until", open, "", field("until", &T::until, required));
}();
}  // namespace plovern_core::json

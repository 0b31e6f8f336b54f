// Start-up time to a running set-up on the headless shell: the whole set-up
// step in a fresh temporary HOME (data folder, log, database, marker, login
// item, state, tray), which is what every start of the application pays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "desktop/app/setup.h"
#include "desktop/db/database.h"
#include "desktop/shell/headless_shell.h"
#include "plovern/build_settings.h"
#include "testing/test_folder.h"

namespace {

void FirstStartSetUp(benchmark::State& state) {
  const auto context = plovern_lib::make_app_context(plovern_lib::AssetSet::embedded());
  for (auto _ : state) {
    plovern_lib::testing::TestFolder home;
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    plovern_lib::shell::HeadlessShell shell;
    auto start = std::chrono::steady_clock::now();
    plovern_lib::App app{shell, context, {"plovern", "--hidden"}, {}, {}, {}, {}};
    auto done = plovern_lib::set_up_app(app);
    benchmark::DoNotOptimize(app.managed.try_get<plovern_lib::AppState>());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!done) {
      state.SkipWithError(done.error().c_str());
      break;
    }
  }
}
// A set-up takes the runtime folder (the single-instance guard, the MCP
// socket): a development build's from the run's PLOVERN_RUNTIME_DIR, a
// release build's always the user's own, where the user's Plovern may be
// running. So a release build measures only the database's part.
[[maybe_unused]] const bool first_start_registered = [] {
  if constexpr (plovern_lib::build::dev_build)
    benchmark::RegisterBenchmark("FirstStartSetUp", FirstStartSetUp)->UseManualTime()->Unit(benchmark::kMillisecond);
  return true;
}();

// The part of a first start that the database's creation and migrations take.
void CreateAndMigrateDatabase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    plovern_lib::testing::TestFolder folder;
    state.ResumeTiming();
    auto connection = plovern_lib::db::open_database_file(folder.path());
    if (!connection) {
      state.SkipWithError(connection.error().text().c_str());
      break;
    }
    auto migrated = plovern_lib::db::open_database(std::move(*connection));
    if (!migrated) {
      state.SkipWithError(migrated.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(migrated);
  }
}
BENCHMARK(CreateAndMigrateDatabase)->Unit(benchmark::kMillisecond);

}  // namespace

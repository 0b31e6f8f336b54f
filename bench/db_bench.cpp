// The 58 migrations on a fresh database file, as the first start runs them.

#include <benchmark/benchmark.h>

#include "desktop/db/database.h"
#include "desktop/db/migrations.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib;

void BM_OpenAndMigrateFreshDatabase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    testing::TestFolder folder;
    state.ResumeTiming();
    auto conn = db::open_database_file(folder.path());
    // A skipped run may neither pause nor resume its timer again.
    if (!conn) {
      state.SkipWithError(conn.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(conn);
    state.PauseTiming();
    conn = db::Connection{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAndMigrateFreshDatabase)->Unit(benchmark::kMillisecond);

// The same without waiting for the disk: what the scripts themselves cost.
void BM_MigrationsWithoutSync(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    testing::TestFolder folder;
    auto conn = db::Connection::open_read_write(folder.path() / "plovern.db");
    (void)conn->exec("PRAGMA journal_mode = wal; PRAGMA synchronous = OFF");
    state.ResumeTiming();
    auto r = db::migrate(*conn, db::migrations());
    if (!r) {
      state.SkipWithError(r.error().message.c_str());
      break;
    }
    state.PauseTiming();
    conn = db::Connection{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MigrationsWithoutSync)->Unit(benchmark::kMillisecond);

// The 58 steps one by one, as an older file takes them, with the options the
// application runs with (`state.range(0)`: normal syncing, else full): what a
// new file cost before it was made at once.
void BM_FiftyEightStepsOnAFreshFile(benchmark::State& state) {
  const char* options =
      state.range(0) ? "PRAGMA foreign_keys = 1; PRAGMA synchronous = NORMAL; PRAGMA journal_mode = wal"
                     : "PRAGMA foreign_keys = 1; PRAGMA journal_mode = wal";
  for (auto _ : state) {
    state.PauseTiming();
    testing::TestFolder folder;
    state.ResumeTiming();
    auto conn = db::Connection::open_read_write(folder.path() / "plovern.db");
    (void)conn->exec(options);
    auto r = db::migrate(*conn, db::migrations());
    if (!r) {
      state.SkipWithError(r.error().message.c_str());
      break;
    }
    state.PauseTiming();
    conn = db::Connection{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FiftyEightStepsOnAFreshFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

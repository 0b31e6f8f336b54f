#include "desktop/app/run_events.h"

#include <fstream>

#include <gtest/gtest.h>

#include "desktop/shell/headless_shell.h"
#include "desktop/test_folder.h"

namespace plovern_lib {
namespace {

TEST(RunEvents, RunMarkerIsTrimmedOrNothing) {
  testing::TestFolder folder;
  auto path = folder.path() / "run";
  EXPECT_FALSE(read_run_marker(path));
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  const Case cases[] = {{"run-1", "run-1"},   {"  run-2\n", "run-2"}, {"\r\n\t", std::nullopt},
                        {"", std::nullopt}, {"\xff\xfe", std::nullopt}, {"\u00a0r3\u2003", "r3"}};
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(read_run_marker(path), c.want) << c.text;
  }
}

TEST(RunEvents, ExitWithoutSetUpOrRunDoesNothing) {
  shell::HeadlessShell shell;
  AppContext context = make_app_context(AssetSet::embedded());
  App app{shell, context, {"plovern"}, {}, {}, {}};
  EXPECT_FALSE(on_exit_event(app));

  testing::TestFolder folder;
  auto monitor = std::make_shared<MonitorHandle>();
  monitor->run_marker = folder.path() / "run";
  monitor->cloud = std::make_shared<CloudClient>();
  std::ofstream(monitor->run_marker) << "r1";
  app.managed.manage(monitor);
  auto updates = std::make_shared<Updates>();
  app.managed.manage(updates);
  EXPECT_FALSE(on_exit_event(app));
  EXPECT_TRUE(std::filesystem::exists(monitor->run_marker));  // no run held the lock

  updates->restart_args = {"/old/plovern", "--hidden"};
  EXPECT_EQ(on_exit_event(app), (std::vector<std::string>{"/old/plovern", "--hidden"}));
}

}  // namespace
}  // namespace plovern_lib

// The move to the cloud waits for a chat's turn: a turn held by the stand-in
// `claude` keeps the copy back, reported as waiting on the chat, and the copy
// is made once the turn has ended.
#include "desktop/state/application.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>

#include "desktop/agent/chat_test_fixture.h"
#include "desktop/backup/progress.h"
#include "desktop/db/database.h"
#include "desktop/state/chat_send.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

class BackUpBesideAChat : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    serve("POST", "/v1/orgs/o1/chats/c1/messages",
          plovern_testing::Reply::json(200, stored_message("m1", "user")));
    database = std::make_shared<db::Database>();
    auto connection = db::open_database_file(folder.path());
    ASSERT_TRUE(connection) << connection.error().message;
    database->replace(std::move(*connection));
  }
  // The move's record over the data folder; its steps as they are reported.
  void keep_move_record() {
    auto made = backup::read_data_move_marker(folder.path(), database.get(), cloud->moving(), [this] {
      const Json step = plovern_core::json::to_json(record->status().status);
      std::lock_guard held(lock);
      if (steps.empty() || steps.back() != step) steps.push_back(step);
      changed.notify_all();
    });
    ASSERT_TRUE(made) << made.error();
    record = std::move(*made);
    state->background = Background{.record = record};
  }
  // Waits, with a generous deadline, until a step of this state is reported.
  std::optional<Json> reached(std::string_view name) {
    std::unique_lock held(lock);
    std::optional<Json> found;
    changed.wait_for(held, std::chrono::seconds(60), [&] {
      for (const auto& step : steps)
        if (step["state"] == name) found = step;
      return found.has_value();
    });
    return found;
  }

  DatabaseHandle database;
  std::shared_ptr<backup::BackupRecord> record;
  std::mutex lock;  // guards steps
  std::condition_variable changed;
  std::vector<Json> steps;
};

TEST_F(BackUpBesideAChat, TheCopyWaitsForTheTurnToEnd) {
  const auto go = folder.path() / "go";
  claude.script({plovern_testing::fake::wait_file(go), lines::answer("ok")});
  state::MessageToSend hello;
  hello.text = "Hello";
  ASSERT_TRUE(state::send_chat_message(*state, "c1", std::move(hello)));
  ASSERT_TRUE(is_chat_answering(*agent, "c1"));
  keep_move_record();

  ASSERT_TRUE(state::back_up(*state));
  auto waiting = reached("waiting");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->dump(), R"({"state":"waiting","on":["chat"]})");
  {
    std::lock_guard held(lock);
    for (const auto& step : steps) EXPECT_EQ(step["state"], "waiting") << "nothing is copied during the turn";
  }
  EXPECT_TRUE(is_chat_answering(*agent, "c1"));

  // The turn ends; then the copy is made.
  std::ofstream(go) << "";
  ASSERT_TRUE(reached("copying"));
  EXPECT_FALSE(is_chat_answering(*agent, "c1"));
  {
    std::lock_guard held(state->backup_tasks.lock);
    for (auto& task : state->backup_tasks.threads) task.join();
  }
  const auto marker = record->kept_move_marker();
  ASSERT_TRUE(marker.copy);
  EXPECT_TRUE(std::filesystem::exists(*marker.copy));
}

}  // namespace
}  // namespace plovern_lib::testing

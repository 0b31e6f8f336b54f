// The member's folder list edited from three sides at once: the move of the
// local table's rows (under every knowledge read), keeping a folder and
// forgetting one, against a cloud that keeps the settings and holds their
// read and save.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include "desktop/knowledge/store.h"
#include "desktop/remote/settings.h"
#include "desktop/state/app_state.h"
#include "desktop/state/knowledge.h"
#include "desktop/state/knowledge_fixture.h"
#include "testing/eventually.h"

namespace plovern_lib {
namespace {

using namespace std::chrono_literals;
using plovern_testing::Recorded;
using plovern_testing::Reply;
using testing::KnowledgeTest;
namespace fs = std::filesystem;

const std::vector<std::string> rows = {"/home/ann/r0", "/home/ann/r1", "/home/ann/r2"};
const std::string kept_before = "/home/ann/old";
const std::string settings_path = "/v1/orgs/o1/me/settings";

bool holds(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

enum class Edit { keep, forget };

struct RaceCase {
  const char* name;
  Edit edit;  // keeps a folder of its own, or forgets kept_before
  bool view_first;
  // From the first one's read reaching the cloud to the second's start.
  std::chrono::milliseconds offset;
  // The cloud's holds of the settings' read and save.
  std::chrono::milliseconds read, save;
};
void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.name;
}

class FoldersBesideTheMove : public KnowledgeTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(FoldersBesideTheMove, NoRowOrAddedFolderIsLostAndNoRemovalUndone) {
  const auto& c = GetParam();
  testing::TestFolder mine;
  const auto added = fs::canonical(mine.path()).string();
  serve_kept({}, {});
  keep_rows(rows);
  auto cloud_folders = keep_settings({kept_before}, c.read, c.save);

  Result<knowledge::View> view = std::unexpected(std::string("not run"));
  Result<bool> edited = std::unexpected(std::string("not run"));
  const std::function<void()> run_view = [&] { view = state::knowledge_view(*state); };
  const std::function<void()> run_edit = [&] {
    if (c.edit == Edit::keep) {
      auto kept = state::keep_knowledge_folder(*state, added);
      edited = kept ? Result<bool>(kept->path == added) : std::unexpected(kept.error());
    } else {
      edited = state::forget_knowledge_folder(*state, kept_before);
    }
  };
  std::thread first(c.view_first ? run_view : run_edit);
  EXPECT_TRUE(testing::eventually([&] { return server.count("GET", settings_path) >= 1; }));
  std::this_thread::sleep_for(c.offset);
  (c.view_first ? run_edit : run_view)();
  first.join();

  ASSERT_TRUE(view) << view.error();
  ASSERT_TRUE(edited) << edited.error();
  EXPECT_TRUE(*edited);
  const auto now = cloud_folders->now();
  const auto shown = Json(now).dump();
  for (const auto& row : rows) EXPECT_TRUE(holds(now, row)) << row << " is in neither place: " << shown;
  EXPECT_TRUE(rows_left().empty());
  if (c.edit == Edit::keep) {
    EXPECT_TRUE(holds(now, added)) << "the kept folder is gone: " << shown;
  }
  EXPECT_EQ(holds(now, kept_before), c.edit == Edit::keep) << shown;
  EXPECT_EQ(knowledge::copy_knowledge_folders(store()), now);
}

constexpr auto long_read = 400ms, long_save = 600ms, short_read = 80ms, short_save = 120ms;

INSTANTIATE_TEST_SUITE_P(
    Offsets, FoldersBesideTheMove,
    ::testing::Values(
        RaceCase{"KeepAsTheViewReads", Edit::keep, true, 0ms, long_read, long_save},
        RaceCase{"KeepAsTheViewSaves", Edit::keep, true, 500ms, long_read, long_save},
        RaceCase{"ViewAsTheKeepSaves", Edit::keep, false, 500ms, long_read, long_save},
        RaceCase{"ForgetAsTheViewReads", Edit::forget, true, 0ms, long_read, long_save},
        RaceCase{"ForgetAsTheViewSaves", Edit::forget, true, 500ms, long_read, long_save},
        RaceCase{"ViewAsTheForgetSaves", Edit::forget, false, 500ms, long_read, long_save},
        RaceCase{"ShortKeepAsTheViewReads", Edit::keep, true, 0ms, short_read, short_save},
        RaceCase{"ShortKeepAsTheViewSaves", Edit::keep, true, 100ms, short_read, short_save},
        RaceCase{"ShortViewAsTheKeepSaves", Edit::keep, false, 100ms, short_read, short_save},
        RaceCase{"ShortForgetAsTheViewReads", Edit::forget, true, 0ms, short_read, short_save},
        RaceCase{"ShortForgetAsTheViewSaves", Edit::forget, true, 100ms, short_read, short_save},
        RaceCase{"ShortViewAsTheForgetSaves", Edit::forget, false, 100ms, short_read, short_save}),
    [](const auto& info) { return std::string(info.param.name); });

// An edit of the folder list reads the settings as they are once it holds
// the list: it joins no identical read that set out before the last edit's
// save landed, which would answer the list from before that save.
class FolderEdits : public KnowledgeTest {};

TEST_F(FolderEdits, AnEditReadsTheFoldersAfreshNotFromAReadAlreadyOnItsWay) {
  testing::TestFolder mine;
  const auto added = fs::canonical(mine.path()).string();
  struct Cloud {
    std::mutex mutex;
    std::vector<std::string> folders{kept_before};
    std::atomic<bool> hold_next_read{false};
    std::latch read_released{1}, save_released{1};
  };
  auto cloud_side = std::make_shared<Cloud>();
  serve("GET", settings_path, [cloud_side](const Recorded&) {
    std::vector<std::string> now;
    {
      std::lock_guard lock(cloud_side->mutex);
      now = cloud_side->folders;
    }
    if (cloud_side->hold_next_read.exchange(false)) cloud_side->read_released.wait();
    return Reply::json(200, settings_json(now));
  });
  serve("PUT", settings_path, [cloud_side](const Recorded& r) {
    cloud_side->save_released.wait();
    const auto sent = Json::parse(r.body).value("folders", std::vector<std::string>{});
    std::lock_guard lock(cloud_side->mutex);
    cloud_side->folders = sent;
    return Reply::json(200, settings_json(sent));
  });
  Result<knowledge::Folder> kept = std::unexpected(std::string("not run"));
  std::thread keeper([&] { kept = state::keep_knowledge_folder(*state, added); });
  // Each hold is let go once below, whatever an expectation found, so
  // every thread ends.
  EXPECT_TRUE(testing::eventually([&] { return server.count("PUT", settings_path) == 1; }));
  // A read of the settings from elsewhere, on its way while the save is.
  cloud_side->hold_next_read = true;
  std::thread reader([&] { (void)remote::fetch_member_settings(session()); });
  EXPECT_TRUE(testing::eventually([&] { return server.count("GET", settings_path) == 2; }));
  cloud_side->save_released.count_down();
  keeper.join();
  EXPECT_TRUE(kept) << kept.error();

  Result<bool> forgot = std::unexpected(std::string("not run"));
  std::atomic<bool> forgotten{false};
  std::thread forgetter([&] {
    forgot = state::forget_knowledge_folder(*state, kept_before);
    forgotten = true;
  });
  // Short of the client's 20 s limit on a JSON request: a forget that joined
  // the held read would be sent again then, answered afresh, and pass.
  EXPECT_TRUE(testing::eventually([&] { return forgotten.load(); }, 15s))
      << "it waits for the read already on its way";
  cloud_side->read_released.count_down();
  forgetter.join();
  reader.join();
  ASSERT_TRUE(forgot) << forgot.error();
  EXPECT_TRUE(*forgot);
  std::lock_guard lock(cloud_side->mutex);
  EXPECT_EQ(cloud_side->folders, std::vector<std::string>{added});
}

// A keep stopped while the cloud holds its save, which the cloud still
// applies when let go: the keep answers at once, and the forget sent
// meanwhile waits for that save's end before it reads, so the late save
// never puts the forgotten folder back.
TEST_F(FolderEdits, AStoppedKeepsSaveEndsBeforeTheNextEditReads) {
  testing::TestFolder mine;
  const auto added = fs::canonical(mine.path()).string();
  struct Cloud {
    std::mutex mutex;
    std::vector<std::string> folders{kept_before};
    std::atomic<bool> hold_next_save{true};
    std::latch save_released{1};
  };
  auto cloud_side = std::make_shared<Cloud>();
  serve("GET", settings_path, [cloud_side](const Recorded&) {
    std::lock_guard lock(cloud_side->mutex);
    return Reply::json(200, settings_json(cloud_side->folders));
  });
  serve("PUT", settings_path, [cloud_side](const Recorded& r) {
    if (cloud_side->hold_next_save.exchange(false)) cloud_side->save_released.wait();
    const auto sent = Json::parse(r.body).value("folders", std::vector<std::string>{});
    std::lock_guard lock(cloud_side->mutex);
    cloud_side->folders = sent;
    return Reply::json(200, settings_json(sent));
  });
  std::stop_source stop;
  std::atomic<bool> keep_ended{false};
  std::thread keeper([&] {
    (void)state::keep_knowledge_folder(*state, added, stop.get_token());
    keep_ended = true;
  });
  EXPECT_TRUE(testing::eventually([&] { return server.count("PUT", settings_path) == 1; }));
  stop.request_stop();
  const auto reads_before = server.count("GET", settings_path);
  Result<bool> forgot = std::unexpected(std::string("not run"));
  std::atomic<bool> forgotten{false};
  std::thread forgetter([&] {
    forgot = state::forget_knowledge_folder(*state, kept_before);
    forgotten = true;
  });
  // The stopped keep answers without waiting for its save, which goes on
  // holding the folder list: the forget waits for it, unread.
  EXPECT_TRUE(testing::eventually([&] { return keep_ended.load(); }))
      << "the stopped keep waits for its save";
  EXPECT_TRUE(testing::eventually([&] { return store().folder_edits.waiting() == 1 || forgotten.load(); }));
  EXPECT_FALSE(forgotten.load()) << "the forget went on before the keep's save ended";
  EXPECT_EQ(server.count("GET", settings_path), reads_before)
      << "the forget read before the keep's save ended";
  cloud_side->save_released.count_down();
  keeper.join();
  forgetter.join();
  ASSERT_TRUE(forgot) << forgot.error();
  EXPECT_TRUE(*forgot);
  std::lock_guard lock(cloud_side->mutex);
  EXPECT_EQ(cloud_side->folders, std::vector<std::string>{added});
}

}  // namespace
}  // namespace plovern_lib

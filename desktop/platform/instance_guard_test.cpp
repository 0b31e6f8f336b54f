#include "desktop/platform/instance_guard.h"

#include <condition_variable>
#include <mutex>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "desktop/test_folder.h"

namespace plovern_lib::platform {
namespace {

TEST(InstanceGuard, HandOverMessageRoundTrips) {
  SecondStart start{{"/usr/bin/plovern", "--hidden", "", "ünï"}, "/home/ann"};
  auto back = decode_second_start(encode_second_start(start));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, start.args);
  EXPECT_EQ(back->cwd, start.cwd);
  EXPECT_FALSE(decode_second_start(""));
  EXPECT_FALSE(decode_second_start(std::string("cwd\0arg", 7)));
}

TEST(InstanceGuard, SecondStartIsHandedToTheFirst) {
  testing::TestFolder folder;
  SecondStart first{{"plovern"}, "/"};
  auto taken = take_instance_guard(folder.path(), "net.tamrick.plovern", first, 500);
  ASSERT_TRUE(taken) << taken.error();
  auto guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(*taken));
  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / "net.tamrick.plovern.instance").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::mutex lock;
  std::condition_variable seen;
  std::optional<SecondStart> received;
  guard->listen([&](SecondStart start) {
    std::lock_guard g(lock);
    received = std::move(start);
    seen.notify_all();
  });
  SecondStart second{{"plovern", "--hidden"}, "/tmp"};
  auto outcome = take_instance_guard(folder.path(), "net.tamrick.plovern", second, 2000);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*outcome));
  std::unique_lock g(lock);
  ASSERT_TRUE(seen.wait_for(g, std::chrono::seconds(5), [&] { return received.has_value(); }));
  EXPECT_EQ(received->args, second.args);
  EXPECT_EQ(received->cwd, "/tmp");
  g.unlock();

  // Given up, the guard can be taken again.
  guard->release();
  auto again = take_instance_guard(folder.path(), "net.tamrick.plovern", first, 500);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*again));
}

TEST(InstanceGuard, StaleSocketOfADeadInstanceIsReplaced) {
  testing::TestFolder folder;
  auto socket_path = folder.path() / "net.tamrick.plovern.instance";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // bound but never listening: what a crash leaves
  auto taken = take_instance_guard(folder.path(), "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*taken));
}

TEST(InstanceGuard, HolderThatNeverAnswersIsAnError) {
  testing::TestFolder folder;
  auto taken = take_instance_guard(folder.path(), "net.tamrick.plovern", {{"plovern"}, "/"}, 500);
  ASSERT_TRUE(taken);
  // Holding the lock but not listening: the second start gives up in time.
  auto outcome = take_instance_guard(folder.path(), "net.tamrick.plovern", {{"plovern"}, "/"}, 300);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Plovern is already running but did not answer.");
}

}  // namespace
}  // namespace plovern_lib::platform

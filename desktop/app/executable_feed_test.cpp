// Starts the real executable, signed in, against the WebSocket stand-in as
// its cloud server. Run by CTest with PLOVERN_EXECUTABLE set; skipped alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "testing/executable_test.h"
#include "testing/test_folder.h"
#include "testing/websocket_server.h"
#include "testing/text.h"

extern char** environ;

namespace plovern_lib {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testing::read_text;

template <class F>
bool eventually(F pred, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return pred();
}

using Executable = plovern_testing::ExecutableTest;

TEST_F(Executable, SignedInItOpensTheChangeFeedAndFollowsIt) {
  std::mutex mutex;
  std::vector<std::string> plain;  // the request lines of other requests
  std::atomic<bool> sent = false;
  plovern_testing::WebSocketServer ws([&](plovern_testing::WsPeer& peer) {
    auto request = peer.read_request(20s);
    if (!request) return;
    if (!request->request_line.starts_with("GET /v1/orgs/o1/changes ")) {
      {
        std::lock_guard lock(mutex);
        plain.push_back(request->request_line);
      }
      peer.refuse(200, "{}");
      return;
    }
    peer.accept();
    peer.send_text("changed:refs,tags");
    sent = true;
    peer.idle(30s);
  });

  testing::TestFolder home;
  const fs::path data = home.path() / ".local/share/net.tamrick.plovern";
  fs::create_directories(data);
  std::ofstream(data / "cloud.json") << R"({"stage":"moved","copy":null})";
  std::ofstream(data / "session.json") << R"({"token":"tok-SECRET","org":"o1"})";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view kv(*e);
    for (std::string_view drop :
         {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "HOME=", "PLOVERN_", "TZ="})
      if (kv.starts_with(drop)) goto skip;
    env.emplace_back(kv);
  skip:;
  }
  env.push_back("HOME=" + home.path().string());
  env.push_back("PLOVERN_RUNTIME_DIR=" + (home.path() / "run").string());
  env.push_back("PLOVERN_CLOUD_URL=" + ws.url());
  env.push_back("TZ=Europe/Paris");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = exe, hidden = "--hidden";
  char* argv[] = {program.data(), hidden.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()), 0);

  ASSERT_TRUE(eventually([&] { return sent.load(); })) << read_text(data / "logs.jsonl");
  // The time zone's save and the scheduler's and the writer's first calls
  // may come first, each on a connection of its own.
  const auto requests = ws.requests();
  auto upgrade = std::find_if(requests.begin(), requests.end(), [](const auto& r) {
    return r.request_line.starts_with("GET /v1/orgs/o1/changes");
  });
  ASSERT_NE(upgrade, requests.end());
  EXPECT_EQ(upgrade->request_line, "GET /v1/orgs/o1/changes HTTP/1.1");
  EXPECT_EQ(upgrade->header("Authorization"), "Bearer tok-SECRET");
  EXPECT_EQ(upgrade->header("Upgrade"), "websocket");
  // It follows the feed: the batch is taken and logged by its topics.
  EXPECT_TRUE(eventually([&] {
    return read_text(data / "logs.jsonl").find(R"("event":"changed","message":"refs, tags")") !=
           std::string::npos;
  })) << read_text(data / "logs.jsonl");
  // The time zone's save went out once set-up was done.
  EXPECT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return std::find(plain.begin(), plain.end(), "PUT /v1/orgs/o1/me/settings HTTP/1.1") != plain.end();
  }));

  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_text(data / "logs.jsonl").find("tok-SECRET"), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib

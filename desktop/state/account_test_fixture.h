/*
 * Each test starts with SetUp calling start, which builds a connection, a client on it and a state
 * on the client, in that order. A test changes the stored session through keep_session, which
 * writes the file and calls start again, so the new client reads its session from disk as a
 * restarted application would. The notifier given to the state appends to told under the mutex,
 * and window copies the list out under the same lock.
 */
#pragma once

// A signed-out application state against the stand-in cloud server, its
// session kept in a real "session.json" of a temporary data folder; what the
// window is told and what is logged are recorded.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "desktop/account/session_file.h"
#include "desktop/state/changes.h"
#include "desktop/state/test_state.h"
#include "testing/test_folder.h"
#include "testing/cloud_server.h"
#include "testing/log_lines.h"

namespace plovern_lib::testing {

inline constexpr const char* ann_json = R"({"id":"u1","email":"ann@x.io","name":"Ann","pictureAt":null})";
inline constexpr const char* two_orgs_json =
    R"({"orgs":[{"id":"o1","name":"One","role":"admin"},{"id":"o2","name":"Two","role":"member"}]})";

class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // A fresh client over whatever "session.json" holds now.
  void start() {
    auto conn = std::make_shared<cloud::CloudConnection>(server.url(), log.hook());
    cloud = std::make_shared<CloudClient>(conn, "Plovern on box",
                                          std::make_unique<account::FileSessionStore>(session_path()));
    // The notifier holds this, and told is not cleared here, so events from before a restart stay
    // in the list ahead of the later ones.
    state = make_test_state(cloud, make_change_notifier([this](std::string_view event, Json payload) {
                              std::lock_guard lock(mutex);
                              told.push_back(std::string(event) + " " + payload.dump());
                            }));
  }
  std::filesystem::path session_path() const { return folder.path() / "session.json"; }
  std::optional<std::string> session_text() const {
    // No file gives nullopt, while an empty file gives an empty string, so a test can tell a
    // removed session from a blank one.
    if (!std::filesystem::exists(session_path())) return std::nullopt;
    std::ifstream in(session_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void keep_session(std::string_view text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // start reads the file.
    std::ofstream(session_path(), std::ios::binary) << text;
    ::chmod(session_path().c_str(), 0600);
    start();
  }
  mode_t session_mode() const {
    struct stat info {};
    ::stat(session_path().c_str(), &info);
    // The mask drops the file type bits and keeps the permissions: a regular file's 0100600
    // becomes 0600.
    return info.st_mode & 07777;
  }
  ino_t session_inode() const {
    struct stat info {};
    ::stat(session_path().c_str(), &info);
    return info.st_ino;
  }
  std::vector<std::string> window() {
    std::lock_guard lock(mutex);
    return told;
  }
  void serve_account(const char* orgs = two_orgs_json) {
    server.on("GET", "/v1/me", plovern_testing::Reply::json(200, ann_json));
    server.on("GET", "/v1/orgs", plovern_testing::Reply::json(200, orgs));
  }

  // Members are destroyed in reverse order, so the folder, the server and the log outlive the
  // fixture's hold on cloud and state, which are built on them.
  TestFolder folder;
  plovern_testing::CloudServer server;
  plovern_testing::LogLines log;
  std::shared_ptr<CloudClient> cloud;
  std::shared_ptr<AppState> state;
  // Guards what the stand-in's handlers record.
  std::mutex mutex;
  std::vector<std::string> told;
};

}  // namespace plovern_lib::testing

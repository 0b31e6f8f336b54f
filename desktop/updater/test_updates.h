/*
 * Gives an updater test what it runs against: signatures made by the minisign command, a local
 * HTTP server whose answers the test can change, and settings whose callbacks record what the
 * updater did. The suite makes its keys once, while each test gets a folder, a server and an old
 * executable of its own. A test settles the server's release, signs it, puts the signature into a
 * manifest and runs the updater over settings(). Server answers and log entries are reached from
 * several threads, hence the mutexes and atomics.
 */
#pragma once

// The updater's test fixture: a minisign key pair of our own and another,
// an update server on 127.0.0.1 offering a script as the new executable, and
// the Updates settings over a temporary executable, for the updater's tests
// and the window's update commands.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/app/config.h"
#include "desktop/updater/updater.h"
#include "testing/test_folder.h"

namespace plovern_lib::updates::fixture {

namespace fs = std::filesystem;
using plovern_lib::testing::TestFolder;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

inline bool have_minisign() {
  return ::access("/usr/bin/minisign", X_OK) == 0;
}

inline int run(const std::string& command) {
  return std::system(command.c_str());
}

// A minisign key pair made by Debian's minisign, without a password.
struct KeyPair {
  fs::path pub, sec;
  std::string setting;  // base64 of the public-key file, as the build stores it
};
// Encodes the whole public-key file, comment line included, because that is the form a build hands
// to read_public_key. A failed minisign run is reported through EXPECT_EQ and does not stop the
// function.
inline KeyPair make_keys(const fs::path& folder, const std::string& name) {
  KeyPair k{folder / (name + ".pub"), folder / (name + ".sec"), ""};
  EXPECT_EQ(run("minisign -G -W -f -p '" + k.pub.string() + "' -s '" + k.sec.string() + "' >/dev/null 2>&1"),
            0);
  const std::string file = read_file(k.pub);
  std::string b64(sodium_base64_ENCODED_LEN(file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing NUL: 3 bytes give 4 characters and a length of 5, so the
  // string is cut back to 4 here.
  b64.resize(std::strlen(b64.c_str()));
  k.setting = b64;
  return k;
}
// The .minisig text for `bytes`, its trusted comment as given.
inline std::string sign(const fs::path& folder, const KeyPair& key, const std::string& bytes,
                 const std::string& comment, bool legacy = false) {
  // Numbers the signed files so that two calls on one folder do not overwrite each other. Paths
  // and comment are put between single quotes in the shell command, so they must not hold a single
  // quote themselves.
  static int n = 0;
  const fs::path file = folder / ("signed-" + std::to_string(++n));
  write_file(file, bytes);
  EXPECT_EQ(run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + key.sec.string() + "' -m '" +
                file.string() + "' -t '" + comment + "' -x '" + file.string() + ".minisig' >/dev/null 2>&1"),
            0);
  return read_file(file.string() + ".minisig");
}

// The release the server offers: a script standing in for the new executable.
// It writes its arguments beside itself, and whether the instance guard was
// still there when it started.
inline const std::string successor =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "if [ -e \"$d/guard\" ]; then g=held; else g=free; fi\n"
    "{ echo \"$g\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$d/started.tmp\"\n"
    "mv \"$d/started.tmp\" \"$d/started\"\n";

// The update server on 127.0.0.1.
struct UpdateServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Guards the statuses, bodies and cut_short, which the handlers read on the server's threads
  // while a test may be changing them.
  std::mutex lock;
  int manifest_status = 200;
  std::string manifest;
  int release_status = 200;
  std::string release = successor;
  bool cut_short = false;
  std::chrono::milliseconds release_delay{0};
  std::atomic<int> manifest_gets{0}, release_gets{0};

  UpdateServer() {
    server.Get("/desktop/latest/update.json", [this](const httplib::Request&, httplib::Response& res) {
      ++manifest_gets;
      std::lock_guard l(lock);
      res.status = manifest_status;
      res.set_content(manifest, "application/json");
    });
    server.Get("/release/plovern", [this](const httplib::Request&, httplib::Response& res) {
      ++release_gets;
      // Sleeps before taking the lock, so a slow release does not hold up a manifest request or a
      // test that wants to change an answer.
      std::this_thread::sleep_for(release_delay);
      std::lock_guard l(lock);
      res.status = release_status;
      if (cut_short) {
        // The content provider runs after this handler has returned and let go of the lock, so it
        // owns a copy of the body. It announces 100 bytes more than there are, sends half and
        // gives up: a body of 300 bytes is announced as 400 and stops after 150.
        auto body = std::make_shared<std::string>(release);
        res.set_content_provider(body->size() + 100, "application/octet-stream",
                                 [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                   sink.write(body->data(), body->size() / 2);
                                   return false;
                                 });
      } else {
        res.set_content(release, "application/octet-stream");
      }
    });
    // Binding comes before the thread so that the port is known once the constructor ends. The
    // wait below keeps a test from sending a request, or the destructor from calling stop(),
    // before the server runs.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~UpdateServer() {
    server.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
  // Builds the manifest text without serving it; the test assigns it to `manifest`. Naming another
  // platform gives a manifest without a release for this one.
  std::string manifest_for(const std::string& version, const std::string& signature,
                           const std::string& platform = std::string(platform_key())) const {
    plovern_core::json::Json m = {
        {"version", version},
        {"platforms", {{platform, {{"url", base() + "/release/plovern"}, {"signature", signature}}}}}};
    return m.dump();
  }
};

class Updater : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // sodium_init answers 0 the first time, 1 when it was already done and -1 on failure, so 0 and
    // up will do.
    ASSERT_GE(sodium_init(), 0);
    if (!have_minisign()) return;
    keys_folder_ = new TestFolder();
    ours_ = new KeyPair(make_keys(keys_folder_->path(), "ours"));
    theirs_ = new KeyPair(make_keys(keys_folder_->path(), "theirs"));
  }
  static void TearDownTestSuite() {
    delete ours_;
    delete theirs_;
    delete keys_folder_;
  }
  void SetUp() override {
    // Without minisign the key pointers are still null, so the skip here also keeps the test body
    // from using them.
    if (!have_minisign()) GTEST_SKIP() << "minisign is not installed";
    // The executable gets a subfolder because sign() writes its files into the folder above.
    // folder_entries() then lists just the executable and whatever an install leaves beside it.
    fs::create_directory(folder_.path() / "app");
    exe_ = folder_.path() / "app" / "plovern";
    write_file(exe_, "the old executable");
    ::chmod(exe_.c_str(), 0755);
  }

  // Signs the release as it stands at the call, so a test that changes server_.release must do so
  // first.
  std::string good_signature(const std::string& version = "2.18.0") {
    return sign(folder_.path(), *ours_, server_.release, "version:" + version);
  }

  // The callbacks hold `this`, so an updater built from these settings must be gone before the
  // fixture is. The main_window and exit_now callbacks stay empty, which the updater takes as no
  // window and no fallback exit.
  UpdatesSettings settings() {
    ComponentSettings c;
    c.manifest_url = server_.base() + "/desktop/latest/update.json";
    c.public_key = ours_->setting;
    // The version a release build compares against, so that "nothing newer"
    // below holds for the application's own version.
    c.current_version = release_component_settings().current_version;
    c.executable = exe_;
    c.allow_http = true;
    UpdatesSettings s;
    s.component = c;
    s.args = {exe_.string(), "--from-test"};
    s.notify = [this](const cloud::Topics& kinds) {
      EXPECT_EQ(kinds, cloud::Topics{update_change_kind});
      ++notified_;
    };
    s.request_exit = [this] {
      ++exit_requests_;
      return true;
    };
    // Time stands still until a test moves clock_, so retry delays can be checked without waiting.
    s.now = [this] { return clock_; };
    s.log = [this](logs::Level level, std::string_view event, std::string_view message,
                   plovern_core::json::Json context) {
      std::lock_guard l(log_lock_);
      logged_.push_back(logs::Entry{0, level, std::string(event), std::string(message), std::move(context)});
    };
    return s;
  }

  std::vector<fs::path> folder_entries() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(exe_.parent_path())) out.push_back(e.path().filename());
    // A directory iterator gives no fixed order, so the names are sorted for comparing.
    std::sort(out.begin(), out.end());
    return out;
  }

  inline static TestFolder* keys_folder_ = nullptr;
  inline static KeyPair* ours_ = nullptr;
  inline static KeyPair* theirs_ = nullptr;
  TestFolder folder_;
  UpdateServer server_;
  fs::path exe_;
  std::atomic<int> notified_{0};
  std::atomic<int> exit_requests_{0};
  std::chrono::steady_clock::time_point clock_{};
  std::mutex log_lock_;
  std::vector<logs::Entry> logged_;
  std::vector<logs::Entry> logged(std::string_view event) {
    std::lock_guard l(log_lock_);
    std::vector<logs::Entry> out;
    for (const auto& e : logged_)
      if (e.event == event) out.push_back(e);
    return out;
  }
};

}  // namespace plovern_lib::updates::fixture

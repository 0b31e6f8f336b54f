#pragma once

// A signed-in state whose knowledge store lives in a temporary data folder,
// with the stand-in cloud's knowledge routes at hand: the member's settings
// (instructions and folders), what the organisation keeps, and its bodies.

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/db/database.h"
#include "desktop/db/db_test_support.h"
#include "desktop/platform/base64.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {

class KnowledgeTest : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    store().folder = folder.path() / "knowledge";
    std::filesystem::create_directories(store().folder / "files");
    std::filesystem::create_directories(store().folder / "links");
    serve_settings({});
  }
  KnowledgeStore& store() { return *state->knowledge; }
  std::filesystem::path files() { return store().folder / "files"; }
  std::filesystem::path links() { return store().folder / "links"; }
  cloud::OrgSession session() { return *cloud::require_org_session(cloud); }
  void put_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The stand-in answers with the first standing route added for a path, so
  // a route the set-up programmed could never be changed by a test. These
  // answer with the handler given last.
  void serve(const std::string& method, const std::string& path, plovern_testing::Handler handler) {
    const std::string key = method + " " + path;
    std::lock_guard lock(served_->mutex);
    const bool added = served_->handlers.insert_or_assign(key, std::move(handler)).second;
    if (!added) return;
    // The server may outlive this fixture's members by a request: its route
    // shares the table.
    server.on(method, path, [served = served_, key](const plovern_testing::Recorded& r) {
      plovern_testing::Handler handler;
      {
        std::lock_guard lock(served->mutex);
        handler = served->handlers.at(key);
      }
      return handler(r);
    });
  }
  void serve(const std::string& method, const std::string& path, plovern_testing::Reply reply) {
    serve(method, path, [reply](const plovern_testing::Recorded&) { return reply; });
  }

  static std::string settings_json(const std::vector<std::string>& folders,
                                   const std::optional<std::string>& instructions = std::nullopt) {
    Json folders_json = folders;
    std::string out = R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                      R"("scheduling":false,"advanced":false,"timeZone":"Europe/Berlin","folders":)" +
                      folders_json.dump() + R"(,"pace":{"pausedUntil":null,"minGapMinutes":10,)"
                      R"("maxGapMinutes":20,"mostADay":null,"strikes":0})";
    if (instructions) out += R"(,"instructions":)" + Json(*instructions).dump();
    return out + "}";
  }
  // GET answers these folders; PUT answers the folders it was sent.
  void serve_settings(const std::vector<std::string>& folders,
                      const std::optional<std::string>& instructions = std::nullopt) {
    serve("GET", "/v1/orgs/o1/me/settings", plovern_testing::Reply::json(200, settings_json(folders, instructions)));
    serve("PUT", "/v1/orgs/o1/me/settings", [](const plovern_testing::Recorded& r) {
      const auto change = Json::parse(r.body);
      return plovern_testing::Reply::json(200, settings_json(change.value("folders", std::vector<std::string>{})));
    });
  }
  // The member's folders as a server keeps them: a GET answers what the
  // last PUT saved, `read` after it came; a PUT's folders land, and are
  // answered, `save` after it came.
  struct KeptFolders {
    std::mutex mutex;
    std::vector<std::string> folders;
    std::vector<std::string> now() {
      std::lock_guard lock(mutex);
      return folders;
    }
  };
  std::shared_ptr<KeptFolders> keep_settings(std::vector<std::string> folders,
                                             std::chrono::milliseconds read = {},
                                             std::chrono::milliseconds save = {}) {
    auto kept = std::make_shared<KeptFolders>();
    kept->folders = std::move(folders);
    serve("GET", "/v1/orgs/o1/me/settings", [kept, read](const plovern_testing::Recorded&) {
      auto reply = plovern_testing::Reply::json(200, settings_json(kept->now()));
      reply.delay = read;
      return reply;
    });
    serve("PUT", "/v1/orgs/o1/me/settings", [kept, save](const plovern_testing::Recorded& r) {
      std::this_thread::sleep_for(save);
      const auto sent = Json::parse(r.body).value("folders", std::vector<std::string>{});
      std::lock_guard lock(kept->mutex);
      kept->folders = sent;
      return plovern_testing::Reply::json(200, settings_json(sent));
    });
    return kept;
  }

  // Adds these paths, in this order, to the local table of earlier versions
  // (in a real database, opened on first use).
  void keep_rows(const std::vector<std::string>& paths) {
    if (!store().db) {
      auto connection = db::open_database_file(folder.path());
      ASSERT_TRUE(connection);
      auto opened = db::open_database(std::move(*connection));
      ASSERT_TRUE(opened);
      store().db = std::make_shared<db::Database>(std::move(*opened));
    }
    for (const auto& path : paths) {
      const auto row = next_row_++;
      auto added = store().db->with([&](db::Connection& conn) {
        auto s = conn.prepare("INSERT INTO folders (id, path, created_at) VALUES (?1, ?2, ?3)");
        EXPECT_TRUE(s);
        (void)s->bind(1, fmt::format("{:032x}", row));
        (void)s->bind(2, path);
        (void)s->bind(3, static_cast<std::int64_t>(row));
        return s->run();
      });
      ASSERT_TRUE(added);
    }
  }
  // The paths the table still holds, in its order.
  std::vector<std::string> rows_left() {
    const auto text = store().db->with([](db::Connection& conn) {
      return db::testing::rows_text(conn, "SELECT path FROM folders ORDER BY created_at");
    });
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
      const auto end = std::min(text.find('\n', at), text.size());
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

  static std::string link_json(std::string_view id, std::string_view file, std::string_view url = "https://a.io/") {
    return R"({"id":")" + std::string(id) + R"(","url":")" + std::string(url) + R"(","title":null,"file":")" +
           std::string(file) + R"(","fetchedAt":5,"createdAt":4})";
  }
  static std::string file_json(std::string_view name, std::size_t bytes) {
    return R"({"name":")" + std::string(name) + R"(","bytes":)" + std::to_string(bytes) + R"(,"updatedAt":3})";
  }
  void serve_kept(const std::vector<std::string>& files, const std::vector<std::string>& kept_links) {
    std::string body = R"({"files":[)";
    for (std::size_t i = 0; i < files.size(); ++i) body += (i ? "," : "") + files[i];
    body += R"(],"links":[)";
    for (std::size_t i = 0; i < kept_links.size(); ++i) body += (i ? "," : "") + kept_links[i];
    serve("GET", "/v1/orgs/o1/knowledge", plovern_testing::Reply::json(200, body + "]}"));
  }
  static plovern_testing::Reply data_reply(std::string_view bytes) {
    return plovern_testing::Reply::json(200, R"({"data":")" + platform::encode_base64(bytes) + "\"}");
  }
  // The targets of the requests so far with this method and path.
  std::vector<std::string> targets(std::string_view method, std::string_view path) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.method == method && r.path() == path) out.push_back(r.target);
    return out;
  }

 private:
  struct Served {
    std::mutex mutex;
    std::map<std::string, plovern_testing::Handler> handlers;
  };
  std::shared_ptr<Served> served_ = std::make_shared<Served>();
  std::uint64_t next_row_ = 0;
};

}  // namespace plovern_lib::testing

/*
 * Plays the server's side of a move in memory. start() reports the progress recorded so far,
 * rows() stores keys and advances that progress, and check() compares the asked keys with those
 * held. Progress and held keys are kept apart, so a test can have a row that counts as sent and
 * yet is missing. The handlers share all state under one mutex, and the public members serve both
 * to script failures and to inspect what arrived.
 */
#pragma once

// A stand-in of the cloud's import endpoints for the move's tests: it keeps
// which keys of each table it holds and answers where a move stopped. Tests
// script dropped rows and failed requests.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "json/json.h"
#include "testing/cloud_server.h"

namespace plovern_lib::backup::testing {

using plovern_core::json::Json;
using plovern_testing::Recorded;
using plovern_testing::Reply;

// The space of the org id "org 1" is percent-encoded, as it is in a URL path.
inline const std::string imports = "/v1/orgs/org%201/imports";

// The cloud's import endpoints: keeps which keys of each table it holds and
// answers where a move stopped. Tests script drops and failures.
class ImportServer {
 public:
  // The handlers capture `this`, so the object must stay alive while the server can still receive
  // requests.
  explicit ImportServer(plovern_testing::CloudServer& server) {
    server.on("POST", imports, [this](const Recorded&) { return start(); });
    server.on("POST", imports + "/imp-1/rows", [this](const Recorded& r) { return rows(r); });
    server.on("PUT", imports + "/imp-1/settings", [this](const Recorded& r) {
      std::lock_guard lock(mutex);
      settings = r.body;
      return Reply::json(200, R"({"ok":true})");
    });
    server.on("POST", imports + "/imp-1/check", [this](const Recorded& r) { return check(r); });
    server.on("POST", imports + "/imp-1/finish", [this](const Recorded&) {
      std::lock_guard lock(mutex);
      ++finished;
      return Reply::json(200, "{}");
    });
  }

  // Has to build the same key as the `key` column of moved_tables: an activity-tags row with
  // activityId a1 and tagId t2 gives a1:t2. Kinds not named here use their id.
  static std::string key_of(const std::string& table, const Json& row) {
    if (table == "activity-tags")
      return row["activityId"].get<std::string>() + ":" + row["tagId"].get<std::string>();
    if (table == "transcripts") return row["proposalId"];
    if (table == "files") return row["name"];
    return row["id"];
  }

  Reply start() {
    std::lock_guard lock(mutex);
    Json tables = Json::array();
    // A std::map iterates by name, so the tables come in alphabetical order and not in the order
    // of the move.
    for (const auto& [name, p] : progress)
      tables.push_back({{"name", name}, {"last", p.first}, {"sent", p.second}});
    // Lets a test change the reported progress just before it is sent; the stored progress stays
    // as it is.
    if (edit_progress) edit_progress(tables);
    return Reply::json(200, Json{{"id", "imp-1"}, {"tables", tables}}.dump());
  }

  Reply rows(const Recorded& r) {
    std::lock_guard lock(mutex);
    ++rows_requests;
    // The counter goes up first, so the value 1 means the first request. A failed request returns
    // before anything else is recorded, and the same chunk sent again has a new number and passes.
    if (fail_rows_request && rows_requests == *fail_rows_request) return Reply::json(503, "busy");
    Json body = Json::parse(r.body);
    const std::string table = body["table"];
    bodies.push_back(r.body.size());
    sent_chunks.push_back({table, body["last"], body["rows"].size()});
    std::uint64_t merged = 0;
    if (!first_row.contains(table) && !body["rows"].empty()) first_row[table] = body["rows"][0].dump();
    for (const auto& row : body["rows"]) {
      std::string key = key_of(table, row);
      ++received[table + "/" + key];
      // erase() answers 1 only the first time, so a drop_once row is lost once and held when it is
      // sent again, while a `never` row is lost each time. With leads/l2 in drop_once, a chunk of
      // l1 and l2 gives merged 1 and holds only l1.
      if (drop_once.erase(table + "/" + key) || never.contains(table + "/" + key)) continue;
      held[table].insert(key);
      ++merged;
    }
    auto& p = progress[table];
    p.first = body["last"];
    // Counts dropped rows and rows sent again: two leads and then l2 once more make 3. Only
    // check() shows what is really held.
    p.second += static_cast<std::int64_t>(body["rows"].size());
    Json skipped = Json::array();
    // Each tags answer carries this fixed entry, whatever rows were sent, so tests can follow a
    // skipped row into the report.
    if (table == "tags") skipped.push_back({{"id", "t-dup"}, {"reason", "already there"}});
    return Reply::json(200, Json{{"merged", merged}, {"skipped", skipped}}.dump());
  }

  Reply check(const Recorded& r) {
    std::lock_guard lock(mutex);
    Json body = Json::parse(r.body);
    const std::string table = body["table"];
    checks.push_back({table, body["ids"].size()});
    Json missing = Json::array();
    // A table that was never sent gets an empty set here, so all its ids are missing.
    for (const auto& id : body["ids"])
      if (!held[table].contains(id.get<std::string>())) missing.push_back(id);
    return Reply::json(200, Json{{"missing", missing}}.dump());
  }

  struct Chunk {
    std::string table;
    std::string last;
    std::size_t rows;
  };
  // Guards what the handlers record; held only to record or copy it.
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, std::int64_t>> progress;
  std::function<void(Json&)> edit_progress;
  std::map<std::string, std::set<std::string>> held;
  // Counts arrivals by table/key, dropped ones included, so a row sent twice shows as 2.
  std::map<std::string, int> received;
  std::map<std::string, std::string> first_row;
  std::set<std::string> drop_once, never;
  std::optional<int> fail_rows_request;
  int rows_requests = 0;
  int finished = 0;
  std::string settings;
  std::vector<std::size_t> bodies;
  std::vector<Chunk> sent_chunks;
  std::vector<std::pair<std::string, std::size_t>> checks;
};

}  // namespace plovern_lib::backup::testing

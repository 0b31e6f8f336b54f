/*
 * Answers strategy requests from memory, so a test can publish, draft and page through versions
 * without a real service. The constructor registers the handlers on the server, and these share
 * one Data block with the methods a test calls directly. Both take its mutex first. A side index
 * picks the strategy throughout: 0 for the org's, 1 for the member's own. Publishing puts a new
 * version at the front and clears that side's draft.
 */
#pragma once

// A stand-in cloud that keeps both strategies of the org "o1": what is
// published with its versions, the one draft of each, and the refusals of a
// real server (publishing past the limits, deleting the current version, a
// version or member it does not know). Installed on a test's CloudServer.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/cloud_server.h"

namespace plovern_lib::testing {

class StrategyStandIn {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* current_refused = "The current version can't be deleted: publish another first.";
  static constexpr const char* too_many_pillars = "A strategy has at most 5 pillars.";
  static constexpr const char* not_admin = "Only the org's admins may change its strategy.";

  struct Side {
    std::vector<Json> versions;  // Versioned records, the latest first
    Json draft = nullptr;        // a Draft record, or null
    // Counts publishes and never goes down, so a deleted version's id is not used again. After v1,
    // v2 and v3 with v1 deleted, two versions remain, yet the next is v4; counting the list would
    // give a second v3.
    int numbered = 0;
  };

  // `empty` is the JSON of the side's record with nothing set, as the
  // application writes it: a draft equal to what is published is no draft.
  StrategyStandIn(plovern_testing::CloudServer& server, Json org_empty, Json own_empty)
      : data_(std::make_shared<Data>()) {
    data_->empty[0] = std::move(org_empty);
    data_->empty[1] = std::move(own_empty);
    install(server, "/v1/orgs/o1/strategy", 0);
    install(server, "/v1/orgs/o1/me/strategy", 1);
    // The two member answers are fixed and take no part in the shared data: m2 has a strategy that
    // was never versioned, and nobody is unknown.
    server.on("GET", "/v1/orgs/o1/members/m2/strategy",
              plovern_testing::Reply::json(200, R"({"strategy":{"role":"CTO"},"version":null})"));
    server.on("GET", "/v1/orgs/o1/members/nobody/strategy", plovern_testing::Reply::refusal(404, "no such member"));
  }

  // Publishes `strategy` as the side's next version (0 org, 1 own).
  void publish(int side, Json strategy) {
    std::lock_guard lock(data_->mutex);
    data_->publish(side, std::move(strategy));
  }
  // Follows the same rule as a PUT: a strategy equal to the published one clears the draft instead
  // of storing it.
  void set_draft(int side, Json strategy) {
    std::lock_guard lock(data_->mutex);
    data_->draft_of(side, std::move(strategy));
  }
  Json draft(int side) const {
    std::lock_guard lock(data_->mutex);
    return data_->sides[side].draft;
  }
  std::size_t versions(int side) const {
    std::lock_guard lock(data_->mutex);
    return data_->sides[side].versions.size();
  }
  // Every org-side write is refused with `not_admin` from now on.
  void refuse_org_writes() {
    std::lock_guard lock(data_->mutex);
    data_->org_read_only = true;
  }

 private:
  // The methods here take no lock themselves. Callers must already hold the mutex, and since
  // std::mutex is not recursive, locking again inside would be an error.
  struct Data {
    std::mutex mutex;  // guards everything below
    Side sides[2];
    Json empty[2];
    bool org_read_only = false;

    // Returns a copy of the latest version, or an empty strategy with a null version when there is
    // none.
    Json published(int side) const {
      const auto& v = sides[side].versions;
      return v.empty() ? Json{{"strategy", Json::object()}, {"version", nullptr}} : v.front();
    }
    // The published strategy in the application's full form.
    Json published_strategy(int side) const {
      // Starts from the full empty record and overwrites its members in place, which keeps their
      // order. That matters to the comparison in draft_of, as ordered_json objects are equal only
      // when their members come in the same order.
      Json out = empty[side];
      const Json strategy = published(side)["strategy"];
      for (const auto& [key, value] : strategy.items()) out[key] = value;
      return out;
    }
    // The first publish of a side gives id "v1", number 1 and savedAt 1001. Times made from the
    // counter keep answers the same on each run.
    Json publish(int side, Json strategy) {
      auto& s = sides[side];
      ++s.numbered;
      Json versioned = {{"strategy", std::move(strategy)},
                        {"version",
                         {{"id", "v" + std::to_string(s.numbered)},
                          {"number", s.numbered},
                          {"savedBy", "u1"},
                          {"savedAt", 1000 + s.numbered}}}};
      s.versions.insert(s.versions.begin(), versioned);
      s.draft = nullptr;
      return versioned;
    }
    Json draft_of(int side, Json strategy) {
      auto& s = sides[side];
      // Must come before the record is built, since the strategy is moved into it below.
      if (strategy == published_strategy(side)) return s.draft = nullptr;
      const Json current = published(side)["version"];
      // basedOn names the version that was current when the draft was saved, or is null if nothing
      // was published yet.
      s.draft = {{"strategy", std::move(strategy)},
                 {"basedOn", current.is_null() ? Json() : current["id"]},
                 {"updatedBy", "u1"},
                 {"updatedAt", 7}};
      return s.draft;
    }
  };

  // Finds one query value without decoding escapes. For "?from=2&limit=1" and key "limit", the
  // first pair "from=2" does not match, the search goes on at index 7 and returns "1". Matching
  // the key together with "=" keeps a longer name with the same start from being taken.
  static std::optional<std::string> query_value(const std::string& target, const std::string& key) {
    const auto q = target.find('?');
    if (q == std::string::npos) return std::nullopt;
    std::string rest = target.substr(q + 1);
    std::size_t at = 0;
    while (at <= rest.size()) {
      std::size_t end = rest.find('&', at);
      if (end == std::string::npos) end = rest.size();
      const std::string pair = rest.substr(at, end - at);
      if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
      at = end + 1;
    }
    return std::nullopt;
  }

  void install(plovern_testing::CloudServer& server, const std::string& base, int side) {
    using plovern_testing::Recorded;
    using plovern_testing::Reply;
    auto d = data_;
    // Reads the shared flag, so it must be called with the mutex held. The member's own side stays
    // writable.
    auto writable = [d, side]() { return side == 1 || !d->org_read_only; };
    server.on("GET", base, [d, side](const Recorded&) {
      std::lock_guard lock(d->mutex);
      return Reply::json(200, d->published(side).dump());
    });
    server.on("PUT", base, [d, side, writable](const Recorded& r) {
      std::lock_guard lock(d->mutex);
      if (!writable()) return Reply::refusal(403, not_admin);
      Json strategy = Json::parse(r.body);
      // Five pillars pass and six are refused, before anything is stored. A strategy without the
      // member is not checked.
      if (strategy.contains("pillars") && strategy["pillars"].size() > 5) return Reply::refusal(422, too_many_pillars);
      return Reply::json(200, d->publish(side, std::move(strategy)).dump());
    });
    server.on("GET", base + "/draft", [d, side](const Recorded&) {
      std::lock_guard lock(d->mutex);
      return Reply::json(200, d->sides[side].draft.dump());
    });
    server.on("PUT", base + "/draft", [d, side, writable](const Recorded& r) {
      std::lock_guard lock(d->mutex);
      if (!writable()) return Reply::refusal(403, not_admin);
      return Reply::json(200, d->draft_of(side, Json::parse(r.body)).dump());
    });
    server.on("DELETE", base + "/draft", [d, side, writable](const Recorded&) {
      std::lock_guard lock(d->mutex);
      if (!writable()) return Reply::refusal(403, not_admin);
      // Answers success even when there was no draft to remove.
      d->sides[side].draft = nullptr;
      return Reply::json(200, "{}");
    });
    server.on("GET", base + "/versions", [d, side](const Recorded& r) {
      std::lock_guard lock(d->mutex);
      const auto& all = d->sides[side].versions;
      // The page start is an index into the list, latest first, not a version number.
      const std::size_t from = std::stoul(query_value(r.target, "from").value_or("0"));
      const std::size_t limit = std::stoul(query_value(r.target, "limit").value_or("10"));
      Json page = {{"versions", Json::array()}, {"next", nullptr}};
      for (std::size_t i = from; i < all.size() && i < from + limit; ++i) page["versions"].push_back(all[i]);
      // With three versions and limit 2, the first page holds v3 and v2 and its next is "2"; from
      // 2 gives v1 and a null next.
      if (from + limit < all.size()) page["next"] = std::to_string(from + limit);
      return Reply::json(200, page.dump());
    });
    // Each path needs its own handler, so only these ids can be deleted. "gone" never matches a
    // published id and always answers 404, as does v4 until a fourth publish.
    for (const char* id : {"v1", "v2", "v3", "v4", "gone"})
      server.on("DELETE", base + "/versions/" + id, [d, side, writable, id = std::string(id)](const Recorded&) {
        std::lock_guard lock(d->mutex);
        if (!writable()) return Reply::refusal(403, not_admin);
        auto& all = d->sides[side].versions;
        for (auto v = all.begin(); v != all.end(); ++v)
          if ((*v)["version"]["id"] == id) {
            // The first entry is the current version, which must stay.
            if (v == all.begin()) return Reply::refusal(409, current_refused);
            // Erasing invalidates the iterator, so the handler returns straight after it.
            all.erase(v);
            return Reply::json(200, "{}");
          }
        return Reply::refusal(404, "no such version");
      });
  }

  std::shared_ptr<Data> data_;
};

}  // namespace plovern_lib::testing

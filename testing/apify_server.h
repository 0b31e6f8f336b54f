#pragma once

// A stand-in of Apify's REST API (version 2) on 127.0.0.1, for tests.
//
//   plovern_testing::ApifyServer apify("token-1");
//   apify.script("harvestapi~linkedin-profile-posts",
//                {.statuses = {"RUNNING", "SUCCEEDED"}, .items = apify_fixture("posts")});
//   apify.fail_next(ApifyServer::Step::items, Reply::json(500, std::string(5000, 'x')));
//   ... apify.url() is the API root ("http://127.0.0.1:<port>/v2").
//
// It answers POST /v2/acts/{actor}/runs, GET /v2/actor-runs/{id} and GET
// /v2/datasets/{id}/items as Apify does, each record in a {"data": …}
// envelope. A wait (waitForFinish) is answered at once with the run's next
// scripted status. A request without "Authorization: Bearer <token>" gets
// 401, one with a `token` query 400. Ids in paths are percent-decoded
// before they are looked up, and requests are recorded as sent.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/cloud_server.h"

namespace plovern_testing {

// What one actor run does.
struct ApifyRunScript {
  // Its status in the start answer, then in each wait answer in turn; the
  // last one repeats.
  std::vector<std::string> statuses{"SUCCEEDED"};
  // `usageTotalUsd` in every answer; none leaves the member out.
  std::optional<double> usage_usd{};
  // Sends `usageTotalUsd` as null instead (when usage_usd is none).
  bool null_usage = false;
  // The dataset's items: the JSON text answered as they are.
  std::string items = "[]";
  // Ids, generated when empty ("run-1", "dataset-1").
  std::string run_id{};
  std::string dataset_id{};
  // Waited before the start is answered, so that starts overlap.
  std::chrono::milliseconds start_delay{0};
  // With a start_delay: answered as soon as this many starts have been open
  // at once, so that a test of how many overlap waits for them rather than
  // for a time a loaded machine may pass.
  std::size_t start_together = 0;
  // Answers this run's start instead, so one actor of several can fail.
  std::optional<Reply> start_reply{};
};

// The JSON text of a dataset fixture in testing/apify/: "posts",
// "comments" or "reactions", one small item of each shape the actors give.
std::string apify_fixture(std::string_view name);

class ApifyServer {
 public:
  enum class Step { start, wait, items };

  explicit ApifyServer(std::string token = "apify-token");
  ~ApifyServer();
  ApifyServer(const ApifyServer&) = delete;
  ApifyServer& operator=(const ApifyServer&) = delete;

  // "http://127.0.0.1:<port>/v2"
  std::string url() const;

  // The next run started of `actor` (as its path segment, "user~name")
  // follows `script`; scripts queue per actor. A run without a script
  // succeeds at once with an empty dataset.
  void script(std::string actor, ApifyRunScript script);
  // The next request of that step is answered with `reply` instead.
  void fail_next(Step step, Reply reply);
  // A refusal as Apify words one, its message padded to `length` bytes
  // (401, 402 and 500 answers carry long bodies).
  static Reply refusal(int status, std::size_t length = 5000);

  std::vector<Recorded> requests() const;
  // Requests whose raw path (before "?") starts with `prefix`.
  std::size_t count(std::string_view method, std::string_view prefix) const;
  // Starts being answered right now, and the most there were at once.
  std::size_t open_starts() const;
  std::size_t peak_open_starts() const;
  // Runs started and not yet done with: a run is done once its items were
  // read, or an answer gave it a final status other than "SUCCEEDED".
  std::size_t open_runs() const;
  std::size_t peak_open_runs() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An answer to one of a run's three requests in a shape not expected, that
// quotes a token where its reader quotes what it found; `sentence` is the
// failure the client words of it, the token hidden.
struct AnswerQuoting {
  ApifyServer::Step step;
  Reply reply;
  std::string sentence;
};
// One for each request: the start's and the wait's run with the token as
// its charge, the dataset's items as the token alone. A run scripted
// {"RUNNING", "SUCCEEDED"} reaches each request.
std::vector<AnswerQuoting> answers_quoting(std::string_view token);

}  // namespace plovern_testing

/*
 * Answers HTTP requests on a local port from scripts that a test queues, and keeps the requests so
 * the test can count them. Each request passes from a library worker thread into Impl::answer,
 * which records it, and through route to start, wait or items. A start takes its actor's next
 * script and stores a run; waits step through that run's statuses, and reading its dataset closes
 * it. Workers and the test's own calls share the queues, runs and counters under one mutex.
 */
#include "testing/apify_server.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace plovern_testing {

std::string apify_fixture(std::string_view name) {
  std::ifstream in(std::string(PLOVERN_TESTING_DIR) + "/apify/" + std::string(name) + ".json");
  if (!in) throw std::runtime_error("no Apify fixture named " + std::string(name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts the token as a JSON string where a number or an array belongs, so a typed reader fails on
// the token itself. The columns come from the finished text, so they follow the token's length and
// escapes.
std::vector<AnswerQuoting> answers_quoting(std::string_view token) {
  const std::string run = R"({"data":{"id":"r","status":"RUNNING","defaultDatasetId":"d","usageTotalUsd":)" +
                          nlohmann::json(token).dump() + "}}";
  const std::string items = nlohmann::json(token).dump();
  // The reading names the place of the string's closing quote.
  auto sentence = [](std::string_view expected, std::size_t column) {
    const std::string opening = "could not reach Apify: the answer is not the JSON expected (";
    return opening + R"x(invalid type: string "(hidden)", expected )x" + std::string(expected) +
           " at line 1 column " + std::to_string(column) + ")";
  };
  // Columns count from 1. The token ab gives the items text "ab" of 4 bytes, whose closing quote
  // is at column 4, the size itself. The run has two braces after that quote, so its column is the
  // size less 2.
  return {
      {ApifyServer::Step::start, Reply::json(201, run), sentence("f64", run.size() - 2)},
      {ApifyServer::Step::wait, Reply::json(200, run), sentence("f64", run.size() - 2)},
      {ApifyServer::Step::items, Reply::json(200, items), sentence("a sequence", items.size())},
  };
}

// Named, not anonymous: a member of the server's Impl has this type.
struct ApifyRun {
  std::string id;
  std::string actor;
  ApifyRunScript script;
  std::size_t answered = 0;  // status answers given so far
  bool done = false;
};

namespace {

bool final_status(const std::string& s) {
  return s == "SUCCEEDED" || s == "FAILED" || s == "TIMED-OUT" || s == "ABORTED";
}

// Splits before decoding, so a slash sent as %2F stays inside its segment: /v2/acts/a%2Fb/runs
// gives v2, acts, a/b and runs. A trailing slash adds an empty last segment.
std::vector<std::string> segments_of(std::string_view path) {
  std::vector<std::string> out;
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    out.push_back(httplib::detail::decode_url(std::string(path.substr(start, end - start)), false));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

}  // namespace

struct ApifyServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::string token;

  // Guards the scripted runs and what the handlers record.
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::vector<Recorded> requests;
  std::map<std::string, std::deque<ApifyRunScript>> scripts;
  std::map<Step, std::deque<Reply>> failures;
  std::map<std::string, ApifyRun> runs;         // by run id
  std::map<std::string, std::string> datasets;  // dataset id -> run id
  std::size_t next_id = 0;
  std::size_t open_starts = 0, peak_starts = 0;
  std::size_t open_runs = 0, peak_runs = 0;

  // The caller holds the mutex. The done flag keeps a second call, as when a dataset is read
  // twice, from lowering the unsigned count again.
  void finish(ApifyRun& run) {
    if (run.done) return;
    run.done = true;
    --open_runs;
  }

  // The run's record at its current status, in Apify's envelope.
  std::string envelope(ApifyRun& run) {
    // Each call moves the run on by one status, so the caller holds the mutex. With {"RUNNING",
    // "SUCCEEDED"} the start answer takes index 0, the first wait index 1, and later waits stay
    // there, as min(2, 1) = 1.
    const auto& statuses = run.script.statuses;
    const std::string status =
        statuses.empty() ? "SUCCEEDED" : statuses[std::min(run.answered, statuses.size() - 1)];
    ++run.answered;
    // A run that succeeded stays open here, since its items are still to be read.
    if (final_status(status) && status != "SUCCEEDED") finish(run);
    nlohmann::ordered_json data;
    data["id"] = run.id;
    data["actId"] = run.actor;
    data["status"] = status;
    data["startedAt"] = "2026-10-10T08:00:00.000Z";
    data["defaultDatasetId"] = run.script.dataset_id;
    if (run.script.usage_usd)
      data["usageTotalUsd"] = *run.script.usage_usd;
    else if (run.script.null_usage)
      data["usageTotalUsd"] = nullptr;
    data["options"] = {{"memoryMbytes", 1024}};
    return nlohmann::ordered_json{{"data", data}}.dump();
  }

  static Reply refusal(int status, std::string_view type, std::string_view message) {
    return Reply::json(status, nlohmann::json{{"error", {{"type", type}, {"message", message}}}}.dump());
  }

  std::optional<Reply> failure(Step step) {
    auto& queue = failures[step];
    if (queue.empty()) return std::nullopt;
    Reply r = std::move(queue.front());
    queue.pop_front();
    return r;
  }

  // Lets go of the mutex while it waits, so that other starts can come in and overlap. The script
  // is taken before that, so a start then answered with a queued failure has still used it up.
  Reply start(const std::string& actor, const Recorded& rec) {
    ApifyRunScript script;
    std::chrono::milliseconds delay{0};
    {
      std::lock_guard lock(mutex);
      ++open_starts;
      peak_starts = std::max(peak_starts, open_starts);
      changed.notify_all();
      if (auto& queue = scripts[actor]; !queue.empty()) {
        script = std::move(queue.front());
        queue.pop_front();
      }
      delay = script.start_delay;
    }
    if (delay.count() > 0) {
      // Waits on the peak, not on the count open now: with start_together 2, the second start may
      // be answered and gone before the first one wakes, but the peak stays 2. Without a
      // start_delay, start_together has no effect.
      std::unique_lock lock(mutex);
      const std::size_t together = script.start_together;
      changed.wait_for(lock, delay, [&] { return stopping || (together > 0 && peak_starts >= together); });
    }
    std::lock_guard lock(mutex);
    --open_starts;
    if (auto r = failure(Step::start)) return *r;
    if (script.start_reply) return *script.start_reply;
    if (rec.header("Content-Type") != "application/json" || !nlohmann::json::accept(rec.body))
      return refusal(400, "invalid-input", "the input is not JSON");
    ++next_id;
    if (script.run_id.empty()) script.run_id = "run-" + std::to_string(next_id);
    if (script.dataset_id.empty()) script.dataset_id = "dataset-" + std::to_string(next_id);
    ApifyRun run{script.run_id, actor, script};
    datasets[script.dataset_id] = script.run_id;
    ++open_runs;
    // Taken before envelope, which closes a run whose first status is FAILED, so that such a run
    // still counts in the peak.
    peak_runs = std::max(peak_runs, open_runs);
    // The stored run goes to envelope, not the local one, because the next wait must find the
    // advanced answered count.
    auto& kept = runs[script.run_id] = std::move(run);
    Reply reply = Reply::json(201, envelope(kept));
    return reply;
  }

  // A queued failure leaves the run's statuses where they are, so the next wait gets the status
  // this one would have had.
  Reply wait(const std::string& id) {
    std::lock_guard lock(mutex);
    if (auto r = failure(Step::wait)) return *r;
    auto at = runs.find(id);
    if (at == runs.end()) return refusal(404, "record-not-found", "Actor run was not found");
    return Reply::json(200, envelope(at->second));
  }

  Reply items(const std::string& id) {
    std::lock_guard lock(mutex);
    if (auto r = failure(Step::items)) return *r;
    auto at = datasets.find(id);
    if (at == datasets.end()) return refusal(404, "record-not-found", "Dataset was not found");
    ApifyRun& run = runs[at->second];
    finish(run);
    return Reply::json(200, run.script.items);
  }

  // Refuses a token in the query first, then a missing or wrong bearer token, and only then looks
  // at the path. A start can wait in here and the steps lock the mutex themselves, so the caller
  // must not hold it.
  Reply route(const Recorded& rec) {
    const std::string path = rec.path();
    if (rec.target.find("?token=") != std::string::npos || rec.target.find("&token=") != std::string::npos)
      return refusal(400, "token-in-query", "the stand-in refuses a token in the address");
    if (rec.header("Authorization") != "Bearer " + token)
      return refusal(401, "user-or-token-not-found",
                     "User was not found or authentication token is not valid" + std::string(600, '.'));
    const auto s = segments_of(path);
    if (rec.method == "POST" && s.size() == 4 && s[0] == "v2" && s[1] == "acts" && s[3] == "runs")
      return start(s[2], rec);
    if (rec.method == "GET" && s.size() == 3 && s[0] == "v2" && s[1] == "actor-runs") return wait(s[2]);
    if (rec.method == "GET" && s.size() == 4 && s[0] == "v2" && s[1] == "datasets" && s[3] == "items")
      return items(s[2]);
    return refusal(404, "page-not-found", "the stand-in has no route for " + rec.method + " " + path);
  }

  // Records the request before routing it, so requests and count also see refused requests and
  // starts that are still waiting.
  void answer(const httplib::Request& req, httplib::Response& res) {
    Recorded rec;
    rec.method = req.method;
    rec.target = req.target;
    for (const auto& [k, v] : req.headers) rec.headers.emplace_back(k, v);
    rec.body = req.body;
    {
      std::lock_guard lock(mutex);
      requests.push_back(rec);
    }
    const Reply reply = route(rec);
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.content_type.c_str());
  }
};

ApifyServer::ApifyServer(std::string token) : impl_(std::make_unique<Impl>()) {
  impl_->token = std::move(token);
  auto& s = impl_->server;
  // A delayed start keeps its thread while it waits, so the pool's size limits how many starts can
  // overlap.
  s.new_task_queue = [] { return new httplib::ThreadPool(16); };
  s.set_tcp_nodelay(true);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->answer(req, res); };
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Delete(".*", handler);
  impl_->port = s.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("the stand-in Apify could not listen");
  // The constructor then waits until the server runs, because stop acts only on a running one.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Delayed starts are woken first, because the join waits for their handlers. Setting the flag
// under the mutex keeps a start that has just checked it from missing the notification.
ApifyServer::~ApifyServer() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ApifyServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/v2";
}

void ApifyServer::script(std::string actor, ApifyRunScript script) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts[std::move(actor)].push_back(std::move(script));
}

void ApifyServer::fail_next(Step step, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->failures[step].push_back(std::move(reply));
}

// The message is padded but never cut: its own text has 34 bytes, so a length of 10 leaves 34 and
// 5000 adds 4966 dots.
Reply ApifyServer::refusal(int status, std::size_t length) {
  const std::string type = status == 401   ? "user-or-token-not-found"
                           : status == 402 ? "not-enough-usage-to-run-paid-actor"
                                           : "internal-server-error";
  std::string message = "The stand-in refuses this request.";
  message.resize(std::max(length, message.size()), '.');
  return Impl::refusal(status, type, message);
}

std::vector<Recorded> ApifyServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t ApifyServer::count(std::string_view method, std::string_view prefix) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(
      std::count_if(impl_->requests.begin(), impl_->requests.end(),
                    [&](const Recorded& r) { return r.method == method && r.path().starts_with(prefix); }));
}

std::size_t ApifyServer::open_starts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->open_starts;
}
std::size_t ApifyServer::peak_open_starts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->peak_starts;
}
std::size_t ApifyServer::open_runs() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->open_runs;
}
std::size_t ApifyServer::peak_open_runs() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->peak_runs;
}

}  // namespace plovern_testing

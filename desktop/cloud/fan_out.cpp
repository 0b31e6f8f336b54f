/*
 * Runs many cloud requests through one blocking `perform_batch` call, for mapped answers or for
 * raw bytes. Both functions first build the HTTP requests, queue the indexes of those that could
 * be built, and map each request's address back to its index. The client then pulls work through
 * `next` and reports through `done`, whose false answer ends the batch. The queue, the start times
 * and the requests are locals captured by reference, so they must outlive that call.
 */
#include "desktop/cloud/fan_out.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace plovern_lib::cloud {

FanOutResult fan_out(CloudConnection& conn, std::span<const CloudRequest> requests, FanOut how,
                     std::stop_token stop) {
  FanOutResult result;
  // Filled in beforehand, so a request that is aborted or never started already holds its answer.
  result.outcomes.assign(requests.size(), std::unexpected(stopped_error()));

  // `http` must stay in place once its address is in `index_of`; `start` belongs to the latest
  // attempt.
  struct Slot {
    HttpRequest http;
    Clock::time_point start;
    bool repeated = false;
  };
  std::vector<std::optional<Slot>> slots(requests.size());
  std::deque<std::size_t> waiting;
  bool failed = false;
  // A failure that stops the rest, or the end of a request that never went out.
  auto settle = [&](std::size_t i, Outcome outcome) {
    // Later failures leave `first_failure` alone, but once `failed` is set each further call
    // answers false too.
    if (!outcome && how.join == Join::first_failure && !failed) {
      failed = true;
      result.first_failure = i;
    }
    result.outcomes[i] = std::move(outcome);
    return !failed;
  };
  for (std::size_t i = 0; i < requests.size(); ++i) {
    auto http = http_request_for(conn, requests[i]);
    if (http) {
      slots[i] = Slot{std::move(*http), {}, false};
      waiting.push_back(i);
      continue;
    }
    // Refused before sending, as the single road logs and repeats it.
    result.outcomes[i] = send_cloud_request(conn, requests[i], stop);
    // With `Join::first_failure` this returns before the batch has begun, so the requests queued
    // so far are never sent and keep `stopped_error()`.
    if (!settle(i, result.outcomes[i])) return result;
  }

  // The slots hold the exchanges, so an exchange's address names its request.
  std::unordered_map<const HttpRequest*, std::size_t> index_of;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) index_of.emplace(&slots[i]->http, i);
  HttpClient::Batch batch;
  // A null answer means nothing is waiting now; `done` may still queue a repeat.
  batch.next = [&]() -> const HttpRequest* {
    if (waiting.empty()) return nullptr;
    const std::size_t i = waiting.front();
    waiting.pop_front();
    // Set anew for a repeat, so its log line times that attempt alone.
    slots[i]->start = conn.now();
    return &slots[i]->http;
  };
  batch.done = [&](const HttpRequest& http, std::expected<HttpResponse, TransportFailure> response) {
    const std::size_t i = index_of.at(&http);
    const CloudRequest& request = requests[i];
    Outcome outcome = map_exchange(std::move(response), secrets_of(request));
    log_api_answered(conn, request.method, request.path, slots[i]->start, outcome);
    // The first attempt's failure is logged but not settled. Otherwise a GET that succeeds on its
    // second try would already have stopped a `first_failure` batch.
    if (!slots[i]->repeated && !stop.stop_requested() && repeats_once(request, outcome)) {
      slots[i]->repeated = true;
      waiting.push_back(i);
      return true;
    }
    return settle(i, std::move(outcome));
  };
  conn.http().perform_batch(batch, how.in_flight, stop);
  return result;
}

void fan_out_bytes(CloudConnection& conn, std::string_view token, std::span<const ByteGet> gets,
                   const std::function<bool(std::size_t, ByteOutcome)>& done, std::size_t in_flight,
                   std::stop_token stop) {
  std::vector<std::optional<HttpRequest>> http(gets.size());
  std::vector<Clock::time_point> starts(gets.size());
  std::deque<std::size_t> waiting;
  for (std::size_t i = 0; i < gets.size(); ++i) {
    auto request = detail::bytes_request(conn, gets[i].path, token, gets[i].range);
    if (request) {
      request->whole_past = gets[i].whole_past;
      http[i] = std::move(*request);
      waiting.push_back(i);
      continue;
    }
    log_api_failed(conn, Method::get, gets[i].path, conn.now(), request.error());
    // Reported from the building loop, before any GET has gone out; a false answer here means none
    // will.
    if (!done(i, std::unexpected(std::move(request.error())))) return;
  }
  std::unordered_map<const HttpRequest*, std::size_t> index_of;
  for (std::size_t i = 0; i < http.size(); ++i)
    if (http[i]) index_of.emplace(&*http[i], i);
  HttpClient::Batch batch;
  batch.next = [&]() -> const HttpRequest* {
    if (waiting.empty()) return nullptr;
    const std::size_t i = waiting.front();
    waiting.pop_front();
    starts[i] = conn.now();
    return &*http[i];
  };
  batch.done = [&](const HttpRequest& request, std::expected<HttpResponse, TransportFailure> response) {
    const std::size_t i = index_of.at(&request);
    return done(i, detail::bytes_outcome(conn, gets[i].path, token, starts[i], std::move(response), true));
  };
  // No more lanes than requests: two GETs get two lanes, ten get four.
  conn.http().perform_batch(batch, in_flight, stop, std::min(fan_out_byte_lanes, waiting.size()));
}

}  // namespace plovern_lib::cloud

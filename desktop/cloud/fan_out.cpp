#include "desktop/cloud/fan_out.h"

#include <deque>
#include <unordered_map>

namespace plovern_lib::cloud {

FanOutResult fan_out(CloudConnection& conn, std::span<const CloudRequest> requests, FanOut how,
                     std::stop_token stop) {
  FanOutResult result;
  result.outcomes.assign(requests.size(), std::unexpected(stopped_error()));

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
    if (!settle(i, result.outcomes[i])) return result;
  }

  // The slots hold the exchanges, so an exchange's address names its request.
  std::unordered_map<const HttpRequest*, std::size_t> index_of;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) index_of.emplace(&slots[i]->http, i);
  HttpClient::Batch batch;
  batch.next = [&]() -> const HttpRequest* {
    if (waiting.empty()) return nullptr;
    const std::size_t i = waiting.front();
    waiting.pop_front();
    slots[i]->start = conn.now();
    return &slots[i]->http;
  };
  batch.done = [&](const HttpRequest& http, std::expected<HttpResponse, TransportFailure> response) {
    const std::size_t i = index_of.at(&http);
    Outcome outcome = map_exchange(std::move(response));
    const CloudRequest& request = requests[i];
    log_api_answered(conn, request.method, request.path, slots[i]->start, outcome);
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

}  // namespace plovern_lib::cloud

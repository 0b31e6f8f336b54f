// Identical GETs in flight share one exchange. The exchange runs as its own
// task; every caller, the first included, waits on the shared outcome, so any
// caller may give up without cancelling the others. Nothing is cached: the
// entry goes as soon as the outcome is there.

#include "desktop/cloud/connection.h"

namespace plovern_lib::cloud {

struct CloudConnection::Shared {
  std::mutex mutex;
  std::condition_variable_any ready;
  std::optional<Outcome> outcome;
};

namespace {

std::string key_of(const CloudRequest& request) {
  std::string key = request.path;
  key.push_back('\n');
  if (request.token) key += *request.token;
  return key;
}

void run_shared(CloudConnection& conn, const CloudRequest& request, const std::string& key,
                const std::shared_ptr<CloudConnection::Shared>& shared) {
  Outcome outcome = std::unexpected(stopped_error());
  try {
    outcome = send_cloud_request(conn, request, conn.shutdown_token());
  } catch (const std::exception& e) {
    outcome = std::unexpected(CloudError::unreachable(e.what()));
  } catch (...) {
    outcome = std::unexpected(CloudError::unreachable("the request failed unexpectedly"));
  }
  auto& table = conn.inflight();
  {
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(key);
    if (it != table.entries.end() && it->second == shared) table.entries.erase(it);
  }
  {
    std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
  }
  shared->ready.notify_all();
}

}  // namespace

Outcome send_shared_request(CloudConnection& conn, const CloudRequest& request, std::stop_token stop) {
  if (request.method != Method::get) return send_cloud_request(conn, request, stop);

  std::string key = key_of(request);
  auto& table = conn.inflight();
  std::shared_ptr<CloudConnection::Shared> shared;
  bool first = false;
  {
    std::lock_guard lock(table.mutex);
    auto& slot = table.entries[key];
    if (!slot) {
      slot = std::make_shared<CloudConnection::Shared>();
      first = true;
    }
    shared = slot;
  }
  if (first) conn.run_task([&conn, request, key, shared] { run_shared(conn, request, key, shared); });

  std::unique_lock lock(shared->mutex);
  shared->ready.wait(lock, stop, [&] { return shared->outcome.has_value(); });
  if (!shared->outcome) return std::unexpected(stopped_error());
  return *shared->outcome;
}

}  // namespace plovern_lib::cloud

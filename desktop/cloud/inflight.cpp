// Identical GETs in flight share one exchange. The exchange runs as its own
// task; every caller, the first included, waits on the shared outcome, so any
// caller may give up without cancelling the others. Nothing is cached: the
// entry goes as soon as the outcome is there.

#include "desktop/cloud/connection.h"
#include "desktop/tasks/either_stop.h"

namespace plovern_lib::cloud {

namespace {

std::string key_of(const CloudRequest& request) {
  std::string key = request.path;
  key.push_back('\n');
  if (request.token) key += *request.token;
  return key;
}

}  // namespace

Outcome send_shared_request(CloudConnection& conn, const CloudRequest& request, std::stop_token stop) {
  if (request.method != Method::get) return send_cloud_request(conn, request, stop);

  // The transfer stops only when the connection goes or the pool it runs on
  // shuts down, never with a caller.
  auto exchange = [&conn, request, hold = conn.hold_for_task()](std::stop_token pool) -> Outcome {
    tasks::EitherStop either(conn.shutdown_token(), std::move(pool));
    try {
      return send_cloud_request(conn, request, either.token());
    } catch (const std::exception& e) {
      return std::unexpected(CloudError::unreachable(e.what()));
    } catch (...) {
      return std::unexpected(CloudError::unreachable("the request failed unexpectedly"));
    }
  };
  auto shared = conn.inflight().run(
      key_of(request), std::move_only_function<Outcome(std::stop_token)>(std::move(exchange)), stop);
  if (shared) return std::move(*shared);
  if (stop.stop_requested()) return std::unexpected(stopped_error());
  // The pool is shut down and took no task: the exchange runs here.
  return send_cloud_request(conn, request, stop);
}

}  // namespace plovern_lib::cloud

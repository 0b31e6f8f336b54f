// Identical GETs in flight share one exchange. The exchange runs as its own
// task; every caller, the first included, waits on the shared outcome, so any
// caller may give up without cancelling the others, and once all have, the
// exchange is stopped (or never sent). Nothing is cached: the entry goes as
// soon as the outcome is there.

#include "desktop/cloud/connection.h"
#include "desktop/tasks/either_stop.h"
#include "desktop/tasks/keyed_gate.h"

namespace plovern_lib::cloud {

namespace {

std::string key_of(const CloudRequest& request) {
  std::string key = request.path;
  key.push_back('\n');
  if (request.token) key += *request.token;
  return key;
}

// The exchange as one caller's or a shared one: it stops with `stop` or the
// connection, whichever comes first.
SharedOutcome send_until_shutdown(CloudConnection& conn, const CloudRequest& request, std::stop_token stop) {
  tasks::EitherStop either(conn.shutdown_token(), std::move(stop));
  return std::make_shared<const Outcome>(send_cloud_request(conn, request, either.token()));
}

}  // namespace

SharedOutcome send_shared_answer(CloudConnection& conn, const CloudRequest& request, std::stop_token stop) {
  if (request.method != Method::get)
    return std::make_shared<const Outcome>(send_cloud_request(conn, request, stop));

  // The transfer stops when the connection goes, when the pool it runs on
  // shuts down, or once every caller has given up, never with one caller
  // while another waits. A fault is no outcome of the server's:
  // it reaches every caller as it is, each task answering it as its fault.
  auto exchange = [&conn, request, hold = conn.hold_for_task()](std::stop_token ended) {
    return send_until_shutdown(conn, request, std::move(ended));
  };
  std::move_only_function<SharedOutcome(std::stop_token)> run(std::move(exchange));
  // A read made under an edit key must not start from an answer sent
  // before the key's last holder saved.
  const bool fresh = request.sharing == Sharing::fresh || tasks::editing_on_this_thread();
  auto shared = fresh
                    ? conn.inflight().run_fresh(key_of(request), std::move(run), stop)
                    : conn.inflight().run(key_of(request), std::move(run), stop);
  if (shared) return std::move(*shared);
  if (stop.stop_requested()) return std::make_shared<const Outcome>(std::unexpected(stopped_error()));
  // The pool is shut down and took no task: the exchange runs here, and
  // stops with the connection as a shared one does.
  return send_until_shutdown(conn, request, stop);
}

Outcome send_shared_request(CloudConnection& conn, const CloudRequest& request, std::stop_token stop) {
  if (request.method != Method::get) return send_cloud_request(conn, request, stop);
  return *send_shared_answer(conn, request, stop);
}

}  // namespace plovern_lib::cloud

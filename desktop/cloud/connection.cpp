/*
 * Turns a cloud request into an HTTP exchange, sends it, maps the result to an answer or a
 * CloudError, and logs how each attempt ended. send_cloud_request drives it: attempt builds the
 * exchange, sends a GET straight through the HTTP client and everything else through send_write,
 * and a failed GET may go round once more. A write sent while its thread holds an edit key goes to
 * the client's carrier instead, which may outlast the caller and then logs the end itself through
 * the callbacks set up in send_write. The `left` flag travels back with such a write so that the
 * caller and the carrier don't both log it. The connection's own state is shared with those
 * callbacks and with counted tasks, so its destructor stops transfers first and then waits for the
 * count to reach zero.
 */
#include "desktop/cloud/connection.h"

#include <fmt/format.h>

#include "desktop/cloud/secrets.h"
#include "desktop/tasks/keyed_gate.h"

namespace plovern_lib::cloud {

using plovern_core::json::Json;

std::string_view method_text(Method method) {
  switch (method) {
    case Method::get:
      return "GET";
    case Method::post:
      return "POST";
    case Method::put:
      return "PUT";
    case Method::delete_:
      return "DELETE";
    case Method::patch:
      return "PATCH";
    case Method::head:
      return "HEAD";
    case Method::options:
      return "OPTIONS";
  }
  // Reached only by a value outside the enumerators, since each named method returns above.
  return "GET";
}

// All three cases have the kind unreachable, so code that must tell a stopped save from a lost
// connection has to read `stopped`. An untold stop leaves that field at `no`, and is therefore
// logged as an ordinary unreachable failure.
CloudError stopped_error(Sent sent) {
  switch (sent) {
    case Sent::untold:
      break;
    case Sent::none:
      return {CloudErrorKind::unreachable,
              "Plovern stopped the request before any of it went out, so it was not sent.",
              StoppedSave::before_sending};
    case Sent::some:
      return {CloudErrorKind::unreachable,
              "Plovern stopped the request after it was sent, so the server may have applied it.",
              StoppedSave::after_sending};
  }
  return CloudError::unreachable("the request was stopped");
}

// A stopped save says it in its field, but a transport failure says it only in its text. The
// suffix test works because CloudError::unreachable puts the reason last; words added after the
// reason would make this answer false.
bool may_have_been_applied(const CloudError& error) {
  return error.stopped == StoppedSave::after_sending ||
         (error.kind == CloudErrorKind::unreachable && error.text.ends_with(went_out_sentence));
}

bool safe_header_value(std::string_view value) {
  // The length 3 is needed: built from the bare literal, the view would end at the NUL and search
  // for CR and LF only.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

Outcome perform_mapped(CloudConnection& conn, const HttpRequest& request, std::stop_token stop,
                       const Secrets& secrets) {
  return map_exchange(conn.http().perform(request, stop), secrets);
}

// The order of the tests decides the error: a stop wins over the other marks, and only a failure
// with none of them counts as unreachable. Any status outside 400 to 599 is an answer here, so a
// 302 reaches the caller as a CloudAnswer.
Outcome map_exchange(std::expected<HttpResponse, TransportFailure> response, const Secrets& secrets) {
  if (!response) {
    if (response.error().stopped) return std::unexpected(stopped_error(response.error().sent));
    if (response.error().too_large) return std::unexpected(CloudError::server_failed(response.error().text));
    if (response.error().after_headers)
      return std::unexpected(CloudError::server_failed(cut_short_sentence(response.error().text)));
    return std::unexpected(CloudError::unreachable(response.error().text));
  }
  if (response->status >= 400 && response->status <= 599)
    return std::unexpected(map_refusal(response->status, response->body, secrets));
  return CloudAnswer{response->status, std::move(response->body)};
}

// The connection's tasks run on the process's pool; the connection counts
// them so that it outlives every one.
struct CloudConnection::Workers {
  std::mutex mutex;  // guards running
  std::condition_variable done;
  std::size_t running = 0;
};

CloudConnection::CloudConnection(std::string base, LogHook log, HttpSettings http)
    : base_(std::move(base)), log_(std::move(log)), http_(http), workers_(std::make_unique<Workers>()) {}

// The stop must come before the wait, or quitting would last as long as the slowest transfer. With
// no task running the wait returns at once.
CloudConnection::~CloudConnection() {
  stop_transfers();
  std::unique_lock lock(workers_->mutex);
  workers_->done.wait(lock, [&] { return workers_->running == 0; });
}

// The hold points to nothing; only its deleter matters, and a shared_ptr runs it even for a null
// pointer. Copies of one hold count as one task, which ends with the last copy. The lock is
// released before the shared_ptr is built because a failed allocation there runs the deleter at
// once, and the deleter takes the same mutex.
std::shared_ptr<void> CloudConnection::hold_for_task() {
  {
    std::lock_guard lock(workers_->mutex);
    ++workers_->running;
  }
  return std::shared_ptr<void>(nullptr, [w = workers_.get()](void*) {
    std::lock_guard lock(w->mutex);
    // Notified under the lock: otherwise the destructor could see zero, finish and free the
    // Workers before notify_all is called on it.
    if (--w->running == 0) w->done.notify_all();
  });
}

void CloudConnection::log(LogLevel level, std::string_view event, std::string_view message,
                          const Json& context) const {
  if (!log_) return;
  try {
    log_(level, event, message, context);
  } catch (...) {
    // A failing log never fails a request.
  }
}

namespace {

std::uint64_t elapsed_ms(const CloudConnection& conn, Clock::time_point start) {
  const auto now = conn.now();
  // A clock given to set_clock may run backwards. Without this test, 5 ms before the start would
  // be logged as 18446744073709551611.
  if (now < start) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

LogLevel level_of(CloudErrorKind kind) {
  switch (kind) {
    case CloudErrorKind::signed_out:
      return LogLevel::info;
    case CloudErrorKind::not_found:
    case CloudErrorKind::conflict:
    case CloudErrorKind::refused:
      return LogLevel::warn;
    default:
      return LogLevel::error;
  }
}

// A request that can't be built returns before anything is sent and leaves `left` as it was. When
// `left` comes back true, the outcome is only the caller's stopped error, not the fate of the
// write.
Outcome attempt(CloudConnection& conn, const CloudRequest& request, Clock::time_point start,
                std::stop_token stop, bool& left) {
  auto http = http_request_for(conn, request);
  if (!http) return std::unexpected(std::move(http.error()));
  const Secrets secrets = secrets_of(request);
  if (request.method == Method::get) return perform_mapped(conn, *http, stop, secrets);
  auto written = send_write(conn, std::move(*http), CarriedKind::json,
                            WriteNames{request.method, request.path, start, secrets}, stop);
  left = written.left;
  return map_exchange(std::move(written.exchange), secrets);
}

// What every line of a request's road opens its context with.
Json request_context(const CloudConnection& conn, Method method, std::string_view path,
                     Clock::time_point start) {
  Json context = Json::object();
  context["method"] = method_text(method);
  context["path"] = path;
  context["ms"] = elapsed_ms(conn, start);
  return context;
}

void log_api_left(const CloudConnection& conn, Method method, std::string_view path,
                  Clock::time_point start) {
  conn.log(LogLevel::info, "api-left",
           fmt::format("{} {}: its caller gave up; the save goes on without it", method_text(method), path),
           request_context(conn, method, path, start));
}

// A save cut off past the bound of given-up ones is no failure to reach the
// server: the line says whether the server may have it.
void log_cut_off(const CloudConnection& conn, const WriteNames& names, const TransportFailure& failure) {
  Json context = request_context(conn, names.method, names.path, names.start);
  // CutOff::no doesn't get here, as send_write's callback tests for it first; it would be logged
  // as before-sending.
  context["cut"] = failure.cut_off == CutOff::after_sending ? "after-sending" : "before-sending";
  context["carried"] = true;
  conn.log(
      LogLevel::warn, "api-failed",
      fmt::format("{} {}: its caller gave up, and {}", method_text(names.method), names.path, failure.text),
      context);
}

}  // namespace

// The path must arrive already encoded: a space would end the target in an HTTP/1.1 request line,
// so "/find?q=a b" is refused while "/find?q=a%20b" passes.
std::expected<HttpRequest, CloudError> http_request_for(const CloudConnection& conn,
                                                        const CloudRequest& request) {
  // A token or path that could end a header line never goes out.
  if ((request.token && !safe_header_value(*request.token)) || !safe_header_value(request.path) ||
      request.path.find_first_of(" \t") != std::string::npos)
    return std::unexpected(CloudError::server_failed("the request can't be sent as it stands"));
  HttpRequest http;
  http.method = std::string(method_text(request.method));
  http.url = conn.base() + request.path;
  http.timeout = request.timeout;
  if (request.token) http.headers.emplace_back("Authorization", "Bearer " + *request.token);
  if (request.body) {
    // With `replace`, invalid UTF-8 in a string goes out as the replacement character; the default
    // handler would throw from here.
    http.body = request.body->dump(-1, ' ', false, Json::error_handler_t::replace);
    http.headers.emplace_back("Content-Type", "application/json");
  }
  return http;
}

Secrets secrets_of(const CloudRequest& request) {
  Secrets secrets = request.secrets;
  if (request.token) secrets.push_back(*request.token);
  return secrets;
}

// Only a GET is repeated, since a failed write may already have been applied. The kind decides,
// not the status: a 404 with a readable sentence is not_found and final, but a 404 without one is
// mapped to server_failed and is sent again.
bool repeats_once(const CloudRequest& request, const Outcome& outcome) {
  return request.method == Method::get && !outcome &&
         (outcome.error().kind == CloudErrorKind::unreachable ||
          outcome.error().kind == CloudErrorKind::server_failed);
}

void log_api_failed(const CloudConnection& conn, Method method, std::string_view path,
                    Clock::time_point start, const CloudError& error, bool carried) {
  Json context = request_context(conn, method, path, start);
  LogLevel level = level_of(error.kind);
  // A stopped save gets "stopped" in place of "refused", and warn in place of the error level its
  // unreachable kind would give.
  if (error.stopped == StoppedSave::no) {
    context["refused"] = log_label(error.kind);
  } else {
    context["stopped"] = error.stopped == StoppedSave::after_sending ? "after-sending" : "before-sending";
    level = LogLevel::warn;
  }
  if (carried) context["carried"] = true;
  conn.log(level, "api-failed", error.text, context);
}

void log_api_answered(const CloudConnection& conn, Method method, std::string_view path,
                      Clock::time_point start, const Outcome& outcome, bool carried) {
  if (!outcome) {
    log_api_failed(conn, method, path, start, outcome.error(), carried);
    return;
  }
  log_answer(conn, method, path, start, outcome->status, outcome->body.size(), carried);
}

void log_write_outcome(const CloudConnection& conn, Method method, std::string_view path,
                       Clock::time_point start, const Outcome& outcome, bool left) {
  if (!left) log_api_answered(conn, method, path, start, outcome);
}

void log_answer(const CloudConnection& conn, Method method, std::string_view path, Clock::time_point start,
                std::uint16_t status, std::size_t bytes, bool carried) {
  Json context = request_context(conn, method, path, start);
  context["status"] = status;
  context["bytes"] = bytes;
  if (carried) context["carried"] = true;
  conn.log(LogLevel::info, "api-answered", fmt::format("{} {} {}", method_text(method), path, status),
           context);
}

Written send_write(CloudConnection& conn, HttpRequest request, CarriedKind kind, const WriteNames& names,
                   std::stop_token stop, std::optional<UploadPieces> pieces) {
  if (!tasks::editing_on_this_thread()) {
    // The request only borrows the pieces. They live in this call's parameter, which outlasts the
    // blocking perform.
    if (pieces) request.pieces = &*pieces;
    return {conn.http().perform(request, stop)};
  }
  if (stop.stop_requested()) return {stopped_exchange()};
  // Told on the carrier's thread, which ends before the connection's log
  // and clock go.
  LeftTelling telling;
  // The names are copied because this may run after send_write has returned and the caller's
  // WriteNames is gone.
  telling.goes_on = [&conn, names] { log_api_left(conn, names.method, names.path, names.start); };
  telling.ended = [&conn, names](Exchange exchange) {
    if (!exchange && exchange.error().cut_off != CutOff::no) {
      log_cut_off(conn, names, exchange.error());
      return;
    }
    Outcome outcome = map_exchange(std::move(exchange), names.secrets);
    log_api_answered(conn, names.method, names.path, names.start, outcome, true);
  };
  // The carrier gets the connection's shutdown token rather than `stop`, so a caller who gives up
  // can't abort the write. The request and pieces are moved in, since the write may outlive this
  // call.
  auto carried =
      conn.http().carry(std::move(request), kind, std::move(pieces), tasks::pin_edit_keys_held_here(),
                        conn.shutdown_token(), std::move(telling));
  if (auto outcome = carried.wait(stop)) return {std::move(*outcome)};
  // The wait ended by `stop`. If the write goes on, the carrier logs it; if not, `left` is false
  // and the caller logs the stopped save.
  return {stopped_exchange(), carried.goes_on()};
}

Outcome send_cloud_request(CloudConnection& conn, const CloudRequest& request, std::stop_token stop) {
  auto start = conn.now();
  bool left = false;
  Outcome outcome = attempt(conn, request, start, stop, left);
  log_write_outcome(conn, request.method, request.path, start, outcome, left);
  // The stop is tested first because a stopped GET also has the kind unreachable, and repeats_once
  // alone would send it again.
  if (stop.stop_requested() || !repeats_once(request, outcome)) return outcome;
  // The clock restarts, so a 503 followed by a 200 logs two lines, each with its own time. Each
  // attempt is also given the full timeout: two of 20 seconds by default.
  start = conn.now();
  outcome = attempt(conn, request, start, stop, left);
  log_api_answered(conn, request.method, request.path, start, outcome);
  return outcome;
}

}  // namespace plovern_lib::cloud

#pragma once

// The connection to the maker's server: its base address, the shared HTTP
// client, the table of GETs in flight and the request log. One request's
// road: send_shared_request -> send_cloud_request -> one or two attempts.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/cloud/error.h"
#include "desktop/cloud/http.h"
#include "desktop/cloud/log_hook.h"
#include "desktop/tasks/single_flight.h"
#include "json/json.h"

namespace plovern_lib::cloud {

enum class Method : std::uint8_t { get, post, put, delete_, patch, head, options };
std::string_view method_text(Method method);

inline constexpr std::chrono::milliseconds json_timeout{20'000};
inline constexpr std::chrono::milliseconds bytes_timeout{600'000};

// How a GET meets identical GETs in flight: it joins one, or (fresh) it is
// sent anew, since one in flight may be answered from before a change the
// caller knows was saved; later identical GETs join the fresh one.
enum class Sharing : std::uint8_t { join, fresh };

struct CloudRequest {
  std::optional<plovern_core::json::Json> body;
  std::chrono::milliseconds timeout = json_timeout;
  Method method = Method::get;
  // After the base address, starting with "/", query included.
  std::string path;
  // The bearer token; none before sign-in.
  std::optional<std::string> token;
  // What the body carries that no failure may show: cut, with the token,
  // from every failure of this request before it is logged or answered, so
  // that a server that quotes back what it was sent shows none of them.
  Secrets secrets = {};
  Sharing sharing = Sharing::join;
};

struct CloudAnswer {
  std::uint16_t status = 0;
  std::string body;
  bool operator==(const CloudAnswer&) const = default;
};

using Outcome = std::expected<CloudAnswer, CloudError>;
// One outcome read by every caller that shared its exchange: a large body is
// held once, whoever reads it, and goes with the last reader.
using SharedOutcome = std::shared_ptr<const Outcome>;
using Clock = std::chrono::steady_clock;

class CloudConnection {
 public:
  // base: scheme and host, no final slash ("https://api.example"; in tests
  // the stand-in's "http://127.0.0.1:port").
  explicit CloudConnection(std::string base, LogHook log = {}, HttpSettings http = {});
  // Stops the shared transfers still running and waits for them.
  ~CloudConnection();
  CloudConnection(const CloudConnection&) = delete;
  CloudConnection& operator=(const CloudConnection&) = delete;

  const std::string& base() const { return base_; }
  HttpClient& http() { return http_; }
  void log(LogLevel level, std::string_view event, std::string_view message,
           const plovern_core::json::Json& context) const;
  Clock::time_point now() const { return clock_ ? clock_() : Clock::now(); }
  // Tests set the clock the log's "ms" is measured with.
  void set_clock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  // send_shared_request's GETs in flight, by path and token (see inflight.cpp).
  using InFlight = tasks::SingleFlight<SharedOutcome, std::string>;
  InFlight& inflight() { return inflight_; }
  std::stop_token shutdown_token() const { return shutdown_.get_token(); }
  // At quit: every transfer stops, a save under an edit key and an upload
  // among them, and any sent later stops at once.
  void stop_transfers() { shutdown_.request_stop(); }
  // Counts a shared transfer while the returned hold lives: the connection
  // outlives every one.
  std::shared_ptr<void> hold_for_task();

 private:
  std::string base_;
  // Before http_: the carrier's thread logs through them until http_ is gone.
  LogHook log_;
  std::function<Clock::time_point()> clock_;
  HttpClient http_;
  InFlight inflight_;
  std::stop_source shutdown_;
  struct Workers;
  std::unique_ptr<Workers> workers_;
};

// One exchange, logged, the request's secrets cut from its failure; a failed GET (Unreachable or
// ServerFailed) is sent once more at once. Stopping `stop` aborts the transfer.
Outcome send_cloud_request(CloudConnection& conn, const CloudRequest& request, std::stop_token stop = {});

// As send_cloud_request, but identical GETs in flight (same path with query,
// same token) share one exchange. Each caller waits on its own: stopping one
// caller's token ends its wait only, never the transfer the others wait on.
// A fault of the exchange (an allocation that failed) is thrown to each.
Outcome send_shared_request(CloudConnection& conn, const CloudRequest& request, std::stop_token stop = {});
// The same, the outcome shared rather than copied: for a caller that only
// reads the body.
SharedOutcome send_shared_answer(CloudConnection& conn, const CloudRequest& request,
                                 std::stop_token stop = {});

// "api-answered" for an answer, else log_api_failed. `carried`: the line of
// a save's end that the carrier tells, its caller having left.
void log_api_answered(const CloudConnection& conn, Method method, std::string_view path,
                      Clock::time_point start, const Outcome& outcome, bool carried = false);
// "api-answered" for an answer of that status and body size.
void log_answer(const CloudConnection& conn, Method method, std::string_view path, Clock::time_point start,
                std::uint16_t status, std::size_t bytes, bool carried = false);
// "api-failed" at the variant's level.
void log_api_failed(const CloudConnection& conn, Method method, std::string_view path,
                    Clock::time_point start, const CloudError& error, bool carried = false);

// A write as its log lines name it: the caller's line, and the carrier's
// for one whose caller left it once sent.
struct WriteNames {
  Method method = Method::put;
  std::string path;
  Clock::time_point start;
  Secrets secrets = {};
};
struct Written {
  std::expected<HttpResponse, TransportFailure> exchange;
  // Its caller gave up once it was sent: the exchange answers stopped, and
  // the carrier tells what became of it: "api-left" (info) once it knows the
  // save goes on, then its end; or, for one cut off past the bound of
  // given-up saves, that alone (warn, whether it had gone out).
  bool left = false;
};
// The caller's one line of a write: its outcome; none when it left the
// write to the carrier.
void log_write_outcome(const CloudConnection& conn, Method method, std::string_view path,
                       Clock::time_point start, const Outcome& outcome, bool left);

// The error a stopped caller gets; of a save (`sent` told), one saying
// whether any of it had gone out, never that the server could not be
// reached.
CloudError stopped_error(Sent sent = Sent::untold);

// Whether the error says the request went out, whole or in part, with no
// answer, so that the server may have applied it.
bool may_have_been_applied(const CloudError& error);

// Sends a write (a JSON request or an upload, whose body may be in
// `pieces`). One sent while this thread holds an edit key is never
// abandoned once sent: the server may still apply it, and the key's next
// holder would read before it lands and be undone by it. So it goes to the
// HTTP client's carrier, pinning the thread's edit keys until it has ended:
// a stop of `stop` ends only the caller's wait (answered as stopped; before
// the write is sent, nothing is sent), the caller's thread and its place go
// at once, and only the connection's end (the process's quit) aborts the
// write; its own time limit still holds, counted from now. Other writes
// simply stop on `stop`.
Written send_write(CloudConnection& conn, HttpRequest request, CarriedKind kind, const WriteNames& names,
                   std::stop_token stop, std::optional<UploadPieces> pieces = std::nullopt);

// True for a header value from outside that may be sent: no CR, LF or NUL.
bool safe_header_value(std::string_view value);

// Sends one exchange and maps its failure or refusal to a `CloudError`,
// `secrets` (those of secrets_of) cut from what the server said.
Outcome perform_mapped(CloudConnection& conn, const HttpRequest& request, std::stop_token stop,
                       const Secrets& secrets);
// The mapping itself, for an exchange made another way.
Outcome map_exchange(std::expected<HttpResponse, TransportFailure> response, const Secrets& secrets);
// The HTTP exchange of a cloud request (address, bearer token, JSON body),
// or the failure of one that cannot be sent as it stands.
std::expected<HttpRequest, CloudError> http_request_for(const CloudConnection& conn,
                                                        const CloudRequest& request);
// Every secret a request carries: those of its body and the session token
// it sends as its bearer. Every road of a request maps its failure with them.
Secrets secrets_of(const CloudRequest& request);
// Whether a failed attempt is sent once more at once: a GET that could not
// reach the server or that the server failed.
bool repeats_once(const CloudRequest& request, const Outcome& outcome);

}  // namespace plovern_lib::cloud

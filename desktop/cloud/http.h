#pragma once

// The HTTP client under every cloud request: blocking libcurl transfers with
// TLS verification on, HTTP/2 allowed, paths sent exactly as built, and a
// std::stop_token checked while a transfer runs.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plovern_lib::cloud {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to ASCII case.
bool ascii_iequals(std::string_view a, std::string_view b);
// The first header of that name, in any case.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// A body handed over in pieces with a callback before each one.
struct UploadPieces {
  static constexpr std::size_t piece_size = 262'144;
  std::string data;
  std::function<void(std::uint64_t)> progress;
};

// An answer body is held in memory whole; past this many bytes (counted as
// they arrive, after any decompression) the transfer stops.
inline constexpr std::size_t max_answer_bytes = 64u << 20;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order, after those curl adds itself.
  Headers headers;
  // Sent as one piece when present.
  std::optional<std::string> body;
  // Sent in pieces when present (body is then ignored).
  UploadPieces* pieces = nullptr;
  std::chrono::milliseconds timeout{20'000};
  // No byte of the answer (head or body) for this long ends the exchange.
  std::optional<std::chrono::milliseconds> stall;
  std::size_t max_body = max_answer_bytes;
  // Reaching `max_body` ends the body instead of failing it: each piece is
  // taken whole, and once `max_body` bytes or more are held the transfer
  // stops and what is held is the answer's body.
  bool keep_at_cap = false;
  // A 2xx answer whose Content-Length is over max_body fails before any of
  // its body is read.
  bool refuse_long_announcement = false;
  // Where a part of a file was asked but the answer is a 200 carrying the
  // whole file (a server that ignores Range): only bytes `first` to `last`
  // of it are held, the rest counted as it passes, and once the part is held
  // and the answer's Content-Length gives the whole's length the transfer
  // ends there. The answer's `whole_length` then says how long the whole is.
  struct Part {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
  };
  std::optional<Part> part_of_whole;
  // With `part_of_whole`, for a 200 that does not say its length: asked
  // with the count of the whole's bytes that have passed, as they come and
  // while the exchange waits for more; true ends the transfer there, the
  // answer kept with that count as its `whole_length`. A caller that knows
  // how long the file should be learns that it is longer without reading,
  // or waiting for, the rest.
  std::function<bool(std::uint64_t passed)> whole_past;
  // Takes a 2xx answer's body piece by piece as it arrives instead of
  // holding it (`max_body` then does not apply); answering false aborts
  // the exchange.
  std::function<bool(std::string_view piece)> take_body;
  // Bytes curl takes from the connection at a time; 0 leaves its default
  // (16 KiB). A large download asks for more: fewer reads and hand-overs.
  std::size_t receive_buffer = 0;
  // Asked, once the connection is made or reused, whether the peer's
  // address ("127.0.0.1", "::1") may be talked to; a refusal aborts the
  // exchange and becomes the failure's text. None: every peer may.
  std::function<std::optional<std::string>(std::string_view peer_ip)> refuse_peer;
};

struct HttpResponse {
  std::uint16_t status = 0;
  // The final answer's headers, names as sent.
  Headers headers;
  std::string body;
  // Set for a 200 read with `part_of_whole`: the whole body's length.
  std::optional<std::uint64_t> whole_length;

  // First header of that name (case-insensitive).
  std::optional<std::string> header(std::string_view name) const;
};

// Whether a carried exchange was cut off past the bound of given-up ones,
// and whether any of its request had gone out by then.
enum class CutOff : std::uint8_t { no, before_sending, after_sending };

// Of a request other than a GET that ended with no answer (failed, stopped
// or cut off): whether any of it had gone out, so that the server may have
// applied it. A GET's is `untold`: reading again is always safe.
enum class Sent : std::uint8_t { untold, none, some };

// "the request went out but no answer came, so the server may have applied it"
extern const std::string_view went_out_sentence;

struct TransportFailure {
  // The answer's status and headers had come before it failed.
  bool after_headers = false;
  bool stopped = false;
  // The body passed `max_body`; the text names the cap.
  bool too_large = false;
  // The failure's text and its causes, without the address or host.
  std::string text;
  // The answer's status, when its headers had come.
  std::uint16_t status = 0;
  // `refuse_peer` refused the peer; the text is its sentence.
  bool peer_refused = false;
  // The length an answer refused by `refuse_long_announcement` announced.
  std::optional<std::uint64_t> announced_length;
  // Nothing came for the request's `stall`; the text says how long.
  bool stalled = false;
  CutOff cut_off = CutOff::no;
  Sent sent = Sent::untold;
};

struct HttpSettings {
  std::chrono::milliseconds connect_timeout{5'000};
  // The whole exchange of a JSON request, and of a byte download or upload.
  std::chrono::milliseconds json_timeout{20'000};
  std::chrono::milliseconds bytes_timeout{600'000};
  // A byte download with nothing received for this long ends, however long
  // its whole exchange may run.
  std::chrono::milliseconds stall_limit{30'000};
  // A save is never sent twice, so one written to a kept connection that
  // the server closes as idle at that moment ends with no answer: a save
  // takes a kept connection only while it has been idle for less than this
  // (counted in whole seconds, as curl counts it), well inside the shortest
  // idle limits servers keep (5 s), and otherwise a fresh one.
  std::chrono::seconds save_reuse_within{2};
  // Certificates to trust instead of the system's (tests' own servers).
  std::optional<std::string> ca_file;
};

using Exchange = std::expected<HttpResponse, TransportFailure>;
// What an exchange stopped before its end answers: of a request other than
// a GET, whether any of it had gone out.
Exchange stopped_exchange(Sent sent = Sent::untold);

// Whether libcurl may send the request again by itself, on a fresh
// connection, when a reused one ended before any answer: only a GET may go
// out twice.
bool may_go_out_twice(const HttpRequest& request);

// What a carried exchange is: an upload (a file's bytes, under its long
// time limit) or a JSON save. Each waits for room behind its own kind only.
enum class CarriedKind : std::uint8_t { json, upload };

// What the carrier tells, on its own thread, of an exchange whose caller
// left it once sent.
struct LeftTelling {
  // The leaving has been counted and the exchange goes on: it is not among
  // those cut off past the bound, nor being stopped.
  std::function<void()> goes_on;
  // Its end, a cut-off among them (TransportFailure::cut_off).
  std::function<void(Exchange)> ended;
};

// An exchange handed to the client's carrier (HttpClient::carry), awaited by
// the one who handed it over for as long as they still want its answer.
class CarriedExchange {
 public:
  // The outcome once the exchange has ended; none when `stop` fires first.
  // An exchange not yet started then is dropped unsent; a started one is
  // carried on to its end. A fault of the exchange (an allocation that
  // failed) is thrown here. Called once.
  std::optional<Exchange> wait(std::stop_token stop);
  // Once `wait` has answered none: whether the exchange had been sent and
  // was left to the carrier, which then tells what became of it. A caller
  // stopped once the exchange itself is being stopped (the process's quit)
  // does not leave: it waits the moment that takes and gets the stop.
  bool goes_on() const { return goes_on_; }

  struct State;
  explicit CarriedExchange(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
  bool goes_on_ = false;
};

// Shared by every request; keeps its handles (and their connections) for reuse.
class HttpClient {
 public:
  explicit HttpClient(HttpSettings settings = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  std::expected<HttpResponse, TransportFailure> perform(const HttpRequest& request,
                                                        std::stop_token stop = {});

  // Several exchanges at once on one curl multi handle, on the calling
  // thread: `next` hands out the next request to start (none: nothing more
  // for now), `done` takes each answer as it completes and answers whether
  // to go on. At most `in_flight` run at once. When `done` answers false or
  // `stop` is stopped, what still runs is aborted and gets no `done`, and
  // nothing more starts. A request stays the caller's until its `done`.
  // With `lanes` above 1 the exchanges are shared out among that many
  // multi handles, each on a thread of its own (the calling one among
  // them), so that one core's copying does not bound a large download;
  // `next` and `done` still run one at a time.
  struct Batch {
    std::function<const HttpRequest*()> next;
    std::function<bool(const HttpRequest&, std::expected<HttpResponse, TransportFailure>)> done;
  };
  void perform_batch(Batch& batch, std::size_t in_flight, std::stop_token stop = {}, std::size_t lanes = 1);
  const HttpSettings& settings() const { return settings_; }

  // Runs `request` to its end on the client's carrier, whoever still waits
  // for it: one thread of the client's drives every carried exchange on one
  // multi handle, so that exchanges whose callers gave up hold no thread of
  // theirs. One whose caller waits starts at once while fewer than
  // `carried_at_once` of its kind whose callers wait are running; past that
  // it waits, unsent, behind its own kind only, in the order they came, and
  // is dropped unsent if its caller leaves first. Of the started ones whose
  // callers left, at most `carried_at_once` go on: the one given up past
  // that is cut off (its transfer aborted, its connection and body freed),
  // its `hold` kept until its time limit would have ended it if any of the
  // request may have reached the server, else let go at once.
  // `request.timeout` counts from now: the transfer gets what remains, and
  // one that could not be sent within it fails unsent, as a timeout.
  // `pieces`, when given, is sent as the request's body in pieces; its
  // progress callback is called only while the caller waits. `hold` goes
  // once the exchange has ended or been dropped. `left` is told of an
  // exchange whose caller left it sent. `stop` aborts it, sent or not, and
  // lets its hold go (the process's end).
  static constexpr std::size_t carried_at_once = 64;
  CarriedExchange carry(HttpRequest request, CarriedKind kind, std::optional<UploadPieces> pieces,
                        std::shared_ptr<void> hold, std::stop_token stop, LeftTelling left = {});
  // Exchanges handed to the carrier whose transfer has not ended, started
  // or not.
  std::size_t carried() const;
  // Holds of exchanges cut off, kept until their time limits.
  std::size_t kept_after_cut() const;

 private:
  // One multi handle's share of a batch, on the calling thread.
  void run_lane(Batch& batch, std::size_t in_flight, std::stop_token stop);
  struct Pool;
  struct Carrier;
  HttpSettings settings_;
  std::unique_ptr<Pool> pool_;
  // Made with the first carried exchange; gone (its thread stopped, what it
  // still carries aborted) before the pool.
  Carrier& carrier_of_client() const;
  mutable std::unique_ptr<Carrier> carrier_;
  mutable std::once_flag carrier_made_;
};

// "the server's answer is larger than 64 MiB"
std::string too_large_sentence(std::size_t cap);
// "the server sent nothing for 30 seconds"
std::string stall_sentence(std::chrono::milliseconds stall);

// Removes the address and the host from a failure text, then joins it with
// its causes by ": ", leaving out a text another one holds.
std::string failure_text(std::vector<std::string> texts, std::string_view url);

// The host part of an address ("127.0.0.1" of "http://127.0.0.1:8080/x").
std::string_view host_of(std::string_view url);

// Sets up libcurl once per process.
void ensure_curl_global();

}  // namespace plovern_lib::cloud

#pragma once

// A programmable stand-in of the maker's cloud server on 127.0.0.1, for tests.
//
//   testing::CloudServer server;
//   server.on("GET", "/v1/me", testing::Reply::json(200, R"({"id":"u1",...})"));
//   server.once("GET", "/v1/orgs", testing::Reply::json(503, "{}"));   // first call only
//   server.on("POST", "/v1/orgs", [](const testing::Recorded& r) { return testing::Reply::json(200, r.body);
//   });
//   ... server.url() is the base address; server.requests() what came in.
//
// Routes match the method and the raw path (the target before "?", with its
// percent-encoding as sent). Replies go out exactly as programmed (a Range
// header is the handler's to answer). A route added with once() answers one request,
// then the next matching route answers. Unknown requests get 404 with a
// readable refusal naming them (or what otherwise() answers).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plovern_testing {

struct TlsFiles;

struct Recorded {
  std::string method;
  // The raw target as sent: path and query, percent-encoding kept.
  std::string target;
  // Header names as sent (ordered by name, case-insensitively).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // A body the stand-in counted and hashed as it arrived instead of keeping
  // it (see CloudServer::count_bodies_over); `body` is then empty.
  struct Counted {
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0;
    bool operator==(const Counted&) const = default;
  };
  std::optional<Counted> counted;

  // The raw path (the target before "?").
  std::string path() const;
  std::optional<std::string> header(std::string_view name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers = {};
  // Waited before answering.
  std::chrono::milliseconds delay{0};
  // Held until release_held() (or the server stops) before answering.
  bool hold = false;
  // Send the headers with the full length but only this many body bytes,
  // then (unless stall) close the connection.
  std::optional<std::size_t> cut_at = std::nullopt;
  // After cut_at bytes, wait until the server stops instead of closing.
  bool stall = false;
  // Sent without a length (chunked): `body`, or its first cut_at bytes, then
  // the end, or with stall a wait until the server stops.
  bool unsized = false;
  // Sent instead of `body`: this many bytes of a served file (file_bytes)
  // from `generated_from`, made as they go out, so a large answer takes no
  // memory.
  std::optional<std::uint64_t> generated_length = std::nullopt;
  std::uint64_t generated_from = 0;
  // Called once a generated body has gone out whole or its sending ended,
  // so a caller can count the bodies on their way at once.
  std::function<void()> sent = nullptr;

  static Reply json(int status, std::string body);
  static Reply text(int status, std::string body, std::string content_type = "text/html");
  // {"error": text}
  static Reply refusal(int status, std::string_view text);
};

using Handler = std::function<Reply(const Recorded&)>;

// A file of the library as the stand-in serves it, its bytes made from
// their offsets (file_bytes) so a large file takes no memory of its own.
struct ServedFile {
  enum class Mode {
    ranges,         // 206 "bytes a-b/N" for one range, 416 "bytes */N" past the end
    ignores_range,  // 200 with the whole file, whatever was asked
    star_total,     // 206 "bytes a-b/*"
    short_block,    // as ranges, but block `short_block` comes one byte short
    bare_416,       // as ranges, but past the end a 416 without its size
  };
  std::uint64_t size = 0;
  Mode mode = Mode::ranges;
  std::uint64_t short_block = 0;
  std::string content_type = "application/pdf";
};
// `count` bytes of a served file from offset `from`.
std::string file_bytes(std::uint64_t from, std::uint64_t count);

// A hash of bytes taken in pieces of any size (the same bytes cut another
// way hash the same), quick enough for a GiB.
class ContentHash {
 public:
  void add(std::string_view bytes);
  std::uint64_t value() const;

 private:
  void mix(std::uint64_t word);
  std::uint64_t state_ = 14695981039346656037ull;
  std::uint64_t length_ = 0;
  unsigned char tail_[8] = {};
  std::size_t pending_ = 0;
};
// The handler serving it; a Range it cannot read gets the whole file.
Handler serve_file(ServedFile file);

class CloudServer {
 public:
  // Each connection kept open or answer held takes one of `threads`.
  explicit CloudServer(std::size_t threads = 16);
  // Speaks HTTPS with this certificate; url() then starts "https://".
  CloudServer(std::size_t threads, const TlsFiles& tls);
  // Listens on this port of 127.0.0.1 (0: any free one); throws when it can't.
  CloudServer(std::size_t threads, int port);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string url() const;
  int port() const;

  void on(std::string method, std::string raw_path, Reply reply);
  void on(std::string method, std::string raw_path, Handler handler);
  void once(std::string method, std::string raw_path, Reply reply);
  void once(std::string method, std::string raw_path, Handler handler);
  // Answers what no route matches, in place of the 404 refusal naming it.
  void otherwise(Handler handler);

  // Every request so far, in the order they arrived.
  std::vector<Recorded> requests() const;
  // Those that came after the first `before` (a count taken earlier).
  std::vector<Recorded> requests_since(std::size_t before) const;
  std::size_t count(std::string_view method, std::string_view raw_path) const;
  // Waits (up to `limit`) until at least n requests have arrived; the
  // default is long because a loaded machine can hold a thread for seconds.
  bool wait_for_requests(std::size_t n,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(30'000)) const;
  // PUT bodies longer than `bytes` are counted and hashed as they arrive,
  // never kept (Recorded::counted); a stand-in for GiB uploads.
  void count_bodies_over(std::uint64_t bytes);

  // Lets every held answer go (and those held later, until hold_again()).
  void release_held();
  void hold_again();

  void stop();

 private:
  CloudServer(std::size_t threads, const TlsFiles* tls, int port);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 on which nothing listens (connections are refused).
int closed_port();

}  // namespace plovern_testing

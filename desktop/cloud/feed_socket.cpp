/*
 * Opens the change feed's WebSocket over a connection that libcurl makes and this code then drives
 * by hand. `open_feed_socket` checks the path and token, connects, sends the upgrade and reads
 * until the response head is whole. A 101 that passes the handshake check yields the socket and a
 * frame reader; another status has its body read and turned into a `CloudError`. The connected
 * socket doesn't block, so sending and reading alternate with short polls that watch a deadline
 * and a stop token.
 */
#include "desktop/cloud/feed_socket.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>

#include "desktop/result.h"

namespace plovern_lib::cloud {

namespace {

// A non-zero answer makes curl give up with `CURLE_ABORTED_BY_CALLBACK`, which `connect` reports
// as a stop and not as a network failure.
int socket_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::stop_token*>(user)->stop_requested() ? 1 : 0;
}

// Polls can't see a stop token, so a wait is cut into slices of at most a second, after which the
// caller's loop looks again. With 2500 ms left it gives 1000, with 300 left 300, and once the
// deadline has passed 0, which polls without waiting.
int poll_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left, 1000));
}

// Bounds both how much of a refusal is awaited and how much is handed on.
constexpr std::size_t refusal_cap = 65'536;

// The body of a refused upgrade from what came after its head.
std::string refusal_body(const ws::ResponseHead& head, std::string bytes) {
  // Without chunking the bytes are the body. Otherwise the chunks are joined: in
  // "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, data starts at 3, the next size line is at
  // 3 + 5 + 2 = 10, and its 0 ends the loop with "hello". An unreadable size ends it too, keeping
  // what was joined.
  const auto te = head.header("Transfer-Encoding");
  if (!te || te->find("chunked") == std::string::npos) return bytes.substr(0, refusal_cap);
  std::string out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto eol = bytes.find("\r\n", at);
    if (eol == std::string::npos) break;
    std::size_t size = 0;
    try {
      // Base 16, and parsing stops at the first other character, so an extension as in "5;x=1" is
      // ignored.
      size = std::stoul(bytes.substr(at, eol - at), nullptr, 16);
    } catch (...) {
      break;
    }
    if (size == 0) break;
    at = eol + 2;
    // A last chunk that arrived in part gives the part that came.
    out.append(bytes, at, std::min(size, bytes.size() - at));
    at += size + 2;
  }
  return out.substr(0, refusal_cap);
}

}  // namespace

std::string authority_of(std::string_view base) {
  auto at = base.find("://");
  if (at != std::string_view::npos) base.remove_prefix(at + 3);
  base = base.substr(0, base.find_first_of("/?#"));
  if (const auto user = base.rfind('@'); user != std::string_view::npos) base.remove_prefix(user + 1);
  return std::string(base);
}

// Until the `FeedSocket` at the end takes the handle over, each failing return after its creation
// must clean it up itself.
std::expected<std::unique_ptr<FeedSocket>, CloudError> FeedSocket::connect(std::string_view base,
                                                                           std::chrono::milliseconds limit,
                                                                           const HttpSettings& settings,
                                                                           std::stop_token stop) {
  ensure_curl_global();
  CURL* h = curl_easy_init();
  if (!h)
    return std::unexpected(
        CloudError::server_failed("the connection can't be made (the HTTP client could not start)"));
  const std::string url(base);
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Perform then ends once the connection and its TLS handshake are done, without sending a
  // request.
  curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
  // The upgrade is an HTTP/1.1 exchange; if TLS settled on HTTP/2, the handwritten request would
  // not be understood.
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, settings.ca_file->c_str());
  // Keeps curl from using signals for timeouts, which is unsuited to a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  // Curl leaves the progress callback uncalled unless this is switched off, and a stop would then
  // go unseen while connecting.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &socket_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop);
  const CURLcode rc = curl_easy_perform(h);
  // The handle outlives this call but `errbuf` and `stop` don't, so curl must let go of them
  // before the return.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
  if (rc != CURLE_OK) {
    std::string why = rc == CURLE_ABORTED_BY_CALLBACK ? std::string("the connection was stopped")
                                                      : failure_text({curl_easy_strerror(rc), errbuf}, url);
    curl_easy_cleanup(h);
    return std::unexpected(CloudError::unreachable(why));
  }
  curl_socket_t fd = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &fd) != CURLE_OK || fd == CURL_SOCKET_BAD) {
    curl_easy_cleanup(h);
    return std::unexpected(CloudError::unreachable("the connection was lost as it was made"));
  }
  // The constructor is private, so `std::make_unique` can't reach it.
  return std::unique_ptr<FeedSocket>(new FeedSocket(h, fd));
}

// Closes the connection as well; `fd_` is borrowed from curl and must not be closed separately.
FeedSocket::~FeedSocket() {
  curl_easy_cleanup(static_cast<CURL*>(handle_));
}

// A send may take part of the bytes, so the view is moved past what went. Stop and deadline are
// looked at when the socket is full, not between sends that succeed.
Result<void> FeedSocket::send_all(std::string_view bytes, Clock::time_point deadline,
                                                      std::stop_token stop) {
  auto* h = static_cast<CURL*>(handle_);
  while (!bytes.empty()) {
    std::size_t sent = 0;
    const CURLcode rc = curl_easy_send(h, bytes.data(), bytes.size(), &sent);
    if (rc == CURLE_OK) {
      bytes.remove_prefix(sent);
      continue;
    }
    if (rc != CURLE_AGAIN) return std::unexpected(std::string(curl_easy_strerror(rc)));
    if (stop.stop_requested()) return std::unexpected(std::string("the app stopped"));
    if (Clock::now() >= deadline) return std::unexpected(std::string("it took too long"));
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, poll_ms(deadline));
  }
  return {};
}

// Reads until nothing is left, the peer closes, an error comes or `out` is large. `why` is set for
// `failed` alone, and bytes read before the failure stay in `out`.
FeedSocket::Read FeedSocket::read_some(std::string& out, std::string& why) {
  auto* h = static_cast<CURL*>(handle_);
  char buf[16384];
  bool any = false;
  while (true) {
    std::size_t n = 0;
    const CURLcode rc = curl_easy_recv(h, buf, sizeof buf, &n);
    if (rc == CURLE_AGAIN) return any ? Read::data : Read::would_block;
    if (rc != CURLE_OK) {
      why = curl_easy_strerror(rc);
      return Read::failed;
    }
    // Zero bytes without an error is the peer's close. If data came first it is handed over as
    // `data`, and the close is left for the next call to find.
    if (n == 0) return any ? Read::data : Read::closed;
    out.append(buf, n);
    any = true;
    // Hand over what came before reading on, so no one read grows unbounded.
    if (out.size() >= (1u << 20)) return Read::more;
  }
}

bool FeedSocket::wait_readable(Clock::time_point deadline, int wake_fd, std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int n = ::poll(p, wake_fd >= 0 ? 2 : 1, poll_ms(deadline));
    // A hang-up or error counts as readable, so the caller goes on to `read_some` and learns the
    // cause there. The socket is looked at before `wake_fd`, so it wins when both are ready.
    if (n > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
    if (n > 0 && wake_fd >= 0 && (p[1].revents & POLLIN)) return false;
    if (Clock::now() >= deadline) return false;
  }
  return false;
}

std::expected<FeedConnection, CloudError> open_feed_socket(std::string_view base, std::string_view path,
                                                           std::string_view token,
                                                           std::chrono::milliseconds connect_limit,
                                                           std::chrono::milliseconds limit,
                                                           const HttpSettings& settings,
                                                           std::stop_token stop) {
  const auto unsafe = [](std::string_view v) {
    // The explicit length of 5 is needed: taken as a plain C string the set would end at its NUL
    // and miss the space and the tab. Any of these could end the request line or a header early.
    return v.find_first_of(std::string_view("\r\n\0 \t", 5)) != std::string_view::npos;
  };
  if (unsafe(token) || unsafe(path))
    return std::unexpected(
        CloudError::server_failed("the connection can't be made (its request can't be sent as it stands)"));
  auto socket = FeedSocket::connect(base, connect_limit, settings, stop);
  if (!socket) return std::unexpected(std::move(socket.error()));
  const std::string key = ws::make_handshake_key();
  // Starts after connecting, so the whole opening may take up to `connect_limit` plus `limit`.
  const auto deadline = Clock::now() + limit;
  const std::string request = ws::upgrade_request(authority_of(base), path, token, key);
  if (auto sent = (*socket)->send_all(request, deadline, stop); !sent)
    return std::unexpected(CloudError::unreachable(sent.error()));

  std::string bytes;
  std::optional<ws::ResponseHead> head;
  while (!head) {
    // Three results: an error for a malformed head, an empty optional while more bytes are needed,
    // or the head. Parsing starts over from the first byte after each read.
    auto parsed = ws::parse_response_head(bytes);
    if (!parsed) return std::unexpected(CloudError::unreachable(parsed.error()));
    if (*parsed) {
      head = std::move(**parsed);
      break;
    }
    if (stop.stop_requested()) return std::unexpected(CloudError::unreachable("the app stopped"));
    if (Clock::now() >= deadline) return std::unexpected(CloudError::unreachable("it took too long"));
    if (!(*socket)->wait_readable(deadline, -1, stop)) continue;
    std::string why;
    const auto r = (*socket)->read_some(bytes, why);
    if (r == FeedSocket::Read::closed)
      return std::unexpected(CloudError::unreachable("the server closed the connection"));
    if (r == FeedSocket::Read::failed) return std::unexpected(CloudError::unreachable(why));
  }
  // One read may carry bytes beyond the head: the start of a refusal's body, or the first frames
  // after a 101.
  std::string rest = bytes.substr(head->length);

  if (head->status != 101) {
    // Read the body within the same limit, bounded; what came is what counts.
    std::optional<std::size_t> length;
    if (const auto cl = head->header("Content-Length")) {
      try {
        length = std::stoull(*cl);
      } catch (...) {
      }
    }
    // A Content-Length of 20 waits for 20 bytes, one of 1,000,000 for 65,536; a missing or
    // unreadable one also gives 65,536, so the close or the deadline usually ends the wait.
    const std::size_t want = std::min(length.value_or(refusal_cap), refusal_cap);
    const auto te = head->header("Transfer-Encoding");
    const bool chunked = !length && te && te->find("chunked") != std::string::npos;
    auto complete = [&] {
      if (rest.size() >= want) return true;
      return chunked && rest.find("0\r\n\r\n") != std::string::npos;
    };
    // Running out of time or losing the connection isn't reported here: the status is known, and
    // it tells the caller more than a timeout would.
    while (!complete() && !stop.stop_requested() && Clock::now() < deadline) {
      if (!(*socket)->wait_readable(deadline, -1, stop)) continue;
      std::string why;
      const auto r = (*socket)->read_some(rest, why);
      if (r == FeedSocket::Read::closed || r == FeedSocket::Read::failed) break;
    }
    // The token goes along as a secret, so a server that quotes it back doesn't carry it into the
    // error's text.
    return std::unexpected(
        map_refusal(head->status, refusal_body(*head, std::move(rest)), Secrets{std::string(token)}));
  }
  // A 101 alone isn't enough: the head is also checked against the key sent with this request.
  if (auto fits = ws::check_upgrade(*head, key); !fits)
    return std::unexpected(CloudError::unreachable(fits.error()));
  FeedConnection connection{std::move(*socket), ws::FrameReader()};
  // These bytes have left the socket and won't be read again, so without this the first frames
  // would be lost.
  connection.reader.feed(rest);
  return connection;
}

}  // namespace plovern_lib::cloud

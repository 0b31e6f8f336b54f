#include "testing/websocket_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "testing/tls_files.h"

namespace plovern_testing {

using Clock = std::chrono::steady_clock;

std::string websocket_accept(std::string_view key) {
  std::string joined(key);
  joined += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  // 20 digest bytes make 28 Base64 characters. EVP_EncodeBlock() also writes a zero after them,
  // which lands on the string's own terminator.
  std::string out(28, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, SHA_DIGEST_LENGTH);
  return out;
}

// Names match without regard to case, and the first match wins. The sizes are compared first
// because std::equal reads as many characters of name as k has.
std::optional<std::string> UpgradeRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() != name.size()) continue;
    if (std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return v;
  }
  return std::nullopt;
}

WsPeer::~WsPeer() {
  // SSL_set_fd() leaves the socket to its caller, so SSL_free() doesn't close it and close() is
  // needed in either case.
  if (ssl_) SSL_free(static_cast<SSL*>(ssl_));
  ::close(fd_);
}

ssize_t WsPeer::read_bytes(char* buf, std::size_t n) {
  if (!ssl_) return ::recv(fd_, buf, n, 0);
  const int got = SSL_read(static_cast<SSL*>(ssl_), buf, static_cast<int>(n));
  return got > 0 ? got : -1;
}

// Adds whatever arrives next to buffer_, perhaps less than wanted, so callers loop. False means
// that the server is stopping, the deadline has passed or the connection has ended.
bool WsPeer::fill(Clock::time_point deadline) {
  while (true) {
    if (*stopping_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // Bytes that OpenSSL has already decrypted don't show in poll(). After a 16 KiB record and
    // this 8 KiB buffer, the second half would otherwise wait for new traffic.
    const bool pending = ssl_ && SSL_pending(static_cast<SSL*>(ssl_)) > 0;
    if (!pending && ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50))) <= 0) continue;
    char buf[8192];
    const ssize_t got = read_bytes(buf, sizeof buf);
    if (got <= 0) return false;
    buffer_.append(buf, static_cast<std::size_t>(got));
    return true;
  }
}

// On failure buffer_ keeps what has come in. n = 0 succeeds at once, as an empty payload needs.
bool WsPeer::read_exact(std::string& out, std::size_t n, Clock::time_point deadline) {
  while (buffer_.size() < n)
    if (!fill(deadline)) return false;
  out = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return true;
}

std::optional<UpgradeRequest> WsPeer::read_request(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (buffer_.find("\r\n\r\n") == std::string::npos)
    if (!fill(deadline)) return std::nullopt;
  const auto end = buffer_.find("\r\n\r\n");
  UpgradeRequest req;
  req.raw = buffer_.substr(0, end + 4);
  // Only the head is taken; frames sent right behind it stay in buffer_ for receive().
  buffer_.erase(0, end + 4);
  std::string_view rest(req.raw);
  auto eol = rest.find("\r\n");
  req.request_line = std::string(rest.substr(0, eol));
  rest.remove_prefix(eol + 2);
  while (rest.size() > 2) {
    eol = rest.find("\r\n");
    const std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol + 2);
    const auto colon = line.find(':');
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    req.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  request_ = req;
  if (on_request_) on_request_(req);
  return req;
}

void WsPeer::send_raw(std::string_view bytes) {
  if (ssl_) {
    if (!bytes.empty()) SSL_write(static_cast<SSL*>(ssl_), bytes.data(), static_cast<int>(bytes.size()));
    return;
  }
  while (!bytes.empty()) {
    // send() may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns a
    // closed peer into an error instead of SIGPIPE, and the error just ends the sending.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Needs read_request() first: without it the key is empty and the answer won't match the client's.
// extra goes out in the same write as the answer, so frames can reach the client together with the
// 101.
void WsPeer::accept(std::string_view extra) {
  const std::string key = request_ ? request_->header("Sec-WebSocket-Key").value_or("") : "";
  std::string answer =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
      "Upgrade\r\nSec-WebSocket-Accept: " +
      websocket_accept(key) + "\r\n\r\n";
  answer.append(extra);
  send_raw(answer);
}

void WsPeer::accept_with(std::string_view accept_value) {
  send_raw(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
      "Upgrade\r\nSec-WebSocket-Accept: " +
      std::string(accept_value) + "\r\n\r\n");
}

// With stall, a body of "{}" goes out under a Content-Length of 1002 and the connection stays
// open, so the client waits for 1000 bytes that don't come.
void WsPeer::refuse(int status, std::string_view body, bool stall) {
  const std::size_t length = stall ? body.size() + 1000 : body.size();
  send_raw("HTTP/1.1 " + std::to_string(status) +
           " Refused\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n" + std::string(body));
  if (stall) idle();
}

void WsPeer::send_frame(std::uint8_t opcode, std::string_view payload, bool fin, bool masked) {
  std::string out;
  // A final text frame starts with 0x80 | 1 = 0x81.
  out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  const std::uint8_t mask_bit = masked ? 0x80 : 0;
  // Up to 125 the length fits in the second byte; 126 there announces two more bytes and 127
  // eight, highest first. 300 gives 126, 0x01, 0x2C; 70'000 gives 127 and 00 00 00 00 00 01 11 70.
  if (payload.size() < 126) {
    out.push_back(static_cast<char>(mask_bit | payload.size()));
  } else if (payload.size() <= 0xFFFF) {
    out.push_back(static_cast<char>(mask_bit | 126));
    out.push_back(static_cast<char>(payload.size() >> 8));
    out.push_back(static_cast<char>(payload.size() & 0xFF));
  } else {
    out.push_back(static_cast<char>(mask_bit | 127));
    for (int s = 56; s >= 0; s -= 8)
      out.push_back(static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> s) & 0xFF));
  }
  // Masking is the client's part in WebSocket; a test can ask for it here to send a frame that a
  // client should reject.
  if (masked) {
    const char key[4] = {1, 2, 3, 4};
    out.append(key, 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
      out.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
  } else {
    out.append(payload);
  }
  send_raw(out);
}

// Returns one frame as it came, unmasked but not joined with other fragments; control frames come
// back too. One deadline covers all its parts.
std::optional<WsFrame> WsPeer::receive(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::string head;
  if (!read_exact(head, 2, deadline)) return std::nullopt;
  WsFrame f;
  f.fin = head[0] & 0x80;
  f.opcode = head[0] & 0x0F;
  f.masked = head[1] & 0x80;
  std::uint64_t len = head[1] & 0x7F;
  std::string ext;
  if (len == 126) {
    if (!read_exact(ext, 2, deadline)) return std::nullopt;
    // The casts keep a byte from 0x80 up from being sign-extended over the rest of the length.
    len = (static_cast<std::uint8_t>(ext[0]) << 8) | static_cast<std::uint8_t>(ext[1]);
  } else if (len == 127) {
    if (!read_exact(ext, 8, deadline)) return std::nullopt;
    len = 0;
    for (char c : ext) len = (len << 8) | static_cast<std::uint8_t>(c);
  }
  std::string key;
  if (f.masked && !read_exact(key, 4, deadline)) return std::nullopt;
  if (!read_exact(f.payload, static_cast<std::size_t>(len), deadline)) return std::nullopt;
  if (f.masked)
    for (std::size_t i = 0; i < f.payload.size(); ++i)
      f.payload[i] = static_cast<char>(f.payload[i] ^ key[i % 4]);
  return f;
}

// Frames that don't match are dropped, pings among them, and get no reply. The limit spans the
// whole search, not each frame.
std::optional<WsFrame> WsPeer::receive_text(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    auto f = receive(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (!f) return std::nullopt;
    if (f->opcode == 1 && f->payload == text) return f;
  }
  return std::nullopt;
}

// Reads and throws away what arrives until the end or an error, so frames sent meanwhile are lost
// to receive().
bool WsPeer::wait_closed(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline && !*stopping_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    if (read_bytes(buf, sizeof buf) <= 0) return true;
  }
  return false;
}

void WsPeer::idle(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!*stopping_ && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

struct WebSocketServer::Impl {
  Script script;
  SSL_CTX* tls = nullptr;
  int listen_fd = -1;
  int port = 0;
  // Each WsPeer holds the address of this flag, so Impl must outlive the peer threads; stop()
  // joins them.
  std::atomic<bool> stopping = false;
  std::thread acceptor;
  // Guards the connections and the frames they received.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::thread> peers;
  std::vector<UpgradeRequest> requests;
  std::size_t accepted = 0;
};

WebSocketServer::WebSocketServer(Script script, const TlsFiles& tls)
    : WebSocketServer(std::move(script), &tls) {}

WebSocketServer::WebSocketServer(Script script) : WebSocketServer(std::move(script), nullptr) {}

WebSocketServer::WebSocketServer(Script script, const TlsFiles* tls) : impl_(std::make_unique<Impl>()) {
  impl_->script = std::move(script);
  if (tls) {
    impl_->tls = SSL_CTX_new(TLS_server_method());
    if (!impl_->tls ||
        SSL_CTX_use_certificate_file(impl_->tls, tls->certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl_->tls, tls->private_key.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("the stand-in WebSocket server could not load its certificate");
  }
  impl_->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(impl_->listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Port 0 lets the kernel choose a free port; getsockname() reads it back for url().
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(impl_->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(impl_->listen_fd, 64) != 0)
    throw std::runtime_error("the stand-in WebSocket server could not listen");
  socklen_t len = sizeof addr;
  ::getsockname(impl_->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl_->port = ntohs(addr.sin_port);
  impl_->acceptor = std::thread([impl = impl_.get()] {
    while (true) {
      pollfd p{impl->listen_fd, POLLIN, 0};
      if (impl->stopping) return;
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(impl->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard lock(impl->mutex);
      // Counted before any handshake or request, so connections() can run ahead of requests().
      ++impl->accepted;
      impl->changed.notify_all();
      impl->peers.emplace_back([impl, fd] {
        SSL* ssl = nullptr;
        if (impl->tls) {
          // A client that never speaks TLS must not hold this thread for ever.
          timeval limit{5, 0};
          ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
          ssl = SSL_new(impl->tls);
          SSL_set_fd(ssl, fd);
          if (SSL_accept(ssl) != 1) {
            ERR_print_errors_fp(stderr);
            SSL_free(ssl);
            ::close(fd);
            return;
          }
        }
        // Owns fd and ssl from here: the connection closes when the script returns or throws.
        WsPeer peer(
            fd, &impl->stopping,
            [impl](const UpgradeRequest& r) {
              std::lock_guard lock(impl->mutex);
              impl->requests.push_back(r);
              impl->changed.notify_all();
            },
            ssl);
        // An exception leaving a thread would end the whole process; here it ends just this
        // connection.
        try {
          impl->script(peer);
        } catch (...) {
        }
      });
    }
  });
}

WebSocketServer::~WebSocketServer() {
  stop();
}

// The acceptor ends first, so no peer thread is added afterwards; the listening socket and the TLS
// context go last, when no thread uses them. A second call finds nothing left to do, as when the
// destructor follows a test's own call. A script mustn't call this, since its thread would join
// itself.
void WebSocketServer::stop() {
  impl_->stopping = true;
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::vector<std::thread> peers;
  {
    // Taken out under the lock but joined outside it: a script still in read_request() needs the
    // mutex to record its request.
    std::lock_guard lock(impl_->mutex);
    peers.swap(impl_->peers);
  }
  for (auto& t : peers) t.join();
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
  impl_->listen_fd = -1;
  if (impl_->tls) SSL_CTX_free(impl_->tls);
  impl_->tls = nullptr;
}

std::string WebSocketServer::url() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::size_t WebSocketServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

// True at once if n were accepted already, since the count never falls; false when the limit
// passes first.
bool WebSocketServer::wait_for_connections(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->accepted >= n; });
}

std::vector<UpgradeRequest> WebSocketServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace plovern_testing

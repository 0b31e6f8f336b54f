#pragma once

// A stand-in of the cloud's change feed on 127.0.0.1: it speaks the server
// side of the WebSocket upgrade and framing, one script per connection.
//
//   plovern_testing::WebSocketServer ws([](plovern_testing::WsPeer& peer) {
//     peer.read_request();
//     peer.accept();                 // 101 with the right Sec-WebSocket-Accept
//     peer.send_text("changed:leads");
//     auto frame = peer.receive();   // the client's "ping", unmasked
//   });
//   ... ws.url() is the base address; ws.requests() the upgrade heads seen.
//
// A script that returns closes its connection; scripts run on their own
// threads and should end when stopping() turns true.

#include <sys/types.h>

#include <atomic>
#include <chrono>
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

struct UpgradeRequest {
  // "GET /v1/orgs/o/changes HTTP/1.1"
  std::string request_line;
  // In the order sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string raw;
  std::optional<std::string> header(std::string_view name) const;
};

struct WsFrame {
  bool fin = true;
  std::uint8_t opcode = 1;
  bool masked = false;
  std::string payload;  // unmasked
};

class WsPeer {
 public:
  WsPeer(int fd, const std::atomic<bool>* stopping, std::function<void(const UpgradeRequest&)> on_request,
         void* ssl = nullptr)
      : fd_(fd), stopping_(stopping), on_request_(std::move(on_request)), ssl_(ssl) {}
  ~WsPeer();

  // Reads the upgrade request's head (up to the blank line).
  std::optional<UpgradeRequest> read_request(
      std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // 101 with the accept made from the request's key, then `extra` bytes in
  // the same write (frames sent right behind the answer).
  void accept(std::string_view extra = {});
  // 101 with this Sec-WebSocket-Accept value.
  void accept_with(std::string_view accept_value);
  // Any other answer; with `stall`, the head promises more body than sent
  // and the connection then stays silent.
  void refuse(int status, std::string_view body, bool stall = false);
  void send_raw(std::string_view bytes);
  void send_frame(std::uint8_t opcode, std::string_view payload, bool fin = true, bool masked = false);
  void send_text(std::string_view text) { send_frame(1, text); }
  // One frame from the client, or none when none comes in time.
  std::optional<WsFrame> receive(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // Frames until one satisfies `pred` (a text equal to `text`, say).
  std::optional<WsFrame> receive_text(std::string_view text,
                                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // Waits (reading and dropping what comes) until the client closes or `limit`.
  bool wait_closed(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // Stays on without reading until the server stops or `limit` passes.
  void idle(std::chrono::milliseconds limit = std::chrono::milliseconds(60000));
  bool stopping() const { return *stopping_; }
  const std::optional<UpgradeRequest>& request() const { return request_; }

 private:
  bool fill(std::chrono::steady_clock::time_point deadline);
  bool read_exact(std::string& out, std::size_t n, std::chrono::steady_clock::time_point deadline);
  int fd_;
  const std::atomic<bool>* stopping_;
  std::function<void(const UpgradeRequest&)> on_request_;
  void* ssl_;  // an OpenSSL SSL* when the server speaks TLS
  ssize_t read_bytes(char* buf, std::size_t n);
  std::string buffer_;
  std::optional<UpgradeRequest> request_;
};

using Script = std::function<void(WsPeer&)>;

class WebSocketServer {
 public:
  explicit WebSocketServer(Script script);
  // Speaks TLS with this certificate; url() then starts "https://".
  WebSocketServer(Script script, const TlsFiles& tls);
  ~WebSocketServer();
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;

  std::string url() const;
  // Connections accepted so far.
  std::size_t connections() const;
  // Long by default: a loaded machine can hold a thread for seconds.
  bool wait_for_connections(std::size_t n,
                            std::chrono::milliseconds limit = std::chrono::milliseconds(30'000)) const;
  // The upgrade requests the scripts read, in order.
  std::vector<UpgradeRequest> requests() const;
  void stop();

 private:
  WebSocketServer(Script script, const TlsFiles* tls);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// base64(SHA-1(key + the protocol's GUID)).
std::string websocket_accept(std::string_view key);

}  // namespace plovern_testing

#pragma once

// The change feed's own connection: libcurl connects (and does TLS with its
// checks) in connect-only mode, HTTP/1.1 only; the upgrade and the frames
// are ours, sent and read through curl_easy_send / curl_easy_recv.

#include <chrono>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/connection.h"
#include "desktop/cloud/websocket.h"
#include "desktop/result.h"

namespace plovern_lib::cloud {

class FeedSocket {
 public:
  // `more`: data, and more may be waiting (possibly inside TLS, where
  // polling the socket cannot see it): read again before waiting.
  enum class Read { data, more, would_block, closed, failed };

  // Connects to the base address (TLS checked as for every request).
  static std::expected<std::unique_ptr<FeedSocket>, CloudError> connect(std::string_view base,
                                                                        std::chrono::milliseconds limit,
                                                                        const HttpSettings& settings,
                                                                        std::stop_token stop);
  ~FeedSocket();
  FeedSocket(const FeedSocket&) = delete;
  FeedSocket& operator=(const FeedSocket&) = delete;

  int fd() const { return fd_; }
  // Sends every byte before `deadline`; the failure's text otherwise.
  Result<void> send_all(std::string_view bytes, Clock::time_point deadline,
                                            std::stop_token stop);
  // Appends what has arrived to `out`.
  Read read_some(std::string& out, std::string& why);
  // Waits until the socket is readable, `wake_fd` is readable, the deadline
  // passes or stop is requested. True when the socket is readable.
  bool wait_readable(Clock::time_point deadline, int wake_fd, std::stop_token stop);

 private:
  explicit FeedSocket(void* handle, int fd) : handle_(handle), fd_(fd) {}
  void* handle_;
  int fd_;
};

// An opened feed: the socket and the frames already read behind the 101.
struct FeedConnection {
  std::unique_ptr<FeedSocket> socket;
  ws::FrameReader reader;
};

// "host:port" of a base address, for the Host header.
std::string authority_of(std::string_view base);

// Opens the feed of one session: the upgrade GET on base + path within
// `limit` from the start of sending. A refused upgrade's body is read within
// the same limit, at most 65,536 bytes, and mapped by map_refusal.
std::expected<FeedConnection, CloudError> open_feed_socket(std::string_view base, std::string_view path,
                                                           std::string_view token,
                                                           std::chrono::milliseconds connect_limit,
                                                           std::chrono::milliseconds limit,
                                                           const HttpSettings& settings,
                                                           std::stop_token stop);

}  // namespace plovern_lib::cloud

#pragma once

// A keep-alive HTTP/1.1 server on 127.0.0.1 that reads every request whole
// and counts it, then answers it or closes its connection without a byte of
// answer: as a server that crashed just after its commit, or a proxy that
// gave up on a slow backend, does. With it a test sees how many times a
// request really went out, however the client or its library resends.
//
//   plovern_testing::ClosingFront front(1);   // the first request of each
//                                              // connection is answered
//   ... send two requests to front.url() on one kept connection ...
//   front.count("POST /ideas") == 1

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_testing {

class ClosingFront {
 public:
  struct Arrival {
    std::string method;
    std::string target;
    std::string body;
    // Which connection it came on, counted from 0 in the order they came.
    std::size_t connection = 0;
  };
  struct Settings {
    // Requests answered on each connection before the next is closed on; 0
    // closes on every arrival.
    std::size_t answered_per_connection = 1;
    // The body of every answer, a 200 of type application/json.
    std::string answer = R"({"id":"answered"})";
    // How long after reading a request it closes on it.
    std::chrono::milliseconds close_after{0};
    // Instead, holds each request it would close on until close_held().
    bool hold = false;
  };
  explicit ClosingFront(Settings settings);
  ~ClosingFront();
  ClosingFront(const ClosingFront&) = delete;
  ClosingFront& operator=(const ClosingFront&) = delete;

  // "http://127.0.0.1:<port>"
  std::string url() const;
  // Every request read whole so far, in the order they came.
  std::vector<Arrival> arrivals() const;
  // Those read whole of "METHOD target".
  std::size_t count(std::string_view method, std::string_view target) const;
  // Closes at once on every request held so far; later ones are held again.
  void close_held();
  // Waits (up to `limit`) until at least n requests were read whole.
  bool wait_for_arrivals(std::size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(30'000)) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plovern_testing

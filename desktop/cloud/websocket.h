#pragma once

// The client side of RFC 6455 as the change feed uses it: the opening
// handshake's key and check, and frames written masked and read strictly.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::cloud::ws {

enum class Opcode : std::uint8_t { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };

// A whole message (fragments joined) or a control frame.
struct Message {
  Opcode opcode = Opcode::text;
  std::string payload;
  bool operator==(const Message&) const = default;
};

// 16 random bytes marked as a version 4 UUID, in base64 (24 characters).
std::string make_handshake_key();
// The Sec-WebSocket-Accept a server must answer for `key`.
std::string accept_for(std::string_view key);

// The upgrade request: Host first, then exactly these headers in this order:
// Authorization, Connection, Upgrade, Sec-WebSocket-Version, Sec-WebSocket-Key.
std::string upgrade_request(std::string_view host, std::string_view path, std::string_view token,
                            std::string_view key);

struct ResponseHead {
  std::uint16_t status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  // Bytes of the head, its blank line included; what follows is the body or,
  // after a 101, the first frames.
  std::size_t length = 0;
  std::optional<std::string> header(std::string_view name) const;
};

// The head once it is all there; none while more is needed; an error for a
// head that is no HTTP answer or is larger than 16 KiB.
Result<std::optional<ResponseHead>> parse_response_head(std::string_view bytes);

// A 101 whose Upgrade, Connection and Sec-WebSocket-Accept fit the key.
Result<void> check_upgrade(const ResponseHead& head, std::string_view key);

// One frame, FIN set; masked with `mask` (4 bytes) when given, as every
// frame a client sends must be.
std::string encode_frame(Opcode opcode, std::string_view payload, std::optional<std::uint32_t> mask);
// A client frame with a fresh random mask.
std::string client_frame(Opcode opcode, std::string_view payload);

// Reads frames from bytes as they arrive. A server's frames must not be
// masked; reserved bits, unknown opcodes, fragmented or long control frames,
// stray continuations and messages above the limit are protocol errors.
class FrameReader {
 public:
  explicit FrameReader(std::size_t max_message = 16u << 20) : max_message_(max_message) {}
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next message or control frame; none until more bytes come.
  Result<std::optional<Message>> next();
  std::size_t buffered() const { return buffer_.size() - pos_; }

 private:
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t max_message_;
  std::optional<Opcode> partial_;
  std::string partial_payload_;
};

}  // namespace plovern_lib::cloud::ws

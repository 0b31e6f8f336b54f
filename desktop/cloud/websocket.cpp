/*
 * Does the client's side of the WebSocket protocol on bytes alone; the caller owns the socket. It
 * sends upgrade_request with a fresh key, offers what arrives to parse_response_head until the
 * head is whole, and passes that head and the same key to check_upgrade. Bytes past the head's
 * length are already frames, which FrameReader::next turns into messages. In both readers an empty
 * result asks for more bytes, while an error means the stream cannot be followed further.
 */
#include "desktop/cloud/websocket.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

#include "desktop/cloud/http.h"
#include "desktop/platform/base64.h"
#include "desktop/platform/random.h"
#include "desktop/result.h"

namespace plovern_lib::cloud::ws {

namespace {

// Connection may list several options, so the whole value cannot be compared: "keep-alive,
// Upgrade" holds "upgrade". Blanks around a part and letter case do not count.
bool holds_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string_view part = list.substr(0, comma);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    if (ascii_iequals(part, token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Counts the blank line that closes the head, and also bounds how long an unfinished head is
// waited for.
constexpr std::size_t max_head = 16 * 1024;

}  // namespace

std::string make_handshake_key() {
  // The protocol asks for 16 random bytes, the size of a UUID; in base64 they make 24 characters.
  const auto bytes = platform::random_uuid_bytes();
  return platform::encode_base64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The hash runs over the key's base64 text as sent, not its decoded bytes, followed by the
// protocol's fixed GUID. The 20 bytes of SHA-1 become 28 characters.
std::string accept_for(std::string_view key) {
  std::string joined(key);
  joined += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  return platform::encode_base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// The parts go in exactly as given, so they must already be in wire form, without line breaks.
std::string upgrade_request(std::string_view host, std::string_view path, std::string_view token,
                            std::string_view key) {
  std::string out;
  out.reserve(256 + token.size() + path.size());
  out += "GET ";
  out += path;
  out += " HTTP/1.1\r\nHost: ";
  out += host;
  out += "\r\nAuthorization: Bearer ";
  out += token;
  out += "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ";
  out += key;
  out += "\r\n\r\n";
  return out;
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
  return find_header(headers, name);
}

// Keeps no state between calls: each call needs the answer's bytes from the very first, not just
// the newly arrived ones.
Result<std::optional<ResponseHead>> parse_response_head(std::string_view bytes) {
  const auto end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (bytes.size() > max_head)
      return std::unexpected(std::string("the server's answer has too long a head"));
    // Compares only as many bytes as are there: "HT" may still become HTTP and is waited on, while
    // "SSH" fails at once.
    if (!bytes.empty() &&
        !std::string_view("HTTP/").starts_with(bytes.substr(0, std::min<std::size_t>(5, bytes.size()))))
      return std::unexpected(std::string("the server's answer is not HTTP"));
    return std::nullopt;
  }
  if (end + 4 > max_head) return std::unexpected(std::string("the server's answer has too long a head"));
  ResponseHead head;
  head.length = end + 4;
  // Keeps the line break of the last line, so each line ends in one, the finds below always
  // succeed, and the loop stops on an empty rest.
  std::string_view rest = bytes.substr(0, end + 2);
  auto line_end = rest.find("\r\n");
  const std::string_view status_line = rest.substr(0, line_end);
  rest.remove_prefix(line_end + 2);
  // "HTTP/1.1 101 Switching Protocols"
  if (!status_line.starts_with("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ')
    return std::unexpected(std::string("the server's answer is not HTTP"));
  unsigned status = 0;
  // In "HTTP/1.1 101" the space is at 8 and the digits at 9 to 11, giving 1, 10, 101.
  for (std::size_t i = 9; i < 12; ++i) {
    if (status_line[i] < '0' || status_line[i] > '9')
      return std::unexpected(std::string("the server's answer is not HTTP"));
    status = status * 10 + static_cast<unsigned>(status_line[i] - '0');
  }
  // Refuses a fourth digit but allows a status line without a reason phrase.
  if (status_line.size() > 12 && status_line[12] != ' ')
    return std::unexpected(std::string("the server's answer is not HTTP"));
  head.status = static_cast<std::uint16_t>(status);
  while (!rest.empty()) {
    line_end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, line_end);
    rest.remove_prefix(line_end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
      return std::unexpected(std::string("the server's answer is not HTTP"));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    head.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return head;
}

// Judges the headers only; the status in the head is left for the caller to check.
Result<void> check_upgrade(const ResponseHead& head, std::string_view key) {
  const auto upgrade = head.header("Upgrade");
  const auto connection = head.header("Connection");
  const auto accept = head.header("Sec-WebSocket-Accept");
  if (!upgrade || !ascii_iequals(*upgrade, "websocket") || !connection ||
      !holds_token(*connection, "upgrade"))
    return std::unexpected(std::string("the server did not upgrade the connection to a WebSocket"));
  // Compared exactly, since letter case carries meaning in base64.
  if (!accept || *accept != accept_for(key))
    return std::unexpected(std::string("the server's upgrade answer does not match the connection's key"));
  return {};
}

std::string encode_frame(Opcode opcode, std::string_view payload, std::optional<std::uint32_t> mask) {
  std::string out;
  // At most 14 bytes come before the payload: 2 fixed, 8 of length and 4 of mask.
  out.reserve(payload.size() + 14);
  // The high bit marks the final frame, so each message leaves in one piece.
  out.push_back(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
  const std::uint8_t mask_bit = mask ? 0x80 : 0x00;
  const std::uint64_t n = payload.size();
  // The shortest form that fits is used: 125 sits in the second byte, 300 becomes 126, 0x01, 0x2C,
  // and 65536 needs the eight-byte form.
  if (n < 126) {
    out.push_back(static_cast<char>(mask_bit | n));
  } else if (n <= 0xFFFF) {
    out.push_back(static_cast<char>(mask_bit | 126));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n & 0xFF));
  } else {
    out.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  if (!mask) {
    out.append(payload);
    return out;
  }
  // The mask's highest byte goes first, and payload byte i is XORed with key byte i % 4; the
  // receiver undoes it with the same step.
  const unsigned char key[4] = {static_cast<unsigned char>(*mask >> 24),
                                static_cast<unsigned char>(*mask >> 16),
                                static_cast<unsigned char>(*mask >> 8), static_cast<unsigned char>(*mask)};
  out.append(reinterpret_cast<const char*>(key), 4);
  const std::size_t start = out.size();
  out.append(payload);
  for (std::size_t i = 0; i < payload.size(); ++i)
    out[start + i] = static_cast<char>(out[start + i] ^ key[i % 4]);
  return out;
}

// The protocol wants client frames masked, with a new unpredictable mask for each frame.
std::string client_frame(Opcode opcode, std::string_view payload) {
  unsigned char key[4];
  platform::random_bytes(key, sizeof key);
  std::uint32_t mask = 0;
  for (const unsigned char b : key) mask = (mask << 8) | b;
  return encode_frame(opcode, payload, mask);
}

// Reads frames from pos_ until a message is complete. Nothing is consumed before a frame is there
// whole, so an empty result leaves the position as it was and the next call reads that header
// again. Fragments already taken stay in partial_payload_.
Result<std::optional<Message>> FrameReader::next() {
  using Result = Result<std::optional<Message>>;
  auto fail = [](const char* why) -> Result { return std::unexpected(std::string(why)); };
  while (true) {
    const std::string_view data = std::string_view(buffer_).substr(pos_);
    if (data.size() < 2) return std::nullopt;
    const auto b0 = static_cast<std::uint8_t>(data[0]);
    const auto b1 = static_cast<std::uint8_t>(data[1]);
    const bool fin = b0 & 0x80;
    if (b0 & 0x70) return fail("the server set a reserved bit of a frame");
    const std::uint8_t op = b0 & 0x0F;
    // Only the client masks; the protocol forbids it to a server.
    if (b1 & 0x80) return fail("the server sent a masked frame");
    std::uint64_t length = b1 & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
      if (data.size() < 4) return std::nullopt;
      length = (static_cast<std::uint64_t>(static_cast<std::uint8_t>(data[2])) << 8) |
               static_cast<std::uint8_t>(data[3]);
      header = 4;
    } else if (length == 127) {
      if (data.size() < 10) return std::nullopt;
      length = 0;
      for (std::size_t i = 2; i < 10; ++i) length = (length << 8) | static_cast<std::uint8_t>(data[i]);
      // The protocol keeps the top bit of the eight-byte length at zero.
      if (length >> 63) return fail("the server sent a frame of impossible length");
      header = 10;
    }
    const bool control = op >= 8;
    // Control frames may arrive between the fragments of a message, so they skip the partial state
    // and must be short and whole.
    if (control) {
      if (op != 8 && op != 9 && op != 10) return fail("the server sent a frame of unknown type");
      if (!fin) return fail("the server fragmented a control frame");
      if (length > 125) return fail("the server sent too long a control frame");
    } else {
      if (op != 0 && op != 1 && op != 2) return fail("the server sent a frame of unknown type");
      if (op == 0 && !partial_) return fail("the server continued a message it had not begun");
      if (op != 0 && partial_) return fail("the server began a message inside another");
      // Judged from the header, before the payload is waited for, and over all fragments together:
      // with a limit of 10 and 6 bytes held, a continuation of 5 fails.
      if (length > max_message_ || partial_payload_.size() + length > max_message_)
        return fail("the server sent too long a message");
    }
    // Cannot wrap below zero, since the header's bytes were found present above.
    if (data.size() - header < length) return std::nullopt;
    // A view into buffer_, so it must be copied out before the erase below.
    const std::string_view payload = data.substr(header, static_cast<std::size_t>(length));
    std::optional<Message> control_frame;
    if (control) {
      control_frame = Message{static_cast<Opcode>(op), std::string(payload)};
    } else {
      if (op != 0) partial_ = static_cast<Opcode>(op);
      partial_payload_.append(payload);
    }
    pos_ += header + static_cast<std::size_t>(length);
    // Drop what has been read once it is a good part of the buffer.
    if (pos_ > 65536 && pos_ * 2 > buffer_.size()) {
      // What remains to be moved is smaller than what is dropped, which keeps the cost of moving
      // in proportion to the bytes read.
      buffer_.erase(0, pos_);
      pos_ = 0;
    }
    // Handed out at once, even in the middle of a message, whose fragments wait for a later call.
    if (control_frame) return control_frame;
    if (!fin) continue;
    // partial_ is set here: this frame either began the message or passed the check for a
    // continuation.
    Message m{*partial_, std::move(partial_payload_)};
    partial_.reset();
    // A moved-from string has no promised content, and leftovers would be put before the next
    // message.
    partial_payload_.clear();
    return m;
  }
}

}  // namespace plovern_lib::cloud::ws

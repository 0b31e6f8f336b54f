#pragma once

// The `--mcp` relay's hand-over: once it has reached the application, the
// relay sends its standard input and output over the socket (`SCM_RIGHTS`)
// with one request line, and the application serves the client on them
// directly, so a call no longer crosses the relay. The relay then only waits
// on the socket for the session's end line, which carries the outcome it
// exits with, or for want of one (the application killed) the count of
// unwritten bytes the application keeps where the relay can read it. An
// application that answers the request with an error (one that predates it:
// an unknown method) is relayed as before; so is one that closes the
// connection with a line for the client (a refusal).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/platform/local_socket.h"
#include "desktop/result.h"

namespace plovern_lib::mcp {

// The relay's first line on the socket, sent with its two descriptors.
inline constexpr std::string_view hand_over_request =
    R"({"jsonrpc":"2.0","id":"plovern-hand-over","method":"plovern/handOver"})";
// The application's answer when it takes them.
inline constexpr std::string_view hand_over_taken =
    R"({"jsonrpc":"2.0","id":"plovern-hand-over","result":{}})";

// The application's answer when it refuses the descriptors, `why` the
// sentence the relay ends with; the connection closes after it.
std::string hand_over_refused_line(std::string_view why);

// Why it refuses descriptors that lead into itself: serving them, it would
// read or write its own connection.
inline constexpr std::string_view own_connection_sentence =
    "The client's input or output is a connection to Plovern itself, which Plovern cannot serve. Start "
    "plovern --mcp with the client's own input and output.";

// The failure of a session or a relay that ends with `bytes` of the
// application's answers not delivered to the client, for the reason `why`.
std::string undelivered_sentence(std::size_t bytes, std::string_view why);

// The reason when the application's end cut what it was sending.
inline constexpr std::string_view quit_first = "Plovern quit first";

// How many bytes the application has made for a handed session's client and
// not yet written, in memory the relay maps too: an application killed
// inside an answer sends no end line, and the relay still tells from this
// what its end cut. The application makes it and sends its descriptor with
// its answer to the offer; the count only ever reads high (it grows before a
// write and falls after), so 0 means every answer reached the client whole.
class UnsentCount {
 public:
  struct Made;
  UnsentCount() = default;  // none: an application that keeps no count
  // A count of 0, and the descriptor to send.
  static Result<Made> make();
  // The count whose descriptor the application sent; the mapping outlives it.
  static Result<UnsentCount> open(const platform::Fd& fd);
  UnsentCount(UnsentCount&& other) noexcept;
  UnsentCount& operator=(UnsentCount&& other) noexcept;
  ~UnsentCount();

  explicit operator bool() const { return count_ != nullptr; }
  void set(std::size_t bytes) const;
  std::size_t get() const;

 private:
  std::uint64_t* count_ = nullptr;
};

struct UnsentCount::Made {
  UnsentCount count;
  platform::Fd fd;
};

// The line the application sends on the socket when the handed session ends:
// success, or the failed read or write that ended it.
std::string session_end_line(const Result<void>& outcome);

// Sets a descriptor non-blocking for a relay's or a session's time, as it
// was after: a handed standard stream is shared with the client's side.
class NonBlocking {
 public:
  explicit NonBlocking(int fd);
  ~NonBlocking();
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;
  bool failed() const { return flags_ < 0; }

 private:
  int fd_, flags_;
};

// A failed system call's text, as the relays tell it.
std::string os_error(int code);

// Sends `line` and a line feed with `fds` attached to its first byte.
Result<void> send_with_fds(int socket, std::string_view line, const std::vector<int>& fds);

// One read from a socket, keeping the descriptors that come with it (closed
// on exec); 0 at the end, -1 with errno on failure.
ssize_t receive_with_fds(int socket, char* buffer, std::size_t size, std::vector<platform::Fd>& fds);

// How the offer went: `handed` when the application took the descriptors;
// else `for_client` holds bytes the application sent that were not its
// answer to the offer (a refusal of the connection, say), to be passed on as
// they are. An application that refuses the descriptors themselves makes the
// offer fail with its sentence.
struct HandOverOutcome {
  bool handed = false;
  std::string for_client;
  // After a hand-over: what came after the answer, the start of the end line.
  std::string after;
  // After a hand-over: the application's count of what it has not written.
  UnsentCount unsent;
};

// How long the relay waits for the application to answer its offer.
inline constexpr std::chrono::milliseconds hand_over_limit = std::chrono::seconds(10);

// The relay's failure when the application answers nothing within `limit`.
std::string not_taken_sentence(std::chrono::milliseconds limit);

// Offers `input` and `output` to the application on `socket` and waits for
// its answer, up to `limit`: an application that took the connection but
// answers nothing is not waited for for ever.
Result<HandOverOutcome> offer_hand_over(int input, int output, int socket,
                                        std::chrono::milliseconds limit = hand_over_limit);

// After a hand-over: waits for the session's end line (given its start
// `after`), then the session's outcome. The socket closing without one is
// the application ending at once (killed): a failure when `unsent` counts
// bytes it had not written, the end of an answer among them, else success.
Result<void> wait_for_session_end(int socket, std::string after, const UnsentCount& unsent = {});

// The `--mcp` relay on a connected socket: the hand-over, or the relay of
// bytes when it cannot happen.
Result<void> relay_mcp(int input, int output, int socket,
                       std::chrono::milliseconds hand_over_limit = mcp::hand_over_limit);

}  // namespace plovern_lib::mcp

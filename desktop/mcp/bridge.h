#pragma once

// The relays: `plovern --mcp` copies bytes between its standard streams and
// the application's socket; the Chrome host turns Chrome's length-framed
// messages into lines and back. Both start the application hidden when its
// socket does not answer.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/platform/local_socket.h"
#include "desktop/result.h"

namespace plovern_lib::mcp {

// An application this relay started, watched while the relay waits for its
// socket: one that ends with a failure before it answers is told at once,
// with its exit status and the last line it wrote on standard error.
class StartedApp {
 public:
  StartedApp() = default;  // nothing to watch
  StartedApp(pid_t pid, platform::Fd errors);
  StartedApp(StartedApp&&) noexcept;
  StartedApp& operator=(StartedApp&&) noexcept;
  ~StartedApp();

  // Waits up to `pause`, less when the application ends or writes; then its
  // failure sentence once it has ended with a failure. An application that
  // ends well (it handed the start to a copy already running) is watched no
  // more, and the relay goes on waiting for the socket.
  std::optional<std::string> wait_for_failure(std::chrono::milliseconds pause);

 private:
  void read_errors();
  pid_t pid_ = -1;
  platform::Fd errors_;
  std::string last_line_, partial_;
};

struct AppStart {
  // Starts the application once.
  std::function<Result<StartedApp>()> start;
  std::chrono::milliseconds deadline = std::chrono::seconds(20);
  std::chrono::milliseconds pause = std::chrono::milliseconds(250);
};

// `executable --hidden`, detached: its own session, the null device as its
// standard input and output, its standard error read by the relay only while
// it waits (after that the application's writes there go nowhere).
Result<StartedApp> start_app_hidden(const std::filesystem::path& executable);

inline constexpr std::string_view not_started_sentence =
    "Plovern did not start in time. Open the Plovern app, then restart Claude.";

// The socket's connection, starting the application at most once when the
// first try finds nobody listening.
Result<platform::Fd> connect_or_start_app(const std::filesystem::path& socket,
                                                              const AppStart& start);

// How long a relay goes on once a side has ended: after the client's input
// ends, answers are still relayed until the application has been quiet for
// `quiet`, and past `linger` the relay waits for no more: it still reads what
// the socket holds and ends at the first line's end with nothing of what the
// application sent left undelivered. A client that takes none of it for
// `stall` has lost it, as has one whose output ends first: the relay fails.
struct RelayTimes {
  std::chrono::milliseconds quiet = std::chrono::seconds(2);
  std::chrono::milliseconds linger = std::chrono::seconds(10);
  std::chrono::milliseconds stall = std::chrono::seconds(30);
};

// What each direction holds at most before its reading pauses for the writer.
inline constexpr std::size_t relay_buffer_bytes = std::size_t{256} << 10;

// Copies bytes both ways, neither direction waiting on the other: success
// when either side ends with everything the application sent delivered, the
// error of a failed read or write, or what was not delivered. The
// application's bytes go on a whole line at a time.
Result<void> relay_bytes(int input, int output, int socket, RelayTimes times = {});

// The application's bytes as whole lines: what follows the last line feed
// waits for its own. A line the application's end cut is never passed on:
// it fails, as the bytes lost.
class WholeLines {
 public:
  // `ended`: the application's stream ended after these bytes.
  Result<void> feed(std::string_view bytes, bool ended, std::string& out);
  // The bytes of the line begun and not yet ended.
  std::size_t held() const { return pending_.size(); }

 private:
  std::string pending_;
};

// Chrome's limits, in bytes of JSON text.
inline constexpr std::size_t longest_chrome_frame = std::size_t{64} << 20;
inline constexpr std::size_t longest_chrome_answer = std::size_t{1} << 20;

// The answer Chrome gets in place of one over its limit.
std::string too_large_answer(std::string_view line);

// Chrome's frames (a 32-bit little-endian length, then that many bytes of
// JSON) as lines for the application: each line break in a message becomes a
// space, so that each is one line.
class ChromeFrames {
 public:
  // Appends the lines of every whole frame fed so far to `lines`; fails on a
  // frame over Chrome's limit, before any of it is passed on.
  Result<void> feed(std::string_view bytes, std::string& lines);
  // At the end of Chrome's input: a frame cut short is a failure.
  Result<void> finish() const;

 private:
  std::string pending_;
};

// The application's lines as Chrome's frames: blank lines skipped, a line
// over Chrome's limit replaced by the error answer for its id. A line the
// application's end cut is never framed: it fails, as the bytes lost.
class AppLines {
 public:
  // `ended`: the application's stream ended after these bytes.
  Result<void> feed(std::string_view bytes, bool ended, std::string& frames);
  // The bytes of the line begun and not yet ended.
  std::size_t held() const { return lines_.held(); }

 private:
  WholeLines lines_;
};

// Relays Chrome's frames on `input` as lines to `socket`, and the socket's
// lines as frames on `output`, as `relay_bytes` does.
Result<void> relay_chrome_frames(int input, int output, int socket,
                                                     RelayTimes times = {});

// The Chrome host's manifest for this executable.
std::string chrome_host_manifest(std::string_view executable, std::string_view extension_id);

}  // namespace plovern_lib::mcp

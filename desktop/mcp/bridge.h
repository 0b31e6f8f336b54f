#pragma once

// The relays: `plovern --mcp` copies bytes between its standard streams and
// the application's socket; the Chrome host turns Chrome's length-framed
// messages into lines and back. Both start the application hidden when its
// socket does not answer.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/platform/local_socket.h"

namespace plovern_lib::mcp {

struct AppStart {
  // Starts the application once; none is waited for.
  std::function<std::expected<void, std::string>()> start;
  std::chrono::milliseconds deadline = std::chrono::seconds(20);
  std::chrono::milliseconds pause = std::chrono::milliseconds(250);
};

// This executable with `--hidden`, detached: its own session, the null
// device as its standard streams.
std::expected<void, std::string> start_app_hidden();

inline constexpr std::string_view not_started_sentence =
    "Plovern did not start in time. Open the Plovern app, then restart Claude.";

// The socket's connection, starting the application at most once when the
// first try finds nobody listening.
std::expected<platform::Fd, std::string> connect_or_start_app(const std::filesystem::path& socket,
                                                              const AppStart& start);

// Copies bytes both ways until either side ends: success at an end of input,
// the error of a failed read or write.
std::expected<void, std::string> relay_bytes(int input, int output, int socket);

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
  std::expected<void, std::string> feed(std::string_view bytes, std::string& lines);
  // At the end of Chrome's input: a frame cut short is a failure.
  std::expected<void, std::string> finish() const;

 private:
  std::string pending_;
};

// The application's lines as Chrome's frames: blank lines skipped, a line
// over Chrome's limit replaced by the error answer for its id.
class AppLines {
 public:
  // `ended`: the application's stream ended after these bytes, so what is
  // left is its last line.
  std::expected<void, std::string> feed(std::string_view bytes, bool ended, std::string& frames);

 private:
  std::string pending_;
  std::size_t scanned_ = 0;
};

// Relays Chrome's frames on `input` as lines to `socket`, and the socket's
// lines as frames on `output`, until either side ends.
std::expected<void, std::string> relay_chrome_frames(int input, int output, int socket);

// The Chrome host's manifest for this executable.
std::string chrome_host_manifest(std::string_view executable, std::string_view extension_id);

}  // namespace plovern_lib::mcp

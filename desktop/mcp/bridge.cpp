#include "desktop/mcp/bridge.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "desktop/mcp/relay_hand_over.h"
#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "json/json.h"
#include "unicode/unicode.h"

extern char** environ;

namespace plovern_lib::mcp {

namespace {

using plovern_core::json::Json;

std::uint32_t little_endian(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{u[0]} | std::uint32_t{u[1]} << 8 | std::uint32_t{u[2]} << 16 |
         std::uint32_t{u[3]} << 24;
}

std::string frame(std::string_view body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string out{static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff),
                  static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 24 & 0xff)};
  out.append(body);
  return out;
}

constexpr std::string_view spaces = " \t\r\n\f\v";

bool blank(std::string_view line) {
  return line.find_first_not_of(spaces) == std::string_view::npos;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

}  // namespace

Result<StartedApp> start_app_hidden(const std::filesystem::path& executable) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(os_error(errno));
  platform::Fd errors(ends[0]), their_errors(ends[1]);
  // Only the relay's end: the application's writes block as they always did.
  ::fcntl(errors.get(), F_SETFL, ::fcntl(errors.get(), F_GETFL) | O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, their_errors.get(), 2);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::string path = executable.string();
  std::string hidden = "--hidden";
  char* argv[] = {path.data(), hidden.data(), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::unexpected(os_error(failed));
  return StartedApp(pid, std::move(errors));
}

StartedApp::StartedApp(pid_t pid, platform::Fd errors) : pid_(pid), errors_(std::move(errors)) {}

StartedApp::StartedApp(StartedApp&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      errors_(std::move(other.errors_)),
      last_line_(std::move(other.last_line_)),
      partial_(std::move(other.partial_)) {}

StartedApp& StartedApp::operator=(StartedApp&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0) ::waitpid(pid_, nullptr, WNOHANG);
    pid_ = std::exchange(other.pid_, -1);
    errors_ = std::move(other.errors_);
    last_line_ = std::move(other.last_line_);
    partial_ = std::move(other.partial_);
  }
  return *this;
}

StartedApp::~StartedApp() {
  // One that has ended already is reaped; one still running outlives the relay.
  if (pid_ > 0) ::waitpid(pid_, nullptr, WNOHANG);
}

void StartedApp::read_errors() {
  constexpr std::size_t longest_kept = 2000;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(errors_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errors_ = platform::Fd();
      break;
    }
    for (char c : std::string_view(buffer, static_cast<std::size_t>(n))) {
      if (c == '\n') {
        if (!blank(partial_)) last_line_ = std::move(partial_);
        partial_.clear();
      } else if (partial_.size() < longest_kept) {
        partial_.push_back(c);
      }
    }
  }
}

std::optional<std::string> StartedApp::wait_for_failure(std::chrono::milliseconds pause) {
  if (pid_ <= 0) {
    std::this_thread::sleep_for(pause);
    return std::nullopt;
  }
  if (errors_) {
    pollfd p{errors_.get(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(pause.count())) > 0) read_errors();
  } else {
    std::this_thread::sleep_for(pause);
  }
  int status = 0;
  const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
  if (ended == 0 || (ended < 0 && errno == EINTR)) return std::nullopt;
  pid_ = -1;
  if (ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    errors_ = platform::Fd();
    return std::nullopt;
  }
  if (errors_) read_errors();
  if (!blank(partial_)) last_line_ = std::move(partial_);
  errors_ = platform::Fd();
  const std::string how = WIFEXITED(status) ? fmt::format("exit status {}", WEXITSTATUS(status))
                                            : fmt::format("killed by signal {}", WTERMSIG(status));
  const std::string reason = plovern_core::unicode::to_valid_utf8(trim(last_line_));
  if (reason.empty()) return fmt::format("Plovern ended before it answered ({}).", how);
  return fmt::format("Plovern ended before it answered ({}): {}", how, reason);
}

Result<platform::Fd> connect_or_start_app(const std::filesystem::path& socket,
                                                              const AppStart& start) {
  if (auto connected = platform::connect_socket(socket)) return std::move(*connected);
  auto started = start.start();
  if (!started) return std::unexpected(started.error());
  const auto deadline = std::chrono::steady_clock::now() + start.deadline;
  for (;;) {
    if (auto connected = platform::connect_socket(socket)) return std::move(*connected);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::unexpected(std::string(not_started_sentence));
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (auto failed = started->wait_for_failure(std::min(start.pause, left))) return std::unexpected(*failed);
  }
}

namespace {

// Turns the bytes read from one side into the bytes to write to the other;
// `ended` at the end of that side's input.
using Convert =
    std::function<Result<void>(std::string_view bytes, bool ended, std::string& out)>;
// How many bytes the application's side holds back, in a line not yet ended.
using Held = std::function<std::size_t()>;

// One direction: what was read and converted, waiting for its writer.
struct Direction {
  int from, to;
  Convert convert;
  std::string out;
  std::size_t head = 0;
  // Set once its reading has ended: well at an end of input, or the failure.
  std::optional<Result<void>> ended;

  std::size_t waiting() const { return out.size() - head; }
  bool reads() const { return !ended && waiting() < relay_buffer_bytes; }
};

enum class Step { more, blocked, ended };

// One read from the direction's side into its buffer.
Result<Step> read_into(Direction& d) {
  char buffer[65536];
  ssize_t n = ::read(d.from, buffer, sizeof buffer);
  // A socket whose other end went while it had unread bytes is reset: that is its end too.
  if (n < 0 && errno == ECONNRESET) n = 0;
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return Step::blocked;
    return std::unexpected(os_error(errno));
  }
  if (d.head == d.out.size()) d.out.clear(), d.head = 0;
  auto converted = d.convert({buffer, static_cast<std::size_t>(n)}, n == 0, d.out);
  if (!converted) return std::unexpected(converted.error());
  return n == 0 ? Step::ended : Step::more;
}

// One write of what the direction holds: 0, or the error number of a failed
// write (-1 for a writer that took nothing).
int write_from(Direction& d) {
  const char* data = d.out.data() + d.head;
  ssize_t n = ::send(d.to, data, d.waiting(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0 && errno == ENOTSOCK) n = ::write(d.to, data, d.waiting());
  if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
  if (n == 0) return -1;
  d.head += static_cast<std::size_t>(n);
  if (d.head == d.out.size()) d.out.clear(), d.head = 0;
  return 0;
}

std::string write_error(int code) {
  return code < 0 ? std::string("write zero byte into writer") : os_error(code);
}

// What the application sent that has not reached the client: what waits in
// the direction's buffer, the line it holds back and what the socket still
// holds, unread.
std::size_t undelivered(const Direction& down, const Held& held) {
  int queued = 0;
  if (::ioctl(down.from, FIONREAD, &queued) != 0 || queued < 0) queued = 0;
  return down.waiting() + held() + static_cast<std::size_t>(queued);
}

// Relays both ways through one poll, each direction with a bounded buffer and
// every descriptor non-blocking: a side that does not read stalls only the
// direction towards it, never the other, so the application is always read.
Result<void> relay(int input, int output, int socket, Convert to_app, Convert to_client, Held held,
                   RelayTimes times) {
  using clock = std::chrono::steady_clock;
  NonBlocking in_guard(input), out_guard(output), socket_guard(socket);
  Direction up{input, socket, std::move(to_app), {}, 0, {}};
  Direction down{socket, output, std::move(to_client), {}, 0, {}};
  std::optional<clock::time_point> first_end;
  auto last_answer = clock::now(), last_taken = last_answer;
  for (;;) {
    const auto now = clock::now();
    // The application's side ended: what it said reaches the client, then the relay ends.
    if (down.ended && down.waiting() == 0) return *down.ended;
    if (up.ended && !*up.ended && up.waiting() == 0) return *up.ended;
    // What waits for the client goes while it takes it; one that takes none has lost it.
    if (down.waiting() > 0 && now - last_taken >= times.stall)
      return std::unexpected(undelivered_sentence(
          undelivered(down, held),
          fmt::format("the client took none of its answers for {} ms", times.stall.count())));
    // Whole lines only, and nothing the application sent left behind: an
    // answer that came while the buffer was full is still on the socket.
    const auto delivered = [&] { return undelivered(down, held) == 0; };
    // The client's input ended: answers still come until the application is
    // quiet or the linger has passed; past it, what the socket holds is still
    // read, and the relay ends at the first line's end with nothing left.
    const bool client_ended = up.ended && *up.ended;
    const bool lingered = client_ended && now - *first_end >= times.linger;
    if (lingered && delivered()) return {};
    // An application that stops inside a line is not waited for for ever.
    if (lingered && down.waiting() == 0 && now - last_answer >= times.stall)
      return std::unexpected(fmt::format(
          "Plovern's answer stopped midway: nothing more of it came for {} ms.", times.stall.count()));
    std::optional<clock::time_point> wake;
    const auto sooner = [&](clock::time_point at) { wake = wake ? std::min(*wake, at) : at; };
    if (client_ended && !lingered) sooner(*first_end + times.linger);
    if (down.waiting() > 0) sooner(last_taken + times.stall);
    if (lingered) sooner(last_answer + times.stall);
    if (client_ended) {
      const auto quiet_until = std::max(last_answer, *first_end) + times.quiet;
      if (now < quiet_until)
        sooner(quiet_until);
      else if (up.waiting() == 0 && delivered())
        return {};
    }
    const int timeout =
        wake ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count()) + 1 : -1;
    const bool down_reads = down.reads();
    pollfd p[3] = {{up.reads() ? input : -1, POLLIN, 0},
                   {socket, static_cast<short>((down_reads ? POLLIN : 0) | (up.waiting() ? POLLOUT : 0)), 0},
                   {down.waiting() ? output : -1, POLLOUT, 0}};
    if (p[1].events == 0) p[1].fd = -1;
    if (::poll(p, 3, timeout) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    constexpr short ready_or_gone = POLLHUP | POLLERR;
    // A read that ends its side starts the relay's end; true when bytes came.
    auto take = [&](Direction& d) {
      auto step = read_into(d);
      if (step && *step != Step::ended) return *step == Step::more;
      d.ended = step ? Result<void>{} : std::unexpected(step.error());
      if (!first_end) first_end = clock::now();
      return false;
    };
    if (p[0].revents & (POLLIN | ready_or_gone)) take(up);
    if ((p[1].revents & POLLOUT) || ((p[1].revents & ready_or_gone) && up.waiting())) {
      if (const int failed = write_from(up)) {
        // The application closing its end is its side ending: its last answers still come.
        if (failed != EPIPE && failed != ECONNRESET) return std::unexpected(write_error(failed));
        up.out.clear(), up.head = 0;
        if (!up.ended) up.ended.emplace();
        if (!first_end) first_end = clock::now();
      }
    }
    if ((p[1].revents & (POLLIN | ready_or_gone)) && down_reads) {
      const bool was_waiting = down.waiting() > 0;
      if (take(down)) last_answer = clock::now();
      if (!was_waiting) last_taken = clock::now();
    }
    if (p[2].revents & (POLLOUT | ready_or_gone)) {
      const std::size_t waiting = down.waiting();
      const int failed = write_from(down);
      if (down.waiting() < waiting) last_taken = clock::now();
      // Once the client's input has ended, its output going too is the client
      // gone: what it did not take is lost, and told.
      if (failed) {
        if (up.ended && *up.ended)
          return std::unexpected(
              undelivered_sentence(undelivered(down, held), "the client's streams ended first"));
        return std::unexpected(write_error(failed));
      }
    }
  }
}

// The relay with the application's side read through `Lines` (WholeLines,
// AppLines), which also tells what it holds back of a line not yet ended.
template <class Lines>
Result<void> relay_app_lines(int input, int output, int socket, Convert to_app, RelayTimes times) {
  auto from_app = std::make_shared<Lines>();
  return relay(
      input, output, socket, std::move(to_app),
      [from_app](std::string_view bytes, bool ended, std::string& out) {
        return from_app->feed(bytes, ended, out);
      },
      [from_app] { return from_app->held(); }, times);
}

}  // namespace

Result<void> relay_bytes(int input, int output, int socket, RelayTimes times) {
  const Convert copy = [](std::string_view bytes, bool,
                          std::string& out) -> Result<void> {
    out.append(bytes);
    return {};
  };
  return relay_app_lines<WholeLines>(input, output, socket, copy, times);
}

Result<void> WholeLines::feed(std::string_view bytes, bool ended, std::string& out) {
  if (const auto last = bytes.rfind('\n'); last != std::string_view::npos) {
    out.append(pending_);
    out.append(bytes.substr(0, last + 1));
    pending_.clear();
    bytes.remove_prefix(last + 1);
  }
  pending_.append(bytes);
  if (ended && !pending_.empty()) return std::unexpected(undelivered_sentence(pending_.size(), quit_first));
  return {};
}

std::string too_large_answer(std::string_view line) {
  Json id = nullptr;
  Json parsed = Json::parse(line.begin(), line.end(), nullptr, false);
  if (parsed.is_object() && parsed.contains("id")) id = parsed["id"];
  Json answer = {
      {"jsonrpc", "2.0"},
      {"id", id},
      {"error",
       {{"code", -32603},
        {"message", fmt::format("the Plovern app's answer is too large for Chrome: {} KB, of at most 1024 KB",
                                line.size() / 1024)}}}};
  return plovern_core::json::dump(answer);
}

Result<void> ChromeFrames::feed(std::string_view bytes, std::string& lines) {
  pending_.append(bytes);
  while (pending_.size() >= 4) {
    const std::uint32_t n = little_endian(pending_.data());
    if (n > longest_chrome_frame) return std::unexpected(fmt::format("a {}-byte message is too long", n));
    if (pending_.size() < 4 + std::size_t{n}) return {};
    const std::size_t at = lines.size();
    lines.append(pending_, 4, n);
    pending_.erase(0, 4 + std::size_t{n});
    for (std::size_t i = at; i < lines.size(); ++i)
      if (lines[i] == '\n' || lines[i] == '\r') lines[i] = ' ';
    lines.push_back('\n');
  }
  return {};
}

Result<void> ChromeFrames::finish() const {
  // Ending before or inside a length is Chrome closing; inside a body it is not.
  if (pending_.size() >= 4) return std::unexpected(std::string("early eof"));
  return {};
}

Result<void> AppLines::feed(std::string_view bytes, bool ended, std::string& frames) {
  std::string whole;
  // A cut last line fails only once the whole lines before it are framed.
  const auto fed = lines_.feed(bytes, ended, whole);
  for (std::string_view rest = whole; !rest.empty();) {
    const auto end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!plovern_core::unicode::is_valid_utf8(line))
      return std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (blank(line)) continue;
    if (line.size() > longest_chrome_answer) line = too_large_answer(line);
    frames += frame(line);
  }
  return fed;
}

Result<void> relay_chrome_frames(int input, int output, int socket, RelayTimes times) {
  auto from_chrome = std::make_shared<ChromeFrames>();
  return relay_app_lines<AppLines>(
      input, output, socket,
      [from_chrome](std::string_view bytes, bool ended, std::string& lines) {
        return ended ? from_chrome->finish() : from_chrome->feed(bytes, lines);
      },
      times);
}

std::string chrome_host_manifest(std::string_view executable, std::string_view extension_id) {
  Json manifest = {{"name", "net.tamrick.plovern"},
                   {"description", "Plovern"},
                   {"path", std::string(executable)},
                   {"type", "stdio"},
                   {"allowed_origins", Json::array({fmt::format("chrome-extension://{}/", extension_id)})}};
  return manifest.dump(2);
}

}  // namespace plovern_lib::mcp

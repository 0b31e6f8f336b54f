#include "desktop/mcp/bridge.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "json/json.h"
#include "unicode/unicode.h"

extern char** environ;

namespace plovern_lib::mcp {

namespace {

using plovern_core::json::Json;

std::string os_error(int code) {
  return fmt::format("{} (os error {})", platform::error_text(code), code);
}

// One read: the bytes, none at the end of input, or the error.
std::expected<std::size_t, std::string> read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_error(errno));
    return static_cast<std::size_t>(n);
  }
}

std::expected<void, std::string> write_every(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_error(errno));
    if (n == 0) return std::unexpected(std::string("write zero byte into writer"));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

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

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

std::expected<void, std::string> start_app_hidden() {
  auto exe = platform::executable_path();
  if (!exe) return std::unexpected(exe.error());
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::string path = exe->string();
  std::string hidden = "--hidden";
  char* argv[] = {path.data(), hidden.data(), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::unexpected(os_error(failed));
  return {};
}

std::expected<platform::Fd, std::string> connect_or_start_app(const std::filesystem::path& socket,
                                                              const AppStart& start) {
  if (auto connected = platform::connect_socket(socket)) return std::move(*connected);
  if (auto started = start.start(); !started) return std::unexpected(started.error());
  const auto deadline = std::chrono::steady_clock::now() + start.deadline;
  for (;;) {
    if (auto connected = platform::connect_socket(socket)) return std::move(*connected);
    if (std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(std::string(not_started_sentence));
    std::this_thread::sleep_for(start.pause);
  }
}

std::expected<void, std::string> relay_bytes(int input, int output, int socket) {
  char buffer[8192];
  for (;;) {
    pollfd p[2] = {{input, POLLIN, 0}, {socket, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      auto n = read_some(p[i].fd, buffer, sizeof buffer);
      if (!n) return std::unexpected(n.error());
      if (*n == 0) return {};
      if (auto wrote = write_every(i == 0 ? socket : output, {buffer, *n}); !wrote) return wrote;
    }
  }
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

std::expected<void, std::string> ChromeFrames::feed(std::string_view bytes, std::string& lines) {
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

std::expected<void, std::string> ChromeFrames::finish() const {
  // Ending before or inside a length is Chrome closing; inside a body it is not.
  if (pending_.size() >= 4) return std::unexpected(std::string("early eof"));
  return {};
}

std::expected<void, std::string> AppLines::feed(std::string_view bytes, bool ended, std::string& frames) {
  pending_.append(bytes);
  for (;;) {
    auto end = pending_.find('\n', scanned_);
    if (end == std::string::npos && !(ended && !pending_.empty())) {
      scanned_ = pending_.size();
      return {};
    }
    std::string line = end == std::string::npos ? std::move(pending_) : pending_.substr(0, end);
    pending_.erase(0, end == std::string::npos ? pending_.size() : end + 1);
    scanned_ = 0;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!plovern_core::unicode::is_valid_utf8(line))
      return std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (blank(line)) continue;
    if (line.size() > longest_chrome_answer) line = too_large_answer(line);
    frames += frame(line);
  }
}

std::expected<void, std::string> relay_chrome_frames(int input, int output, int socket) {
  ChromeFrames from_chrome;
  AppLines from_app;
  char buffer[65536];
  for (;;) {
    pollfd p[2] = {{input, POLLIN, 0}, {socket, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      auto n = read_some(input, buffer, sizeof buffer);
      if (!n) return std::unexpected(n.error());
      if (*n == 0) return from_chrome.finish();
      std::string lines;
      auto fed = from_chrome.feed({buffer, *n}, lines);
      if (!lines.empty())
        if (auto wrote = write_every(socket, lines); !wrote) return wrote;
      if (!fed) return fed;
    }
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      auto n = read_some(socket, buffer, sizeof buffer);
      if (!n) return std::unexpected(n.error());
      std::string frames;
      auto fed = from_app.feed({buffer, *n}, *n == 0, frames);
      if (!frames.empty())
        if (auto wrote = write_every(output, frames); !wrote) return wrote;
      if (!fed || *n == 0) return fed;
    }
  }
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

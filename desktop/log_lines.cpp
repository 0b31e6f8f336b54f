/*
 * Reads a log file in blocks of up to 1 MiB and hands its lines to a sink without their endings.
 * `scan_log_lines` feeds the blocks to a `LineSplitter`, which carries an unfinished line from one
 * feed to the next and drops a line that outgrows `max_line_`. `finish` must follow the last feed,
 * or a final line without a newline is lost.
 */
#include "desktop/log_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "desktop/platform/files.h"

namespace plovern_lib::logs {

void LineSplitter::emit(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  sink_(line);
}

void LineSplitter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    auto lf = bytes.find('\n');
    auto part = bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf);
    // A closing '\r' counts too: with a limit of 10, 8 bytes pending and a part of 3 make 11, and
    // the line is skipped through its newline.
    if (!skipping_ && pending_.size() + part.size() > max_line_) {
      skipping_ = true;
      pending_.clear();
      pending_.shrink_to_fit();
    }
    if (lf == std::string_view::npos) {
      if (!skipping_) pending_.append(part);
      return;
    }
    if (!skipping_) {
      if (pending_.empty()) {
        emit(part);
      } else {
        pending_.append(part);
        emit(pending_);
        pending_.clear();
      }
    }
    skipping_ = false;
    bytes.remove_prefix(lf + 1);
  }
}

void LineSplitter::finish() {
  if (!skipping_ && !pending_.empty()) emit(pending_);
  pending_.clear();
  skipping_ = false;
}

std::expected<Scanned, std::string> scan_log_lines(const std::filesystem::path& path, const LineSink& sink) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Scanned{false};
    return std::unexpected(platform::error_text(errno));
  }
  LineSplitter splitter(sink);
  std::vector<char> buffer(1u << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // `close` may overwrite `errno`.
      int e = errno;
      ::close(fd);
      return std::unexpected(platform::error_text(e));
    }
    if (n == 0) break;
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  splitter.finish();
  return Scanned{true};
}

}  // namespace plovern_lib::logs

/*
 * Reads a log in chunks of up to 1 MiB and hands its lines to a sink as they complete. Only a line
 * cut by a chunk's end is copied, into pending_; others are views into the chunk, so a sink must
 * copy what it keeps. finish must follow the last feed, or an unterminated last line is lost.
 */
#include "desktop/log/log_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "desktop/platform/files.h"
#include "desktop/result.h"

namespace plovern_lib::logs {

void LineSplitter::emit(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  sink_(line);
}

void LineSplitter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    auto lf = bytes.find('\n');
    auto part = bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf);
    // Checked before appending, so pending_ never outgrows max_line_: with a limit of 8,
    // "0123456789 long" is dropped whole, up to its line feed.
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
  // Bytes ending in a line feed leave pending_ empty, so no extra line is given.
  if (!skipping_ && !pending_.empty()) emit(pending_);
  pending_.clear();
  skipping_ = false;
}

Result<Scanned> scan_log_lines(const std::filesystem::path& path, const LineSink& sink) {
  // A FIFO would block in open and a device could be endless: only a
  // regular file of a bounded size is read.
  auto file = platform::open_regular_file(path, max_log_file_bytes);
  if (!file) {
    if (file.error().problem == platform::ReadProblem::missing) return Scanned{false};
    return std::unexpected(file.error().text);
  }
  LineSplitter splitter(sink);
  std::vector<char> buffer(1u << 20);
  std::uint64_t total = 0;
  for (;;) {
    ssize_t n = ::read(file->fd(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(platform::error_text(errno));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // The file can grow after it is opened, so bytes read are counted too; the sink already has
    // the earlier lines.
    if (total > max_log_file_bytes)
      return std::unexpected(platform::too_large_failure(path, max_log_file_bytes).text);
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  splitter.finish();
  return Scanned{true};
}

}  // namespace plovern_lib::logs

#pragma once

// Splitting the log file into lines as it streams past, so that reading it
// never holds more than one line of it at a time.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::logs {

// A line longer than this can never be kept (it is past the 15 MiB cap many
// times over) and is skipped unread.
inline constexpr std::size_t max_line_bytes = 32u << 20;

// A log is trimmed to 15 MiB at every start and as it passes that size; a
// file far past it is no log of ours and is not read.
inline constexpr std::size_t max_log_file_bytes = 256u << 20;

using LineSink = std::function<void(std::string_view)>;

// Feeds bytes in, hands out whole lines: split at line feeds, a carriage
// return before a line feed removed with it, the text after the last line
// feed a last line of its own (given by `finish`).
class LineSplitter {
 public:
  explicit LineSplitter(LineSink sink, std::size_t max_line = max_line_bytes)
      : sink_(std::move(sink)), max_line_(max_line) {}
  void feed(std::string_view bytes);
  void finish();

 private:
  void emit(std::string_view line);
  LineSink sink_;
  std::size_t max_line_;
  std::string pending_;
  bool skipping_ = false;
};

struct Scanned {
  bool existed = false;
};

// Every line of the file, in order. A missing file has none; any other
// failure to open or read it (not a regular file, more than
// `max_log_file_bytes`) is answered as a sentence.
Result<Scanned> scan_log_lines(const std::filesystem::path& path, const LineSink& sink);

}  // namespace plovern_lib::logs

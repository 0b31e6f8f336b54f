#include "desktop/backup/marker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "desktop/platform/files.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_lib::backup {

namespace {
std::string_view stage_word(Stage stage) {
  switch (stage) {
    case Stage::needed: return "needed";
    case Stage::moving: return "moving";
    case Stage::moved: return "moved";
  }
  return "needed";
}
}  // namespace

std::expected<std::string, std::string> move_marker_text(const Marker& marker) {
  std::string text = "{\"stage\":\"";
  text += stage_word(marker.stage);
  text += "\",\"copy\":";
  if (!marker.copy) {
    text += "null";
  } else {
    const std::string& path = marker.copy->native();
    if (!plovern_core::unicode::is_valid_utf8(path)) return std::unexpected(std::string("path contains invalid UTF-8 characters"));
    text += plovern_core::json::Json(path).dump();
  }
  text += "}";
  return text;
}

Marker read_move_marker_text(std::string_view text) {
  auto read = plovern_core::json::from_text<MarkerWire>(text);
  if (!read) return Marker{};
  Marker marker{read->stage, std::nullopt};
  if (read->copy) marker.copy = std::filesystem::path(*read->copy);
  return marker;
}

Marker read_move_marker(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Marker{};
  std::string text;
  char buffer[4096];
  // A marker is a line; anything far larger is not one.
  constexpr std::size_t limit = 1 << 20;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return Marker{};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > limit) {
      ::close(fd);
      return Marker{};
    }
  }
  ::close(fd);
  return read_move_marker_text(text);
}

std::expected<void, std::string> write_move_marker(const std::filesystem::path& file, const Marker& marker) {
  auto text = move_marker_text(marker);
  if (!text) return std::unexpected(text.error());
  auto written = platform::replace_file(file, *text, 0600);
  if (!written) return std::unexpected(fmt::format("{} can't be written: {}", file.string(), written.error()));
  return {};
}

}  // namespace plovern_lib::backup

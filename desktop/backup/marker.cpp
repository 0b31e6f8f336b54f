/*
 * Turns a Marker into JSON text and back, and keeps that text in a file. Both directions pass
 * through MarkerWire, which holds the copy's path as a string. Decoding happens in
 * parse_move_marker alone, which gives none on any failure; the two read_ functions replace none
 * with a default Marker. Writing encodes first, so a path that can't be encoded fails before the
 * file is touched.
 */
#include "desktop/backup/marker.h"

#include <fmt/format.h>

#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::backup::Stage);
PLOVERN_JSON_CODEC(plovern_lib::backup::MarkerWire);
}  // namespace plovern_core::json

namespace plovern_lib::backup {

Result<std::string> move_marker_text(const Marker& marker) {
  MarkerWire wire{marker.stage, std::nullopt};
  if (marker.copy) {
    const std::string& path = marker.copy->native();
    // A native path is raw bytes that needn't be UTF-8, while JSON text must be.
    if (!plovern_core::unicode::is_valid_utf8(path))
      return std::unexpected(std::string("path contains invalid UTF-8 characters"));
    wire.copy = path;
  }
  return plovern_core::json::to_text(wire);
}

std::optional<Marker> parse_move_marker(std::string_view text) {
  auto read = plovern_core::json::from_text<MarkerWire>(text);
  if (!read) return std::nullopt;
  Marker marker{read->stage, std::nullopt};
  if (read->copy) marker.copy = std::filesystem::path(*read->copy);
  return marker;
}

Marker read_move_marker_text(std::string_view text) {
  return parse_move_marker(text).value_or(Marker{});
}

Marker read_move_marker(const std::filesystem::path& file) {
  return find_move_marker(file).value_or(Marker{});
}

std::optional<Marker> find_move_marker(const std::filesystem::path& file) {
  // A marker is a line; anything far larger, or no regular file, is not one.
  auto text = platform::read_file(file, platform::start_file_cap);
  // A missing file and an unreadable one end here alike, so callers can't tell them apart.
  if (!text) return std::nullopt;
  return parse_move_marker(*text);
}

Result<void> write_move_marker(const std::filesystem::path& file, const Marker& marker) {
  auto text = move_marker_text(marker);
  if (!text) return std::unexpected(text.error());
  auto written = platform::replace_file(file, *text, 0600);
  if (!written)
    return std::unexpected(fmt::format("{} can't be written: {}", file.string(), written.error()));
  return {};
}

}  // namespace plovern_lib::backup

#pragma once

// "cloud.json", the marker of how far this computer's data has moved to the
// cloud. It is replaced whole through a temporary file and a rename, so a
// crash leaves the old marker or the new one, never a torn one that would
// undo a finished move.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/backup/backup.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::backup {

inline constexpr std::string_view marker_file_name = "cloud.json";

// The marker's exact text: one line, no spaces, `stage` first, no newline.
// Fails "path contains invalid UTF-8 characters" for a copy path that is not
// valid UTF-8.
Result<std::string> move_marker_text(const Marker& marker);

// Reads the marker's text: an object with its keys in any order (unknown keys
// skipped, a missing `copy` counting as null) or the array [stage, copy].
// Anything else counts as {"stage":"needed","copy":null}.
Marker read_move_marker_text(std::string_view text);

// Reads the file; one missing or unreadable counts as needed with no copy.
Marker read_move_marker(const std::filesystem::path& file);

// The same readers, answering none where there is no marker to read.
std::optional<Marker> parse_move_marker(std::string_view text);
std::optional<Marker> find_move_marker(const std::filesystem::path& file);

// Writes the marker over the file, or answers "{} can't be written: {}" (or
// the invalid UTF-8 sentence). The file is made 0600.
Result<void> write_move_marker(const std::filesystem::path& file, const Marker& marker);

// The marker as it is read, with the copy's path as text.
struct MarkerWire {
  Stage stage = Stage::needed;
  std::optional<std::string> copy;
};

}  // namespace plovern_lib::backup

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::backup::Stage> = enumeration<plovern_lib::backup::Stage>(
    "plovern_lib::backup::Stage", value(plovern_lib::backup::Stage::needed, "needed"),
    value(plovern_lib::backup::Stage::moving, "moving"), value(plovern_lib::backup::Stage::moved, "moved"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::backup::Stage);

template <>
inline constexpr auto description<plovern_lib::backup::MarkerWire> = record<plovern_lib::backup::MarkerWire>(
    "plovern_lib::backup::Marker", open, "How far this computer's data has moved to the cloud.",
    field("stage", &plovern_lib::backup::MarkerWire::stage, required, "needed, moving or moved."),
    field("copy", &plovern_lib::backup::MarkerWire::copy, optional,
          "The full path of the dated database copy."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::backup::MarkerWire);
}  // namespace plovern_core::json

/*
 * Finds a media type by taking the text after the last dot, lower-casing its ASCII letters in a
 * small stack buffer and searching a constant table from the top. Each way out that finds no row
 * gives the same fallback. Nothing is allocated, and the views returned refer to string literals,
 * so they outlive the name passed in.
 */
#include "files/mime.h"

#include <array>
#include <utility>

namespace plovern_core::files {

namespace {
constexpr std::string_view unknown = "application/octet-stream";

// Keys must be lower case and two to four characters long, or no name can match them; 27 counts
// the rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> types{{
    {"md", "text/markdown"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"avif", "image/avif"},
    {"heic", "image/heic"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"mov", "video/quicktime"},
    {"webm", "video/webm"},
    {"pdf", "application/pdf"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"key", "application/vnd.apple.keynote"},
    {"csv", "text/csv"},
    {"txt", "text/plain"},
    {"zip", "application/zip"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"json", "application/json"},
}};
}  // namespace

std::string_view mime_type_of_file_name(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return unknown;
  // For "notes." dot + 1 equals the length, which substr allows: the result is empty and fails the
  // length check.
  const std::string_view extension = file_name.substr(dot + 1);
  // Every known extension has two to four characters.
  if (extension.size() < 2 || extension.size() > 4) return unknown;
  // Room for the longest extension let through; there is no terminating zero, so key is given its
  // length.
  char lowered[4];
  for (std::size_t i = 0; i < extension.size(); ++i) {
    const char c = extension[i];
    lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(lowered, extension.size());
  for (const auto& [ext, type] : types)
    if (ext == key) return type;
  return unknown;
}

}  // namespace plovern_core::files

/*
 * Checks the lookup of media types with one table of file names and the types they should give,
 * run in a single loop.
 */
#include "files/mime.h"

#include <gtest/gtest.h>

#include <string_view>

namespace plovern_core::files {
namespace {

TEST(MimeType, ByTheLastExtension) {
  struct Row {
    std::string_view name, type;
  };
  // Rows that give the fallback stop at different steps: "README" has no dot; "folder.old/readme"
  // yields the ten characters "old/readme" and "x.p" just one, so the length check refuses both;
  // "x.pdf " keeps its blank, passes at four characters and matches no key. "archive.tar.gz" shows
  // that just "gz" is looked up, which has no row.
  const Row rows[] = {
      {"Deck.PDF", "application/pdf"},
      {"photo.JPeG", "image/jpeg"},
      {"photo.jpg", "image/jpeg"},
      {"archive.tar.gz", "application/octet-stream"},
      {".png", "image/png"},
      {"notes.", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"", "application/octet-stream"},
      {"clip.m4v", "video/mp4"},
      {"clip.mp4", "video/mp4"},
      {"talk.key", "application/vnd.apple.keynote"},
      {"data.htm", "application/octet-stream"},
      {"page.html", "application/octet-stream"},
      {"deck.skill", "application/octet-stream"},
      {"folder.old/readme", "application/octet-stream"},
      {"notes.md", "text/markdown"},
      {"a.MD", "text/markdown"},
      {"x.svg", "image/svg+xml"},
      {"x.avif", "image/avif"},
      {"x.heic", "image/heic"},
      {"x.gif", "image/gif"},
      {"x.webp", "image/webp"},
      {"x.mov", "video/quicktime"},
      {"x.webm", "video/webm"},
      {"x.doc", "application/msword"},
      {"x.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"x.ppt", "application/vnd.ms-powerpoint"},
      {"x.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"x.xls", "application/vnd.ms-excel"},
      {"x.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"x.csv", "text/csv"},
      {"x.txt", "text/plain"},
      {"x.zip", "application/zip"},
      {"x.mp3", "audio/mpeg"},
      {"x.wav", "audio/wav"},
      {"x.json", "application/json"},
      {"x.JSON", "application/json"},
      {"x.p", "application/octet-stream"},
      {"x.pngx", "application/octet-stream"},
      {"x.ＰＮＧ", "application/octet-stream"},  // only ASCII letters are lower-cased
      {"x.pdf ", "application/octet-stream"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed name tells which row failed.
  for (const auto& row : rows) EXPECT_EQ(mime_type_of_file_name(row.name), row.type) << row.name;
}

}  // namespace
}  // namespace plovern_core::files

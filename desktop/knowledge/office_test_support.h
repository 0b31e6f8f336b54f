#pragma once

// Office files built in memory for tests: a ZIP archive of the given parts.

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plovern_lib::knowledge::testing {

using Parts = std::vector<std::pair<std::string, std::string>>;

inline std::string zip_of(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes] : parts) {
    void* copy = std::malloc(bytes.size() + 1);
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* part = zip_source_buffer(archive, copy, bytes.size(), 1);
    zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8);
  }
  zip_close(archive);
  zip_source_open(out);
  zip_source_seek(out, 0, SEEK_END);
  const auto size = zip_source_tell(out);
  zip_source_seek(out, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&error);
  return bytes;
}

inline std::string document_of(std::string_view body) {
  return zip_of(
      {{"word/document.xml", std::string(R"(<?xml version="1.0"?><w:document xmlns:w="w"><w:body>)") +
                                 std::string(body) + "</w:body></w:document>"}});
}

// A presentation listing `slides` slides, each through a relationship of its
// own, that all name the one part "ppt/slides/slide1.xml" holding `slide`.
inline std::string deck_naming_one_slide(std::size_t slides, std::string slide) {
  std::string rels = "<Relationships>";
  std::string list = R"(<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst>)";
  for (std::size_t i = 1; i <= slides; ++i) {
    const std::string id = "r" + std::to_string(i);
    rels += R"(<Relationship Id=")" + id + R"(" Target="slides/slide1.xml"/>)";
    list += R"(<p:sldId r:id=")" + id + R"("/>)";
  }
  return zip_of({{"ppt/_rels/presentation.xml.rels", rels + "</Relationships>"},
                 {"ppt/presentation.xml", list + "</p:sldIdLst></p:presentation>"},
                 {"ppt/slides/slide1.xml", std::move(slide)}});
}

// `count` copies of `piece`, between `before` and `after`.
inline std::string repeated(std::string_view before, std::string_view piece, std::size_t count,
                            std::string_view after) {
  std::string out;
  out.reserve(before.size() + piece.size() * count + after.size());
  out += before;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  out += after;
  return out;
}

// A workbook of the one sheet "S" and, when `strings` is set, the shared
// strings part holding it.
inline std::string book_of(std::string sheet, std::optional<std::string> strings = std::nullopt) {
  Parts parts{
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="s1" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="s1"/></sheets></workbook>)"},
      {"xl/worksheets/sheet1.xml", std::move(sheet)}};
  if (strings) parts.insert(parts.begin(), {"xl/sharedStrings.xml", std::move(*strings)});
  return zip_of(parts);
}

// Files within every cap that cost the most to read, by their sizes.
// A document of `elements` empty runs in one paragraph.
inline std::string document_of_tiny_elements(std::size_t elements) {
  return zip_of({{"word/document.xml", repeated(R"(<w:document xmlns:w="w"><w:body><w:p>)", "<w:r/>",
                                                elements, "</w:p></w:body></w:document>")}});
}

// A workbook of `count` one-letter shared strings, its sheet showing the last.
inline std::string book_of_shared_strings(std::size_t count) {
  return book_of("<worksheet><sheetData><row><c t=\"s\"><v>" + std::to_string(count - 1) +
                     "</v></c></row></sheetData></worksheet>",
                 repeated("<sst>", "<si><t>x</t></si>", count, "</sst>"));
}

// A sheet of `rows` rows, each of one cell in the last column, XFD.
inline std::string book_of_far_cells(std::size_t rows) {
  return book_of(repeated("<worksheet><sheetData>", R"(<row><c r="XFD1"><v>1</v></c></row>)", rows,
                          "</sheetData></worksheet>"));
}

// A sheet of `rows` rows of ten cells, every other one a shared string
// (of a thousand), the rest numbers.
inline std::string book_of_plain_rows(std::size_t rows) {
  std::string strings = "<sst>";
  for (int i = 0; i < 1000; ++i) strings += "<si><t>text " + std::to_string(i) + "</t></si>";
  strings += "</sst>";
  std::string sheet = "<worksheet><sheetData>";
  sheet.reserve(rows * 240);
  for (std::size_t row = 1; row <= rows; ++row) {
    const std::string number = std::to_string(row);
    sheet += "<row r=\"" + number + "\">";
    for (std::size_t col = 0; col < 10; ++col) {
      // The reference built by appending: GCC 12 warns of overlap (wrongly)
      // where a temporary string is joined to another.
      std::string ref(1, static_cast<char>('A' + col));
      ref += number;
      if (col % 2)
        sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((row * 10 + col) % 1000) + "</v></c>";
      else
        sheet += "<c r=\"" + ref + "\"><v>" + std::to_string(row * col) + ".5</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  return book_of(std::move(sheet), std::move(strings));
}

// A slide saying "Hi", padded with a comment to `bytes` bytes.
inline std::string padded_slide(std::size_t bytes) {
  std::string slide = R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>Hi</a:t></a:r></a:p><!--)";
  const std::string end = "--></p:sld>";
  slide.append(bytes - std::min(bytes, slide.size() + end.size()), ' ');
  return slide + end;
}

}  // namespace plovern_lib::knowledge::testing

#pragma once

// Office files built in memory for tests: a ZIP archive of the given parts.

#include <zip.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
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
  return zip_of({{"word/document.xml",
                  std::string(R"(<?xml version="1.0"?><w:document xmlns:w="w"><w:body>)") + std::string(body) +
                      "</w:body></w:document>"}});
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

// A slide saying "Hi", padded with a comment to `bytes` bytes.
inline std::string padded_slide(std::size_t bytes) {
  std::string slide = R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>Hi</a:t></a:r></a:p><!--)";
  const std::string end = "--></p:sld>";
  slide.append(bytes - std::min(bytes, slide.size() + end.size()), ' ');
  return slide + end;
}

}  // namespace plovern_lib::knowledge::testing

/*
 * Holds two sets of records that meet in links::Link. Kept, with its KeptFile entries, is the
 * server's answer; View, with Folder and File, is what gets shown, and adds the instructions and
 * the user's own folders, which Kept has no place for. Below them each type has a description that
 * fixes its JSON keys, and knowledge.cpp compiles the codecs declared here. A new member needs its
 * field in the description as well, or it never reaches JSON.
 */
#pragma once

// What the organisation keeps for the AI engine about a member (the uploaded
// files and the kept web pages, as the server answers them) and the
// knowledge as the window and the tools show it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_lib::links {

// A web page kept in the organisation's knowledge.
struct Link {
  std::string id;
  std::string url;
  std::optional<std::string> title;
  std::string file;  // "<id>.md" or "<id>.pdf" in "links"
  std::int64_t fetched_at = 0;
  std::int64_t created_at = 0;
  bool operator==(const Link&) const = default;
};

}  // namespace plovern_lib::links

namespace plovern_lib::knowledge {

// A file uploaded to the organisation's knowledge.
struct KeptFile {
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t updated_at = 0;
  bool operator==(const KeptFile&) const = default;
};

// Both lists in the server's order.
struct Kept {
  std::vector<KeptFile> files;
  std::vector<links::Link> links;
  // Order counts in this comparison: the same files listed another way make an unequal Kept.
  bool operator==(const Kept&) const = default;
};

// A default Folder is one not found, with no files. A count of 0 doesn't by itself tell a missing
// folder from one with nothing readable in it, so look at `found` first.
struct Folder {
  std::string path;
  bool found = false;
  std::uint64_t files = 0;
  bool operator==(const Folder&) const = default;
};

// Close to KeptFile but not interchangeable with it in JSON: the size is under `size` here and
// under `bytes` there, and this one has no time.
struct File {
  std::string name;
  std::uint64_t size = 0;
  bool operator==(const File&) const = default;
};

// The vectors keep the order they are filled in and nothing here sorts them, so whoever builds a
// View puts the files by name and the links oldest first, as the description promises.
struct View {
  std::optional<std::string> instructions;
  std::vector<Folder> folders;
  std::vector<File> files;
  std::vector<links::Link> links;
  bool operator==(const View&) const = default;
};

}  // namespace plovern_lib::knowledge

namespace plovern_core::json {
// Link comes first because Kept and View hold vectors of it, and a specialization has to be
// declared before its first use. The same goes for KeptFile before Kept, and for Folder and File
// before View.
template <>
inline constexpr auto description<plovern_lib::links::Link> = [] {
  using T = plovern_lib::links::Link;
  return record<T>("plovern_lib::links::Link", open, "", field("id", &T::id, required),
                   field("url", &T::url, required),
                   field("title", &T::title, optional,
                         "The page's own title, \"About | Mira Kestel\"; `None` when it has none."),
                   field("file", &T::file, required,
                         "The saved page's file name in the links folder: \"<id>.md\", or \"<id>.pdf\" for a PDF."),
                   field("fetchedAt", &T::fetched_at, required), field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::links::Link);

template <>
inline constexpr auto description<plovern_lib::knowledge::KeptFile> = [] {
  using T = plovern_lib::knowledge::KeptFile;
  return record<T>("plovern_lib::knowledge::KeptFile", open, "", field("name", &T::name, required),
                   field("bytes", &T::bytes, required), field("updatedAt", &T::updated_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::knowledge::KeptFile);

template <>
inline constexpr auto description<plovern_lib::knowledge::Kept> = [] {
  using T = plovern_lib::knowledge::Kept;
  // Both lists are required, so an organisation that keeps nothing is sent as two empty arrays and
  // not as an empty object.
  return record<T>("plovern_lib::knowledge::Kept", open, "", field("files", &T::files, required),
                   field("links", &T::links, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::knowledge::Kept);

template <>
inline constexpr auto description<plovern_lib::knowledge::Folder> = [] {
  using T = plovern_lib::knowledge::Folder;
  // `path` doubles as the identity: there is no id field, so a folder moved elsewhere is a
  // different Folder to this record.
  return record<T>(
      "plovern_lib::knowledge::Folder", open,
      "One of the user's own folders, known by its path: the API keeps their list of paths, each a\n"
      "path on one of their devices.",
      field("path", &T::path, required,
            "Where it is, \"/Users/kestel/Notes/About me\"; what removing it names it by."),
      field("found", &T::found, required,
            "Whether it is on this device: false once it was moved or deleted, until the user chooses\n"
            "it again, and for one chosen on another of their devices."),
      field("files", &T::files, required, usize,
            "How many files in it the AI engine reads well (see [`READABLE`]), counting at most the\n"
            "first 10,000 entries."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::knowledge::Folder);

template <>
inline constexpr auto description<plovern_lib::knowledge::File> = [] {
  using T = plovern_lib::knowledge::File;
  return record<T>("plovern_lib::knowledge::File", open, "A file the user uploaded.",
                   field("name", &T::name, required, "Its name in the uploads, \"cv.pdf\"."),
                   field("size", &T::size, required, "Its size in bytes."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::knowledge::File);

template <>
inline constexpr auto description<plovern_lib::knowledge::View> = [] {
  using T = plovern_lib::knowledge::View;
  // Only `instructions` may be missing. The three lists are always written, empty ones as `[]`.
  return record<T>(
      "plovern_lib::knowledge::View", open, "Everything the AI engine knows about the user, as Settings shows it.",
      field("instructions", &T::instructions, optional,
            "Their instructions, followed in everything written for them; `None` when they wrote none."),
      field("folders", &T::folders, required, "Their own folders, read where they are, in the order they were added."),
      field("files", &T::files, required, "The files they uploaded, by name."),
      field("links", &T::links, required, "The links they gave, oldest first."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::knowledge::View);
}  // namespace plovern_core::json

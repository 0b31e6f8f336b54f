/*
 * Pairs each struct of arguments with a description that maps its members to JSON keys, says which
 * must be given and holds the text a caller reads about them. The codec declared after each
 * description is defined in refs.cpp, so a new record needs all three. Reading leaves a member
 * without a value when its optional key is missing, and the tool functions then choose the default
 * or pass the gap on.
 */
#pragma once

// The argument records of the ref tools. Each refuses other keys; ids and
// texts pass on unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "refs/ref.h"

namespace plovern_lib::mcp::refs {

// The filters are separate and may be left out one by one. With none given, nothing narrows the
// list.
struct RefsArgs {
  std::optional<plovern_core::refs::Kind> kind;
  std::optional<std::string> tag;
  std::optional<std::string> urn;
  std::optional<std::string> search;
  std::optional<std::string> cursor;
  // The type only keeps out negative and oversized numbers; the range of 1 to 100 is told to the
  // caller, not checked here.
  std::optional<std::uint32_t> limit;
  bool operator==(const RefsArgs&) const = default;
};

// One ref: get_ref and remove_ref.
struct RefArgs {
  std::string ref_id;
  bool operator==(const RefArgs&) const = default;
};

struct ReadRefArgs {
  std::string ref_id;
  // Counts characters, not bytes or pages. A caller goes on by passing the `next` of the part
  // before.
  std::optional<std::uint64_t> from;
  bool operator==(const ReadRefArgs&) const = default;
};

// For each text, no value keeps what is there and "" takes it off, so the two must not be merged
// on the way.
struct UpdateRefArgs {
  std::string ref_id;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  bool operator==(const UpdateRefArgs&) const = default;
};

struct RefNoteArgs {
  std::string ref_id;
  // No value takes the note off here, the opposite of the texts in UpdateRefArgs, where it keeps
  // them.
  std::optional<std::string> note;
  bool operator==(const RefNoteArgs&) const = default;
};

struct TagRefArgs {
  std::string ref_id;
  // The full set, not an addition: to add a third tag to a ref with two, send all three ids.
  std::vector<std::string> tag_ids;
  bool operator==(const TagRefArgs&) const = default;
};

namespace texts {
// Shared by the records that take a ref of whatever kind. Reading and updating have their own
// wording, as they work on link refs and file refs alone.
inline constexpr const char* listed_ref_id = "The ref's id, from list_refs.";
}  // namespace texts

}  // namespace plovern_lib::mcp::refs

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::refs::RefsArgs> = [] {
  using T = plovern_lib::mcp::refs::RefsArgs;
  // null_as_default makes an explicit null read like a key left out, so {"tag":null} filters by no
  // tag.
  return record<T>(
      "plovern_lib::mcp::refs::RefsArgs", closed, "",
      field("kind", &T::kind, defaulted, null_as_default,
            "Only LinkedIn posts (`linkedin-post`), links (`link`), texts (`text`) or files (`file`)."),
      field("tag", &T::tag, defaulted, null_as_default,
            "Only those with this content tag (an id from list_content_tags)."),
      field("urn", &T::urn, defaulted, null_as_default,
            "Only the LinkedIn post of this URN: whether it is saved already."),
      field("search", &T::search, defaulted, null_as_default,
            "Only those holding every one of these words in their text, title, site, author, note,\n"
            "address or source."),
      field("cursor", &T::cursor, defaulted, null_as_default, "The previous page's `next`, for the page after it."),
      field("limit", &T::limit, defaulted, null_as_default, "How many refs, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::refs::RefsArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::refs::RefArgs> = [] {
  using T = plovern_lib::mcp::refs::RefArgs;
  return record<T>("plovern_lib::mcp::refs::RefArgs", closed, "",
                   field("refId", &T::ref_id, required, plovern_lib::mcp::refs::texts::listed_ref_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::refs::RefArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::refs::ReadRefArgs> = [] {
  using T = plovern_lib::mcp::refs::ReadRefArgs;
  // The offset is described as `usize` over a 64-bit member, so the two have to be changed
  // together.
  return record<T>("plovern_lib::mcp::refs::ReadRefArgs", closed, "",
                   field("refId", &T::ref_id, required, "The link ref's id, from list_refs."),
                   field("from", &T::from, defaulted, null_as_default, usize,
                         "The character to read from: 0 (when left out) for the start, a part's `next` for the\n"
                         "part after it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::refs::ReadRefArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::refs::UpdateRefArgs> = [] {
  using T = plovern_lib::mcp::refs::UpdateRefArgs;
  // As null reads like a missing key, {"title":null} keeps the title; only "" removes it.
  return record<T>(
      "plovern_lib::mcp::refs::UpdateRefArgs", closed, "",
      field("refId", &T::ref_id, required, "The file ref's id, from list_refs or add_refs."),
      field("title", &T::title, defaulted, null_as_default,
            "What it is, replacing what it said: \"Acme's pricing page\"; \"\" takes it off, left out\n"
            "keeps it."),
      field("url", &T::url, defaulted, null_as_default,
            "An address it goes with (the post, the blog page): \"https://…\"; \"\" takes it off, left out\n"
            "keeps it."),
      field("source", &T::source, defaulted, null_as_default,
            "Where it comes from: \"Acme's blog\"; \"\" takes it off, left out keeps it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::refs::UpdateRefArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::refs::RefNoteArgs> = [] {
  using T = plovern_lib::mcp::refs::RefNoteArgs;
  return record<T>("plovern_lib::mcp::refs::RefNoteArgs", closed, "",
                   field("refId", &T::ref_id, required, plovern_lib::mcp::refs::texts::listed_ref_id),
                   field("note", &T::note, optional, "The note, replacing any before it; null or blank takes it off."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::refs::RefNoteArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::refs::TagRefArgs> = [] {
  using T = plovern_lib::mcp::refs::TagRefArgs;
  // The tags are required, so a call that forgets them is refused rather than read as an empty
  // list that would clear them all.
  return record<T>("plovern_lib::mcp::refs::TagRefArgs", closed, "",
                   field("refId", &T::ref_id, required, plovern_lib::mcp::refs::texts::listed_ref_id),
                   field("tagIds", &T::tag_ids, required,
                         "All its content tags from now on, by id (from list_content_tags); [] takes them all off."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::refs::TagRefArgs);
}  // namespace plovern_core::json

#pragma once

// The organisation's references ("refs"): saving a batch of them (posts with
// their pictures copied into the library, leads' activities, web pages read
// here first, texts and files), listing them, reading a link's kept page, and
// a ref's tags, note, file details and removal. Each operation takes the
// session, sends its requests one after another and, after a change, tells
// every view that references changed.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/remote/refs.h"
#include "desktop/result.h"
#include "desktop/unfurl/unfurl.h"
#include "json/describe.h"
#include "refs/post.h"
#include "refs/ref.h"

namespace plovern_lib {

class AppState;

namespace state {
namespace refs {

using plovern_core::refs::NewActivityRef;
using plovern_core::refs::NewText;
using plovern_core::refs::Post;
using plovern_core::refs::Ref;
using plovern_core::refs::RefPage;
using remote::refs::RefFilter;
using remote::refs::Refs;
using unfurl::NewLink;

struct PostToAdd {
  Post post;
  std::optional<std::string> note;
  bool operator==(const PostToAdd&) const = default;
};

struct LinkToAdd {
  std::string url;
  std::optional<std::string> note;
  bool operator==(const LinkToAdd&) const = default;
};

// Exactly one of the two ids is the saving's rule, not the reader's.
struct FileToAdd {
  std::optional<std::string> asset_id;
  std::optional<std::string> image_id;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  std::optional<std::string> note;
  bool operator==(const FileToAdd&) const = default;
};

struct RefsToAdd {
  std::vector<PostToAdd> posts;
  std::vector<NewActivityRef> activities;
  std::vector<LinkToAdd> links;
  std::vector<NewText> texts;
  std::vector<FileToAdd> files;
  std::vector<std::string> tag_ids;
  bool operator==(const RefsToAdd&) const = default;
};

// A file as it goes to /refs/add: the asset it is, and what the user said.
struct NewFile {
  std::string asset_id;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  std::optional<std::string> note;
  bool operator==(const NewFile&) const = default;
};

// The body of /refs/add.
struct NewRefs {
  std::vector<NewActivityRef> activities;
  std::vector<NewLink> links;
  std::vector<NewText> texts;
  std::vector<NewFile> files;
  std::vector<std::string> tag_ids;
  bool operator==(const NewRefs&) const = default;
};

// A file ref's change: a part given replaces, "" takes it off, none keeps.
struct RefChange {
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  bool operator==(const RefChange&) const = default;
};

// A part of a link's kept page, counted in characters.
struct PagePart {
  std::string text;
  std::uint64_t from = 0;
  std::uint64_t total = 0;
  std::optional<std::uint64_t> next;
  bool operator==(const PagePart&) const = default;
};

inline constexpr std::size_t largest_batch = 50;
inline constexpr std::uint64_t page_part_chars = 40'000;

inline constexpr std::string_view no_such_ref = "there is no such ref: list_refs gives the org's";
inline constexpr std::string_view no_such_file_ref =
    "there is no such file ref: only a file's title, url and source change; list_refs gives the org's";
inline constexpr std::string_view no_page_kept =
    "that ref has no page kept: only a link's is, when it could be read; get_ref gives the rest";

// The URN is "urn:li:activity:", "urn:li:ugcPost:" or "urn:li:share:" and
// digits only (byte for byte), and a time given has a precision of 1 or more.
Result<void> check_post_urn(const Post& post);

// What a chat image is called in the library: its title trimmed ("Image"
// when absent or blank) cut to 190 characters, then the extension of its
// media type (".jpg", ".png", ".gif", ".webp"; none for another).
std::string chat_image_name(const std::optional<std::string>& title, std::string_view media_type);

// The part of the page from character `from` on.
PagePart page_part(std::string_view page, std::uint64_t from);

// Normalises the link's address, fetches the page (the browser's user agent,
// 30 s in all, at most 10 MiB read) and reads it.
Result<NewLink> read_link_page(AppState& state, const LinkToAdd& link, std::stop_token stop = {});

}  // namespace refs

// The batch, checked first (size, URNs and times), links read, files made
// assets, posts saved one by one, the rest in one request; the posts' refs
// first, then the others in the server's order. What is done before a
// failure stays done.
Result<std::vector<refs::Ref>> save_refs(AppState& state, const refs::RefsToAdd& batch, std::stop_token stop = {});
// One post: its pictures copied (unless the post is saved already with
// copies), then saved, its note written and its tags set.
Result<refs::Ref> save_ref(AppState& state, const refs::PostToAdd& post, const std::vector<std::string>& tag_ids,
                           std::stop_token stop = {});

// A file given as bytes added to the library, as a reference: the asset's id.
Result<std::string> add_reference_file(AppState& state, std::string bytes, std::string name, std::string mime,
                                       std::stop_token stop = {});
// A picture at an address copied into the library, as a reference, with
// that name and note: the asset's id.
Result<std::string> copy_reference_picture(AppState& state, const std::string& url, const std::string& name,
                                           const std::string& note, std::stop_token stop = {});

// A limit of 0 asks for 1, above 100 for 100.
Result<refs::RefPage> list_org_refs(AppState& state, const refs::RefFilter& filter,
                                    const std::optional<std::string>& from, std::uint32_t limit,
                                    std::stop_token stop = {});
Result<refs::Ref> ref_by_id(AppState& state, std::string_view id, std::stop_token stop = {});
Result<refs::PagePart> read_ref_page(AppState& state, std::string_view id, std::uint64_t from,
                                     std::stop_token stop = {});
Result<refs::Ref> set_ref_tags(AppState& state, std::string_view id, const std::vector<std::string>& tag_ids,
                               std::stop_token stop = {});
// Trimmed; an empty note takes it off.
Result<refs::Ref> write_ref_note(AppState& state, std::string_view id, const std::optional<std::string>& note,
                                 std::stop_token stop = {});
Result<refs::Ref> change_file_ref(AppState& state, std::string_view id, const refs::RefChange& change,
                                  std::stop_token stop = {});
// True when removed, false when the server had none of that id.
Result<bool> delete_ref(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::refs::PostToAdd> = [] {
  using T = plovern_lib::state::refs::PostToAdd;
  return record<T>("plovern_lib::state::refs::PostToAdd", closed,
                   "A LinkedIn post to save as a ref, whole, as a page shows it, with why.",
                   field("post", &T::post, required,
                         "The post: its URN, link, author, the line above it, text, media, counts, when it was\n"
                         "posted, and the page it was read on."),
                   field("note", &T::note, defaulted, null_as_default, "Why it is saved, what to take from it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::PostToAdd);

template <>
inline constexpr auto description<plovern_lib::state::refs::LinkToAdd> = [] {
  using T = plovern_lib::state::refs::LinkToAdd;
  return record<T>("plovern_lib::state::refs::LinkToAdd", closed, "A web page to save as a ref, by its address.",
                   field("url", &T::url, required,
                         "Its address: \"https://acme.com/careers\" (\"acme.com/careers\" is read as https)."),
                   field("note", &T::note, defaulted, null_as_default, "Why it is saved, what to take from it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::LinkToAdd);

template <>
inline constexpr auto description<plovern_lib::state::refs::FileToAdd> = [] {
  using T = plovern_lib::state::refs::FileToAdd;
  return record<T>(
      "plovern_lib::state::refs::FileToAdd", closed,
      "A file to save as a ref, by one of two ids (exactly one): a file of the library, of any kind\n"
      "(`assetId`), or an image the user sent with a chat message (`imageId`, as the message names\n"
      "it), which is added to the library first, as someone else's (its purpose `reference`). With\n"
      "what the user says of it, each part optional. One of the library's saved again is the same\n"
      "ref, brought up to date.",
      field("assetId", &T::asset_id, defaulted, null_as_default,
            "A file of the library, by its id (from list_assets)."),
      field("imageId", &T::image_id, defaulted, null_as_default,
            "An image the user sent with a chat message, by its id (the message lists them)."),
      field("title", &T::title, defaulted, null_as_default,
            "What it is: \"Acme's pricing page\", \"Dana Whitfield's post on hiring\"."),
      field("url", &T::url, defaulted, null_as_default,
            "An address it goes with: the post, the blog page, \"https://…\"."),
      field("source", &T::source, defaulted, null_as_default,
            "Where it comes from: \"Acme's blog\", \"Dana Whitfield on LinkedIn\"."),
      field("note", &T::note, defaulted, null_as_default, "Why it is saved, what to take from it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::FileToAdd);

template <>
inline constexpr auto description<plovern_lib::state::refs::RefsToAdd> = [] {
  using T = plovern_lib::state::refs::RefsToAdd;
  return record<T>(
      "plovern_lib::state::refs::RefsToAdd", closed,
      "Refs to save at once: LinkedIn posts as a page shows them, leads' activities, web addresses\n"
      "to read, texts and files, with the content tags to put on them all. In JSON:\n\n"
      "```json\n"
      "{ \"posts\": [{ \"post\": { \"urn\": \"urn:li:activity:7390000000000000000\", \"url\": \"…\", \"author\": { … },\n"
      "                        \"text\": \"…\", \"media\": [{ \"kind\": \"image\", \"url\": \"…\" }], … },\n"
      "              \"note\": \"How they open\" }],\n"
      "  \"activities\": [{ \"id\": \"…\", \"note\": \"How she opens\" }],\n"
      "  \"links\": [{ \"url\": \"https://acme.com/careers\", \"note\": null }],\n"
      "  \"texts\": [{ \"text\": \"Hire slowly, fire fast.\", \"url\": null, \"note\": null }],\n"
      "  \"files\": [{ \"imageId\": \"…\", \"title\": \"Acme's pricing page\", \"source\": \"Acme's blog\" },\n"
      "            { \"assetId\": \"…\", \"title\": \"Acme's hiring deck\" }],\n"
      "  \"tagIds\": [\"…\"] }\n"
      "```",
      field("posts", &T::posts, defaulted,
            "LinkedIn posts of any author, as a page the user sent from Chrome shows them, read with\n"
            "the page tools; their pictures copied into the library ([`AppState::save_ref`])."),
      field("activities", &T::activities, defaulted,
            "Leads' activities, by id: a post saved as itself; a comment or a reaction as the post it\n"
            "was on (a comment its note when none is given)."),
      field("links", &T::links, defaulted,
            "Web pages, by address: fetched and read, what they name themselves and their text kept."),
      field("texts", &T::texts, defaulted, "Quotes or thoughts, with where they come from if said."),
      field("files", &T::files, defaulted,
            "Files: the library's (an image, a video, a PDF…), or images the user sent in a chat, with\n"
            "what the user says of them."),
      field("tagIds", &T::tag_ids, defaulted,
            "The org's content tags to put on every ref saved, by id (from list_content_tags)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::RefsToAdd);

template <>
inline constexpr auto description<plovern_lib::state::refs::NewFile> = [] {
  using T = plovern_lib::state::refs::NewFile;
  return record<T>("plovern_lib::state::refs::NewFile", closed, "", field("assetId", &T::asset_id, required),
                   field("title", &T::title, optional), field("url", &T::url, optional),
                   field("source", &T::source, optional), field("note", &T::note, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::NewFile);

template <>
inline constexpr auto description<plovern_lib::state::refs::NewRefs> = [] {
  using T = plovern_lib::state::refs::NewRefs;
  return record<T>("plovern_lib::state::refs::NewRefs", closed, "", field("activities", &T::activities, required),
                   field("links", &T::links, required), field("texts", &T::texts, required),
                   field("files", &T::files, required), field("tagIds", &T::tag_ids, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::NewRefs);

template <>
inline constexpr auto description<plovern_lib::state::refs::RefChange> = [] {
  using T = plovern_lib::state::refs::RefChange;
  return record<T>("plovern_lib::state::refs::RefChange", closed, "", field("title", &T::title, optional),
                   field("url", &T::url, optional), field("source", &T::source, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::RefChange);

template <>
inline constexpr auto description<plovern_lib::state::refs::PagePart> = [] {
  using T = plovern_lib::state::refs::PagePart;
  return record<T>("plovern_lib::state::refs::PagePart", open,
                   "A part of a link's page, as text: from character `from` on, of `total`, and where the next\n"
                   "part starts (`None` after the last).",
                   field("text", &T::text, required), field("from", &T::from, required, usize),
                   field("total", &T::total, required, usize), field("next", &T::next, optional, usize));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::refs::PagePart);
}  // namespace plovern_core::json

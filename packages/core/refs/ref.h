/*
 * Holds one saved reference of any kind and converts it to and from JSON. Ref is the whole record:
 * its kind says which of the optional members carry something, and the others stay empty and are
 * written as null. Author, Media, Counts and Posted are the parts that describe a post, and a
 * captured post is built from the same ones. The types do not tie the kind to the members, so code
 * that fills a Ref has to set them to match, and code that reads one should look at the kind
 * first.
 */
#pragma once

// A reference the organisation keeps to learn from: a LinkedIn post, a link,
// a text or a file. One record serves every kind; what a kind does not have
// stays empty.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "assets/asset.h"
#include "ideas/ideas.h"
#include "json/describe.h"

namespace plovern_core::refs {

// The C++ names cannot hold a hyphen, so linkedin_post is written "linkedin-post" in JSON; the
// other three are spelled alike in both.
enum class Kind { linkedin_post, link, text, file };

struct RefFile {
  std::string name;
  // Qualified because a bare Kind would mean refs::Kind in this namespace. This one says what the
  // file is, such as an image; that of the Ref says only that it is a file.
  assets::Kind kind = assets::Kind::image;
  std::string mime;
  // Signed 64-bit, so files over 2 GB fit. The 48213 of the example below is about 48 kB.
  std::int64_t bytes = 0;
  bool operator==(const RefFile&) const = default;
};

// Each member may be empty on its own, so an unknown author is an Author with four empty members
// and not a missing one.
struct Author {
  std::optional<std::string> name;
  std::optional<std::string> url;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;
  bool operator==(const Author&) const = default;
};

namespace medium {
// The only kind of media with a required value: a photo without a url cannot be read, while a
// video or a document may come with nothing known about it.
struct Image {
  std::string url;
  std::optional<std::string> alt;
  // Empty in a post fresh from a page. Once it is set, the picture is in the organisation's
  // library and can be shown after LinkedIn's link has stopped working, so prefer it to the url.
  std::optional<std::string> asset_id;
  bool operator==(const Image&) const = default;
};
struct Video {
  std::optional<std::string> cover_url;
  // The copy of the cover picture, not of the video, which is not kept.
  std::optional<std::string> asset_id;
  bool operator==(const Video&) const = default;
};
struct Document {
  std::optional<std::string> title;
  bool operator==(const Document&) const = default;
};
}  // namespace medium

// What a post shows besides its text.
struct Media : std::variant<medium::Image, medium::Video, medium::Document> {
  using variant::variant;
};

// A null count: the page showed none (LinkedIn hides a zero).
struct Counts {
  // Empty and zero are different values here, and a sum or a sort has to choose what to do with an
  // empty one.
  std::optional<std::int64_t> reactions;
  std::optional<std::int64_t> comments;
  std::optional<std::int64_t> reposts;
  bool operator==(const Counts&) const = default;
};

// About when a post was posted: `at` in milliseconds, `precision` the unit
// the page gave its age in (86400000 for "2d").
struct Posted {
  // An estimate, counted back from when the page was read: "2d" gives that moment less 2 ×
  // 86400000, which is 172800000 milliseconds. Since the page rounds to days, the real time may be
  // hours away, so show it no finer than the precision.
  std::int64_t at = 0;
  std::int64_t precision = 0;
  bool operator==(const Posted&) const = default;
};

// One flat record instead of a type for each kind, so a list can mix kinds and every answer has
// the same keys.
struct Ref {
  std::string id;
  // The default is only a starting value; the kind is required in JSON, so a ref read from there
  // always states its own.
  Kind kind = Kind::linkedin_post;
  std::optional<std::string> urn;
  // Its meaning goes with the kind: the post's page, the link itself, or where a text or a file
  // comes from. Only for the last two is it a side note that is often empty.
  std::optional<std::string> url;
  // Set together with file for a file ref. The pictures of a post have their own asset ids inside
  // media, and this one stays empty for them.
  std::optional<std::string> asset_id;
  std::optional<RefFile> file;
  std::optional<std::string> source;
  // Never absent, for any kind: a link's author is written as an object with four nulls. Test the
  // name, not whether there is an author. The counts below work the same way, with three nulls.
  Author author;
  std::optional<std::string> context;
  // Holds a post's words, a link's description or a text's own words, so a search through this one
  // member covers all three.
  std::optional<std::string> text;
  std::vector<Media> media;
  Counts counts;
  // When the post appeared on LinkedIn, by estimate; created_at and updated_at are about the
  // saving of it here.
  std::optional<Posted> posted;
  std::optional<std::string> title;
  std::optional<std::string> site;
  // A link's picture by its address only. It has no asset id beside it, unlike the pictures in
  // media.
  std::optional<std::string> image_url;
  // A length, not the page's text, which is not part of this record. Empty means that no text
  // could be kept.
  std::optional<std::int64_t> page_length;
  std::optional<std::string> page_url;
  std::optional<std::string> activity_id;
  std::optional<std::string> note;
  std::vector<ContentTag> tags;
  std::string saved_by;
  std::int64_t created_at = 0;
  // Moves when the ref is saved again or seen again on a page, so it can be later than created_at
  // without anyone having edited the note.
  std::int64_t updated_at = 0;
  // Compares every member, the times included: the same ref before and after it was brought up to
  // date is not equal. Compare the ids to ask whether two are the same reference.
  bool operator==(const Ref&) const = default;
};

}  // namespace plovern_core::refs

namespace plovern_core::json {
template <>
inline constexpr auto description<refs::Kind> = enumeration<refs::Kind>(
    "plovern_core::refs::Kind", value(refs::Kind::linkedin_post, "linkedin-post"), value(refs::Kind::link, "link"),
    value(refs::Kind::text, "text"), value(refs::Kind::file, "file"));
PLOVERN_JSON_CODEC_DECLARE(refs::Kind);

// Closed and with four required fields: a file whose size or type is not known cannot be given in
// part, so the whole file is left out of the Ref instead.
template <>
inline constexpr auto description<refs::RefFile> = record<refs::RefFile>(
    "plovern_core::refs::RefFile", closed,
    "A file ref's file, as the library holds it: its name, what it is, its type and its size. In\n"
    "JSON: `{ \"name\": \"pricing.png\", \"kind\": \"image\", \"mime\": \"image/png\", \"bytes\": 48213 }`.",
    field("name", &refs::RefFile::name, required), field("kind", &refs::RefFile::kind, required),
    field("mime", &refs::RefFile::mime, required), field("bytes", &refs::RefFile::bytes, required));
PLOVERN_JSON_CODEC_DECLARE(refs::RefFile);

// In array form an author is exactly four values in the order of these fields, so [null, null,
// null, null] is an unknown one and a shorter array is refused.
template <>
inline constexpr auto description<refs::Author> = record<refs::Author>(
    "plovern_core::refs::Author", closed.exact_array_form(),
    "Who wrote a post, as the page names them; any of it unknown. In JSON:\n\n"
    "```json\n"
    "{ \"name\": \"Acme\", \"url\": \"https://www.linkedin.com/company/acme/posts/\",\n"
    "  \"pictureUrl\": \"https://media.licdn.com/dms/image/…\", \"headline\": \"5,818 followers\" }\n"
    "```\n\n"
    "Their picture is kept by LinkedIn's link only, never copied into the org's library, which is\n"
    "the org's content: a post's own pictures are ([`Media`]).",
    field("name", &refs::Author::name, optional),
    field("url", &refs::Author::url, optional, "Their profile or company page."),
    field("pictureUrl", &refs::Author::picture_url, optional),
    field("headline", &refs::Author::headline, optional,
          "The line under their name: a person's headline, a company's followers."));
PLOVERN_JSON_CODEC_DECLARE(refs::Author);

// The described name leaves out the medium namespace of the C++ type. assetId is defaulted, so an
// image captured from a page can be read without that key.
template <>
inline constexpr auto description<refs::medium::Image> = record<refs::medium::Image>(
    "plovern_core::refs::Image", open, "", field("url", &refs::medium::Image::url, required),
    field("alt", &refs::medium::Image::alt, optional), field("assetId", &refs::medium::Image::asset_id, defaulted));
PLOVERN_JSON_CODEC_DECLARE(refs::medium::Image);
template <>
inline constexpr auto description<refs::medium::Video> = record<refs::medium::Video>(
    "plovern_core::refs::Video", open, "", field("coverUrl", &refs::medium::Video::cover_url, optional),
    field("assetId", &refs::medium::Video::asset_id, defaulted));
PLOVERN_JSON_CODEC_DECLARE(refs::medium::Video);
// A document has no asset id, since only its title is kept; there is no picture to copy.
template <>
inline constexpr auto description<refs::medium::Document> = record<refs::medium::Document>(
    "plovern_core::refs::Document", open, "", field("title", &refs::medium::Document::title, optional));
PLOVERN_JSON_CODEC_DECLARE(refs::medium::Document);

// The kind key picks the alternative, and the remaining keys are read by that alternative's own
// record. Media derives from std::variant, so one made without a value is an Image with an empty
// url, not an empty state. A new medium needs its struct, its place in the variant, a description,
// a codec in ref.cpp and an entry here.
template <>
inline constexpr auto description<refs::Media> = tagged_union<refs::Media>(
    "plovern_core::refs::Media", "kind", closed.tagged_array_form(),
    "What a post shows besides its text, as the page showed it. In JSON, by its `kind`:\n\n"
    "```json\n"
    "{ \"kind\": \"image\", \"url\": \"https://media.licdn.com/dms/image/…\", \"alt\": \"graphical user interface\",\n"
    "  \"assetId\": \"…\" }\n"
    "{ \"kind\": \"video\", \"coverUrl\": \"https://media.licdn.com/dms/image/…\", \"assetId\": null }\n"
    "{ \"kind\": \"document\", \"title\": \"Swipe\" }\n"
    "```\n\n"
    "LinkedIn's image links are signed and stop working after a few weeks, so a post saved as a\n"
    "ref keeps a copy of each picture in the org's library (`assetId`, a reference asset), which\n"
    "shows in its place; null for one that could not be copied, or saved before copies were kept.",
    variant<refs::medium::Image>("image", "A photo; `alt` is LinkedIn's description of it, when it gives one."),
    variant<refs::medium::Video>(
        "video",
        "A video, by its cover; null when the page had not drawn it yet. The video itself is not\n"
        "kept: LinkedIn streams it, as no file to fetch."),
    variant<refs::medium::Document>("document",
                                    "A document (a carousel of pages), by its title; null when it shows none."));
PLOVERN_JSON_CODEC_DECLARE(refs::Media);

// An empty object is valid and means that no count was shown. The array form wants all three
// places filled, so [6, null, 1] is 6 reactions, no count of comments and 1 repost.
template <>
inline constexpr auto description<refs::Counts> = record<refs::Counts>(
    "plovern_core::refs::Counts", closed.exact_array_form(),
    "How many reacted, commented and reposted, as the page counted them; each null when it showed\n"
    "no count (LinkedIn hides a zero).",
    field("reactions", &refs::Counts::reactions, optional), field("comments", &refs::Counts::comments, optional),
    field("reposts", &refs::Counts::reposts, optional));
PLOVERN_JSON_CODEC_DECLARE(refs::Counts);

// Both fields are required, since a time without its precision would look exact. As an array it is
// the time first, then the precision.
template <>
inline constexpr auto description<refs::Posted> = record<refs::Posted>(
    "plovern_core::refs::Posted", closed.exact_array_form(),
    "About when a post was posted, as precise as the page said it: \"2d\" read at 10:00 is\n"
    "`{ at: two days before 10:00, precision: 86400000 }` (a day), in milliseconds.",
    field("at", &refs::Posted::at, required), field("precision", &refs::Posted::precision, required));
PLOVERN_JSON_CODEC_DECLARE(refs::Posted);

// Open, so unknown keys of the ref itself are passed over, but its file, author, counts and posted
// are closed and still refuse theirs. The six required plain values are id, kind, savedBy, the two
// times and the tags list; author, media and counts must be present too, though they may be empty.
// The other fields are optional and are written as null when empty, so a client finds the same
// keys whatever the kind.
template <>
inline constexpr auto description<refs::Ref> = record<refs::Ref>(
    "plovern_core::refs::Ref", open,
    "A ref, of any kind, as the API answers it: what only a post has is empty for a link or a\n"
    "text, and what only a link has, for the others. In JSON, a post's (the fields of a [`Post`],\n"
    "as before refs had kinds):\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"kind\": \"linkedin-post\", \"urn\": \"urn:li:activity:7390000000000000000\",\n"
    "  \"url\": \"https://www.linkedin.com/feed/update/urn:li:activity:7390000000000000000/\",\n"
    "  \"author\": { \"name\": \"Dana Whitfield\", … }, \"context\": \"Dana Whitfield commented on this\",\n"
    "  \"text\": \"Hiring is a team sport.\", \"media\": [], \"counts\": { … }, \"posted\": null,\n"
    "  \"title\": null, \"site\": null, \"imageUrl\": null, \"pageLength\": null, \"pageUrl\": null,\n"
    "  \"activityId\": \"…\", \"note\": \"Her comment: \\\"slow is smooth\\\"\",\n"
    "  \"tags\": [{ \"id\": \"…\", \"name\": \"Hiring\", \"createdAt\": 1792000000000 }],\n"
    "  \"savedBy\": \"<user>\", \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000 }\n"
    "```\n\n"
    "A link's: `\"kind\": \"link\", \"urn\": null, \"url\": \"https://acme.com/careers\", \"text\": (its\n"
    "description), \"title\": \"Careers at Acme\", \"site\": \"Acme\", \"imageUrl\": \"…\", \"pageLength\": 12400`\n"
    "(the rest as a post's, empty). A text's: `\"kind\": \"text\", \"url\": null` (or where it comes\n"
    "from), `\"text\": \"First line\\nSecond line\"`. A file's: `\"kind\": \"file\", \"assetId\": \"…\",\n"
    "\"file\": { \"name\": \"pricing.png\", \"kind\": \"image\", … }, \"title\": \"Acme's pricing page\",\n"
    "\"url\": \"https://acme.com/pricing\", \"source\": \"Acme's blog\"`.",
    field("id", &refs::Ref::id, required), field("kind", &refs::Ref::kind, required),
    field("urn", &refs::Ref::urn, optional, "A post's URN; `None` for a link, a text or a file."),
    field("url", &refs::Ref::url, optional,
          "A post's own page, a link's page, where a text comes from, or an address a file goes\n"
          "with (`None` if not said)."),
    field("assetId", &refs::Ref::asset_id, optional,
          "A file's, in the org's library (its purpose `reference`); `None` for any other kind."),
    field("file", &refs::Ref::file, optional,
          "A file's file: its name, kind, type and size; `None` for any other kind."),
    field("source", &refs::Ref::source, optional,
          "Where a file comes from, as the user says it: \"Acme's blog\", \"Dana Whitfield on LinkedIn\";\n"
          "`None` when not said, and for any other kind."),
    field("author", &refs::Ref::author, required, "A post's author; all `None` for a link or a text."),
    field("context", &refs::Ref::context, optional,
          "Why a page showed a post (\"Acme reposted this\"), or which lead did what with it\n"
          "(\"Dana Whitfield commented on this\")."),
    field("text", &refs::Ref::text, optional, "A post's words, a link's description, a text's words."),
    field("media", &refs::Ref::media, required), field("counts", &refs::Ref::counts, required),
    field("posted", &refs::Ref::posted, optional),
    field("title", &refs::Ref::title, optional,
          "A link's page as it names itself: its title, its site, its picture; a file's title is\n"
          "what it is, as the user says it."),
    field("site", &refs::Ref::site, optional), field("imageUrl", &refs::Ref::image_url, optional),
    field("pageLength", &refs::Ref::page_length, optional,
          "How many characters of a link's page were kept as text, to read again; `None` when none\n"
          "could be."),
    field("pageUrl", &refs::Ref::page_url, optional,
          "The page the extension last saved a post from; `None` for one saved otherwise."),
    field("activityId", &refs::Ref::activity_id, optional,
          "The lead's activity a post was saved from; `None` for one saved otherwise, or once the\n"
          "activity is gone (its lead removed)."),
    field("note", &refs::Ref::note, optional, "Why it was saved, what to take from it: one note, the org's."),
    field("tags", &refs::Ref::tags, required, "Its content tags, by name."),
    field("savedBy", &refs::Ref::saved_by, required, "The member who saved it first."),
    field("createdAt", &refs::Ref::created_at, required),
    field("updatedAt", &refs::Ref::updated_at, required,
          "When it was last brought up to date: saved again, or a page showed it again."));
PLOVERN_JSON_CODEC_DECLARE(refs::Ref);
}  // namespace plovern_core::json

/*
 * Defines what a client sends to save a reference and the page of references it gets back. There
 * are three ways in: Post carries everything a page showed, NewActivityRef only points to an
 * activity already known by its id, and NewText carries words typed or quoted. These three are
 * closed, so a key they do not know is an error rather than being dropped, while RefPage, which is
 * an answer, is open. Author, Media, Counts and Posted come from ref.h, so a captured post and a
 * saved one share the same parts.
 */
#pragma once

// What is handed over to save references: a LinkedIn post captured whole
// from a page, a lead's activity by its id, and a quote or a thought; and a
// page of saved references as the server lists them.

#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "refs/ref.h"

namespace plovern_core::refs {

struct Post {
  std::string urn;
  std::string url;
  // Has to be present, but may be an empty object, since each of its own fields is optional. The
  // same holds for counts; null is refused for both.
  Author author;
  std::optional<std::string> context;
  std::optional<std::string> text;
  // A post without pictures gives an empty array; null or a missing key is refused.
  std::vector<Media> media;
  Counts counts;
  // Optional as a whole, because both fields of Posted are required: an unknown time is no Posted
  // at all, not one with zeros.
  std::optional<Posted> posted;
  std::string page_url;
  bool operator==(const Post&) const = default;
};

struct NewActivityRef {
  std::string id;
  std::optional<std::string> note;
  bool operator==(const NewActivityRef&) const = default;
};

struct NewText {
  std::string text;
  std::optional<std::string> url;
  std::optional<std::string> note;
  bool operator==(const NewText&) const = default;
};

// The latest saved first; `next` is the next page's first ref.
struct RefPage {
  std::vector<Ref> refs;
  // This ref is not in the page itself. With c, b and a saved, c last, and two to a page, the
  // first page holds c and b, and next is the id of a.
  std::optional<std::string> next;
  bool operator==(const RefPage&) const = default;
};

}  // namespace plovern_core::refs

namespace plovern_core::json {
template <>
inline constexpr auto description<refs::Post> = [] {
  using T = refs::Post;
  // The array form takes exactly nine values, in the order of the fields below, so moving a field
  // changes what an array means. Eight values are refused even when only the last is left out. The
  // order also decides how the keys are written.
  return record<T>(
      "plovern_core::refs::Post", closed.exact_array_form(),
      "A post as a LinkedIn page shows it, to save as a ref. In JSON:\n\n"
      "```json\n"
      "{ \"urn\": \"urn:li:activity:7390000000000000000\",\n"
      "  \"url\": \"https://www.linkedin.com/feed/update/urn:li:activity:7390000000000000000/\",\n"
      "  \"author\": { \"name\": \"Acme\", \"url\": \"…\", \"pictureUrl\": \"…\", \"headline\": \"5,818 followers\" },\n"
      "  \"context\": null,\n"
      "  \"text\": \"Who reads your pricing page first?\\n\\nWe asked forty buyers, and…\",\n"
      "  \"media\": [{ \"kind\": \"image\", \"url\": \"https://media.licdn.com/dms/image/…\",\n"
      "              \"alt\": \"graphical user interface, application\" }],\n"
      "  \"counts\": { \"reactions\": 6, \"comments\": null, \"reposts\": 1 },\n"
      "  \"posted\": { \"at\": 1792071206994, \"precision\": 86400000 },\n"
      "  \"pageUrl\": \"https://www.linkedin.com/company/acme/posts/\" }\n"
      "```",
      field("urn", &T::urn, required, "The post: \"urn:li:activity:7390000000000000000\"."),
      field("url", &T::url, required, "Its own page on LinkedIn."), field("author", &T::author, required),
      field("context", &T::context, optional,
            "Why the page showed it, as the line above it says: \"Acme reposted this\"."),
      field("text", &T::text, optional, "Its words, lines kept."), field("media", &T::media, required),
      field("counts", &T::counts, required), field("posted", &T::posted, optional),
      field("pageUrl", &T::page_url, required, "The page it was saved from."));
}();
PLOVERN_JSON_CODEC_DECLARE(refs::Post);

template <>
inline constexpr auto description<refs::NewActivityRef> = [] {
  using T = refs::NewActivityRef;
  // The note may be missing or null, with the same result. In array form the tail may be left out
  // as well, so ["a1"] is an id without a note, which the exact form of Post would refuse.
  return record<T>("plovern_core::refs::NewActivityRef", closed,
                   "A lead's activity to save: a post as itself; a comment or reaction as the post it was on.",
                   field("id", &T::id, required, "The activity's id, as the feed and a lead's activities give it."),
                   field("note", &T::note, defaulted, null_as_default,
                         "Why it is saved; for a comment, the comment when none is given."));
}();
PLOVERN_JSON_CODEC_DECLARE(refs::NewActivityRef);

template <>
inline constexpr auto description<refs::NewText> = [] {
  using T = refs::NewText;
  // Only the text is required, so ["t"] alone is enough.
  return record<T>("plovern_core::refs::NewText", closed, "A quote or a thought to save.",
                   field("text", &T::text, required),
                   field("url", &T::url, defaulted, null_as_default, "Where it comes from, if said: \"https://…\"."),
                   field("note", &T::note, defaulted, null_as_default));
}();
PLOVERN_JSON_CODEC_DECLARE(refs::NewText);

template <>
inline constexpr auto description<refs::RefPage> = [] {
  using T = refs::RefPage;
  return record<T>("plovern_core::refs::RefPage", open,
                   "A page of refs, the latest saved first, and the id of the next page's first; `None` after\n"
                   "the last.",
                   field("refs", &T::refs, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(refs::RefPage);
}  // namespace plovern_core::json

/*
 * Defines the value types for a post's pictures and card, with the descriptions that drive their
 * JSON form and schemas. Media holds a list of Image and an optional Card, and each of those
 * carries a kind that is written as a short word. The descriptions tie keys and words to members
 * and enum values, so a new member or kind needs an entry there as well. The codecs are declared
 * here and compiled in media.cpp.
 */
#pragma once

// What a collected post shows besides its text: its pictures and at most one
// card. Both kinds are named by their own short names in schemas.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::media {

enum class ImageKind { photo, video, page };

// The link is LinkedIn's own, signed: good for a few weeks only.
struct Image {
  ImageKind kind = ImageKind::photo;
  std::string url;
  // The type sets the range accepted from JSON: -1 and 4294967296, one past the largest value, are
  // both refused. A missing size is nullopt, which differs from 0, and is written as null.
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  bool operator==(const Image&) const = default;
};

enum class CardKind { article, job, document };

struct Card {
  CardKind kind = CardKind::article;
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<std::string> url;  // none for a document, which opens on the post
  std::optional<std::string> image;
  // Compares the optional members too, so a card without a subtitle differs from one whose
  // subtitle is empty.
  bool operator==(const Card&) const = default;
};

struct Media {
  std::vector<Image> images;
  // An optional, not a list: where a post offers several cards, the code that fills this has to
  // choose one.
  std::optional<Card> card;
  bool operator==(const Media&) const = default;
};

}  // namespace plovern_core::media

namespace plovern_core::json {
// With `documented_values` the schema becomes a `oneOf` with one described entry for each word.
// CardKind below goes without it and gets a plain `enum` list of its words.
template <>
inline constexpr auto description<media::ImageKind> = enumeration<media::ImageKind>(
    "plovern_core::media::ImageKind", EnumFlags{.own_name = true, .documented_values = true},
    "What a picture is of.", value(media::ImageKind::photo, "photo", "A photo posted with the post."),
    value(media::ImageKind::video, "video", "The cover of a video: the video itself is not read."),
    value(media::ImageKind::page, "page", "A page of an attached document (a PDF carousel)."));
PLOVERN_JSON_CODEC_DECLARE(media::ImageKind);

// `open` leaves `additionalProperties` out of the schema, and a key not listed here, such as
// "alt", is no reading error. `required` makes a missing key an error, whatever default the member
// has: a picture without "kind" doesn't become a photo.
template <>
inline constexpr auto description<media::Image> = record<media::Image>(
    "plovern_core::media::Image", open.exact_array_form(), "One picture of a post.",
    field("kind", &media::Image::kind, required),
    field("url", &media::Image::url, required,
          "LinkedIn's link to it, signed: it stops working after a few weeks."),
    field("width", &media::Image::width, optional, "Its size in pixels, when the actor gives it."),
    field("height", &media::Image::height, optional));
PLOVERN_JSON_CODEC_DECLARE(media::Image);

template <>
inline constexpr auto description<media::CardKind> = enumeration<media::CardKind>(
    "plovern_core::media::CardKind", EnumFlags{.own_name = true}, "",
    value(media::CardKind::article, "article"), value(media::CardKind::job, "job"),
    value(media::CardKind::document, "document"));
PLOVERN_JSON_CODEC_DECLARE(media::CardKind);

// The url isn't required even for an article or a job: the schema doesn't tie it to the kind.
template <>
inline constexpr auto description<media::Card> = record<media::Card>(
    "plovern_core::media::Card", open.exact_array_form(),
    "What a post links to or attaches, as LinkedIn shows it in a card under the text.",
    field("kind", &media::Card::kind, required),
    field("title", &media::Card::title, required,
          "\"Scaling teams without losing the plot | Acme Talks\", \"Devops Engineer\", \"Dana Whitfield - "
          "CV\"."),
    field("subtitle", &media::Card::subtitle, optional,
          "The line under it: the site (\"acme.com\"), or, for a job, who hires and where\n"
          "(\"Job by Acme · Lisbon, Portugal (Hybrid)\")."),
    field("url", &media::Card::url, optional,
          "Where it opens; `None` for a document, which opens on the post."),
    field("image", &media::Card::image, optional,
          "Its picture: an article's preview, a job's company logo."));
PLOVERN_JSON_CODEC_DECLARE(media::Card);

// An empty Media still needs its `images` key, with an empty list, while `card` may be left out.
template <>
inline constexpr auto description<media::Media> = record<media::Media>(
    "plovern_core::media::Media", open.exact_array_form(),
    "What a post shows besides its text. Empty for a post of text alone. Read back from JSON as\n"
    "written, so the API keeps it as JSON.",
    field("images", &media::Media::images, required,
          "Its pictures in the order LinkedIn shows them: the photos, a video's cover, a document's\n"
          "first pages; then those of the post it quotes, if it quotes one."),
    field("card", &media::Media::card, optional,
          "The card of what it links to or attaches, if any: the first of its article, job or\n"
          "document, else the quoted post's."));
PLOVERN_JSON_CODEC_DECLARE(media::Media);
}  // namespace plovern_core::json

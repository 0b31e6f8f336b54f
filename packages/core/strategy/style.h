/*
 * Holds the settings for the words and form of a text, and says how each type is written in JSON.
 * The first half has plain values without behaviour beyond equality; Style gathers the others. The
 * second half gives each type a `json::description`, pairing a JSON name with an enumerator or a
 * pointer to a member, and declares its codec, which style.cpp defines. A new setting therefore
 * needs its member and its `field` entry, and a new type also a codec line in both files.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::strategy::style {

// JSON carries the names paired with these in the description below, so an enumerator can be
// renamed here without changing what is written.
enum class Emoji { never, mirror, sparing, free };
// The JSON names have hyphens where C++ needs underscores: `in_post` is "in-post". Being scoped,
// `never` doesn't clash with the one in Emoji.
enum class Links { in_post, first_comment, never };
enum class Spelling { us, uk };

struct Language {
  std::string code;
  // Unset is not the same as an empty note, and equality tells them apart.
  std::optional<std::string> notes;
  bool operator==(const Language&) const = default;
};

struct Preference {
  std::string term;
  // Equality compares the terms in order, so the same terms in another order make a different
  // Preference.
  std::vector<std::string> instead_of;
  bool operator==(const Preference&) const = default;
};

// The most characters a text has; `comment` also holds for replies.
struct Length {
  // Each limit is unset on its own; unset differs from a limit of 0.
  std::optional<std::uint32_t> comment;
  std::optional<std::uint32_t> post;
  bool operator==(const Length&) const = default;
};

// Every setting may be left unset: a brief then takes the org's, the member's
// or the task's default, in that order.
struct Style {
  // The lists are not optional: being empty is how they are left unset. The limits named in the
  // description, such as 5 languages, are text there; the vectors hold any number.
  std::vector<Language> languages;
  std::vector<Preference> prefer;
  std::vector<std::string> avoid;
  std::optional<Emoji> emoji;
  // From 0 to 255. A set 0 means a post has no hashtags, while unset leaves the number to the
  // defaults.
  std::optional<std::uint8_t> hashtags;
  std::vector<std::string> own_hashtags;
  std::optional<Links> links;
  // Three states: unset, yes and no. `if (mentions)` asks whether it was set, not whether mentions
  // are allowed; the answer is in `*mentions`.
  std::optional<bool> mentions;
  // Not optional itself, as both of its limits are: a Length nobody touched has neither set.
  Length length;
  std::optional<Spelling> spelling;
  std::optional<std::string> formatting;
  bool operator==(const Style&) const = default;
};

}  // namespace plovern_core::strategy::style

namespace plovern_core::json {
namespace style_ = strategy::style;

// The full path given here is the key under which the schema tests expect this enum in `$defs`;
// changing it changes the published schema.
template <>
inline constexpr auto description<style_::Emoji> =
    enumeration<style_::Emoji>("plovern_core::strategy::style::Emoji", value(style_::Emoji::never, "never"),
                               value(style_::Emoji::mirror, "mirror"),
                               value(style_::Emoji::sparing, "sparing"), value(style_::Emoji::free, "free"));
PLOVERN_JSON_CODEC_DECLARE(style_::Emoji);

template <>
inline constexpr auto description<style_::Links> = enumeration<style_::Links>(
    "plovern_core::strategy::style::Links", value(style_::Links::in_post, "in-post"),
    value(style_::Links::first_comment, "first-comment"), value(style_::Links::never, "never"));
PLOVERN_JSON_CODEC_DECLARE(style_::Links);

template <>
inline constexpr auto description<style_::Spelling> =
    enumeration<style_::Spelling>("plovern_core::strategy::style::Spelling",
                                  value(style_::Spelling::us, "us"), value(style_::Spelling::uk, "uk"));
PLOVERN_JSON_CODEC_DECLARE(style_::Spelling);

template <>
inline constexpr auto description<style_::Language> = record<style_::Language>(
    "plovern_core::strategy::style::Language", closed,
    "A language written in, by its code (\"en\", \"ar\", \"ar-eg\"), and how. In JSON:\n"
    "`{ \"code\": \"ar\", \"notes\": \"Modern Standard, with the Egyptian names of payroll items.\" }`.",
    field("code", &style_::Language::code, defaulted), field("notes", &style_::Language::notes, defaulted));
PLOVERN_JSON_CODEC_DECLARE(style_::Language);

// The member `instead_of` is `insteadOf` in JSON, as `own_hashtags` is `ownHashtags` in Style's
// description.
template <>
inline constexpr auto description<style_::Preference> =
    record<style_::Preference>("plovern_core::strategy::style::Preference", closed,
                               "A term to use, and those it replaces. In JSON:\n"
                               "`{ \"term\": \"customers\", \"insteadOf\": [\"users\", \"clients\"] }`.",
                               field("term", &style_::Preference::term, defaulted),
                               field("insteadOf", &style_::Preference::instead_of, defaulted));
PLOVERN_JSON_CODEC_DECLARE(style_::Preference);

template <>
inline constexpr auto description<style_::Length> = record<style_::Length>(
    "plovern_core::strategy::style::Length", closed, "The most characters a text has, by what it is.",
    field("comment", &style_::Length::comment, defaulted, "A comment or a reply on a lead's activity."),
    field("post", &style_::Length::post, defaulted, "A post on one of the org's or a member's channels."));
PLOVERN_JSON_CODEC_DECLARE(style_::Length);

// The tests expect the definitions of Language, Preference, Emoji, Links, Length and Spelling in
// the order these fields first use them, so moving a field here moves its entry there.
template <>
inline constexpr auto description<style_::Style> = record<style_::Style>(
    "plovern_core::strategy::style::Style", closed,
    "The words and the form of what is written. Every setting is `None` while not set: in a\n"
    "brief, the org's where it set one, else the member's, else the task's default\n"
    "([`super::brief::defaults`]).",
    field("languages", &style_::Style::languages, defaulted,
          "The languages written in, each with how, up to 5."),
    field("prefer", &style_::Style::prefer, defaulted, "Terms to use instead of others, up to 30."),
    field("avoid", &style_::Style::avoid, defaulted,
          "Words and phrases never written, up to 50: \"game-changer\", \"delve\"."),
    field("emoji", &style_::Style::emoji, defaulted),
    field("hashtags", &style_::Style::hashtags, defaulted,
          "The most hashtags a post has; a comment never has one ([`super::brief::defaults`])."),
    field("ownHashtags", &style_::Style::own_hashtags, defaulted,
          "The org's, or the member's, own hashtags, without the `#`, used first: \"SalvanePayroll\"."),
    field("links", &style_::Style::links, defaulted),
    field("mentions", &style_::Style::mentions, defaulted, "Whether a text may @-mention people."),
    field("length", &style_::Style::length, defaulted),
    field("spelling", &style_::Style::spelling, defaulted),
    field("formatting", &style_::Style::formatting, defaulted,
          "How texts are laid out: \"Short paragraphs; lists for steps; no Unicode bold.\""));
PLOVERN_JSON_CODEC_DECLARE(style_::Style);

}  // namespace plovern_core::json

#pragma once

// The text lint: what a program can tell of a text against its brief without
// judgement. Positions count code points of the text exactly as given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/describe.h"
#include "strategy/brief.h"

namespace plovern_core::strategy::lint {

// In the order the findings are listed.
enum class Kind { avoided_word, preferred_term, too_long, too_many_hashtags, emoji, link, mention };

// [from, to) in code points; from < to.
struct Span {
  std::size_t from = 0;
  std::size_t to = 0;
  bool operator==(const Span&) const = default;
};

struct Finding {
  Kind kind = Kind::avoided_word;
  std::string says;
  // None when the finding is about the whole text.
  std::optional<Span> span;
  bool operator==(const Finding&) const = default;
};

// Every avoided word, then every replaced term (each word in its list's
// order, its matches in the text's order), then at most one finding each on
// length, hashtags, emoji, links and mentions. Reads only the brief's task and
// its style's avoid, prefer, length, hashtags, emoji, links and mentions; an
// unset setting switches its check off. Never fails.
std::vector<Finding> lint_text(std::string_view text, const brief::Brief& brief);

}  // namespace plovern_core::strategy::lint

namespace plovern_core::json {
namespace lint_ = strategy::lint;

template <>
inline constexpr auto description<lint_::Kind> = enumeration<lint_::Kind>(
    "plovern_core::strategy::lint::Kind", value(lint_::Kind::avoided_word, "avoided-word"),
    value(lint_::Kind::preferred_term, "preferred-term"), value(lint_::Kind::too_long, "too-long"),
    value(lint_::Kind::too_many_hashtags, "too-many-hashtags"), value(lint_::Kind::emoji, "emoji"),
    value(lint_::Kind::link, "link"), value(lint_::Kind::mention, "mention"));
PLOVERN_JSON_CODEC_DECLARE(lint_::Kind);

template <>
inline constexpr auto description<lint_::Span> = record<lint_::Span>(
    "plovern_core::strategy::lint::Span", closed,
    "Where a finding is in the text, in characters: `from` the first, `to` past the last.",
    field("from", &lint_::Span::from, required, usize), field("to", &lint_::Span::to, required, usize));
PLOVERN_JSON_CODEC_DECLARE(lint_::Span);

template <>
inline constexpr auto description<lint_::Finding> = record<lint_::Finding>(
    "plovern_core::strategy::lint::Finding", closed,
    "Something a text misses of its brief, in words for the user, and where, when it is in one\n"
    "place. In JSON:\n"
    "\n"
    "```json\n"
    "{ \"kind\": \"avoided-word\", \"says\": \"\\\"game-changer\\\" is avoided\", \"span\": { \"from\": 14, "
    "\"to\": 26 } }\n"
    "```",
    field("kind", &lint_::Finding::kind, required), field("says", &lint_::Finding::says, required),
    field("span", &lint_::Finding::span, optional));
PLOVERN_JSON_CODEC_DECLARE(lint_::Finding);

}  // namespace plovern_core::json

/*
 * Carries a strategy together with its history: as published, as being edited, and as a page of
 * past versions. Versioned pairs a strategy with its Version, and History is a list of those;
 * Draft stands apart and names the version it began from by a string. The templates are described
 * once for any S, while codecs are declared for the org's and the member's strategies and defined
 * in versions.cpp.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "strategy/member.h"
#include "strategy/org.h"

namespace plovern_core::strategy::versions {

// The server numbers versions and keeps drafts; these records only carry
// what it answers.
struct Version {
  std::string id;
  // Published numbers start at 1, so the default 0 marks a Version not yet filled in.
  std::uint32_t number = 0;
  std::string saved_by;
  // Needs 64 bits: the example in the description, 1792000000000, is far past what 32 hold.
  std::int64_t saved_at = 0;
  bool operator==(const Version&) const = default;
};

// S is org::Strategy or member::MemberStrategy.
template <class S>
struct Versioned {
  S strategy;
  // Unset for a strategy never saved, which then goes with an empty `strategy`; check it before
  // reading a number.
  std::optional<Version> version;
  bool operator==(const Versioned&) const = default;
};

// Has the same S as the published form, so unfinished text must still fit the record's types,
// though not the strategy's limits.
template <class S>
struct Draft {
  S strategy;
  // Unset when nothing was published before; otherwise it tells which version the edits started
  // from.
  std::optional<std::string> based_on;
  std::string updated_by;
  std::int64_t updated_at = 0;
  bool operator==(const Draft&) const = default;
};

// One page of published versions, the latest first.
template <class S>
struct History {
  std::vector<Versioned<S>> versions;
  // Where the following page starts. Unset ends the paging, so a reader goes on until it is, and
  // doesn't judge by the number of versions received.
  std::optional<std::string> next;
  bool operator==(const History&) const = default;
};

}  // namespace plovern_core::strategy::versions

namespace plovern_core::json {
namespace versions_ = strategy::versions;

// All four fields are required: a missing version is told by Versioned's null, not by a Version
// with gaps.
template <>
inline constexpr auto description<versions_::Version> = record<versions_::Version>(
    "plovern_core::strategy::versions::Version", closed.exact_array_form(),
    "A version of a strategy: its number, from 1, and who saved it, when. In JSON:\n"
    "`{ \"id\": \"0d6b0e8e-\u2026\", \"number\": 3, \"savedBy\": \"<user>\", \"savedAt\": 1792000000000 }`.",
    field("id", &versions_::Version::id, required), field("number", &versions_::Version::number, required),
    field("savedBy", &versions_::Version::saved_by, required),
    field("savedAt", &versions_::Version::saved_at, required));
PLOVERN_JSON_CODEC_DECLARE(versions_::Version);

// Both strategies' records share a short name; in one schema the second to be
// referred to takes "Versioned2" (or "Draft2").
template <class S>
inline constexpr auto description<versions_::Versioned<S>> = record<versions_::Versioned<S>>(
    "plovern_core::strategy::versions::Versioned", closed.exact_array_form(),
    "A strategy and the version it is. In JSON, one never saved:\n"
    "`{ \"strategy\": {}, \"version\": null }`, the strategy empty; once saved:\n"
    "`{ \"strategy\": { \"positioning\": { \u2026 }, \u2026 }, \"version\": { \"number\": 3, \u2026 } }`.",
    field("strategy", &versions_::Versioned<S>::strategy, required),
    field("version", &versions_::Versioned<S>::version, optional, "`None` until its first save."));

// The schema test repeats this text in full, line breaks and ellipses included, so a change of
// wording here has to be made there too. `basedOn` is the one field left out of the schema's
// `required`.
template <class S>
inline constexpr auto description<versions_::Draft<S>> = record<versions_::Draft<S>>(
    "plovern_core::strategy::versions::Draft", closed.exact_array_form(),
    "What is being edited of a strategy, saved as it is typed, until it is published as its next\n"
    "version (or discarded). Never checked against the strategy's limits: a half-written pillar is\n"
    "fine here, and refused only when published. In JSON:\n"
    "`{ \"strategy\": { \u2026 }, \"basedOn\": \"0d6b0e8e-\u2026\", \"updatedBy\": \"<user>\", "
    "\"updatedAt\": 1792\u2026 }`.",
    field("strategy", &versions_::Draft<S>::strategy, required),
    field("basedOn", &versions_::Draft<S>::based_on, optional,
          "The version it was started from; `None` for a strategy never published."),
    field("updatedBy", &versions_::Draft<S>::updated_by, required, "Who saved it last, and when."),
    field("updatedAt", &versions_::Draft<S>::updated_at, required));

// `versions` is required, so a page without versions still has the key, with an empty list; `next`
// is optional.
template <class S>
inline constexpr auto description<versions_::History<S>> = record<versions_::History<S>>(
    "plovern_core::strategy::versions::History", closed,
    "A page of a strategy's published versions, the latest first, and where the next page starts\n"
    "(`None` after the last).",
    field("versions", &versions_::History<S>::versions, required),
    field("next", &versions_::History<S>::next, optional));

// The two strategies' versions, drafts and histories.
PLOVERN_JSON_CODEC_DECLARE(versions_::Versioned<strategy::org::Strategy>);
PLOVERN_JSON_CODEC_DECLARE(versions_::Versioned<strategy::member::MemberStrategy>);
PLOVERN_JSON_CODEC_DECLARE(versions_::Draft<strategy::org::Strategy>);
PLOVERN_JSON_CODEC_DECLARE(versions_::Draft<strategy::member::MemberStrategy>);
// Declared besides the plain Draft, for places where there may be no draft at all.
PLOVERN_JSON_CODEC_DECLARE(std::optional<versions_::Draft<strategy::org::Strategy>>);
PLOVERN_JSON_CODEC_DECLARE(std::optional<versions_::Draft<strategy::member::MemberStrategy>>);
PLOVERN_JSON_CODEC_DECLARE(versions_::History<strategy::org::Strategy>);
PLOVERN_JSON_CODEC_DECLARE(versions_::History<strategy::member::MemberStrategy>);

}  // namespace plovern_core::json

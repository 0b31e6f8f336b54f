/*
 * Pairs a record for a sample post with the compile-time descriptions that give its JSON form. The
 * types hold plain data; the `description` specialisations bind members to keys, and the codecs
 * declared after them are defined in examples.cpp. A new member therefore needs a field in the
 * description as well.
 */
#pragma once

#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_core::strategy::examples {

enum class Verdict { good, bad };

// One post that gets the strategy right or wrong: a reference, a text, or
// (as read) neither.
struct Example {
  // The type allows both `ref_id` and `text` at once as well as neither, so code that reads an
  // Example has to test each optional.
  std::optional<std::string> ref_id;
  std::optional<std::string> text;
  Verdict verdict = Verdict::good;
  std::optional<std::string> pillar_id;
  std::string why;
  bool operator==(const Example&) const = default;
};

}  // namespace plovern_core::strategy::examples

namespace plovern_core::json {
namespace examples_ = strategy::examples;

template <>
inline constexpr auto description<examples_::Verdict> = enumeration<examples_::Verdict>(
    "plovern_core::strategy::examples::Verdict", value(examples_::Verdict::good, "good"),
    value(examples_::Verdict::bad, "bad"));
PLOVERN_JSON_CODEC_DECLARE(examples_::Verdict);

// The key strings are separate from the member names, so renaming a member leaves the JSON as it
// was.
template <>
inline constexpr auto description<examples_::Example> = record<examples_::Example>(
    "plovern_core::strategy::examples::Example", closed,
    "A post that gets it right, or wrong: a ref (docs/content.md, \u00a74.2) or a text, and why. In\n"
    "JSON: `{ \"refId\": \"\u2026\", \"verdict\": \"good\", \"pillarId\": \"fear\", \"why\": \"One fine, one "
    "fix.\" }`.",
    field("refId", &examples_::Example::ref_id, defaulted),
    field("text", &examples_::Example::text, defaulted),
    field("verdict", &examples_::Example::verdict, required),
    field("pillarId", &examples_::Example::pillar_id, defaulted,
          "The pillar it shows; `None` for one about the voice."),
    field("why", &examples_::Example::why, required));
PLOVERN_JSON_CODEC_DECLARE(examples_::Example);

}  // namespace plovern_core::json

#pragma once

// The groups of a built diff: each layer's changed files in the order to read
// them, each with why it changed, then Other for what fits no layer.

#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::diffs {

struct Placed {
  std::string path;
  std::string why;
  bool operator==(const Placed&) const = default;
};

struct Group {
  // The id of one of the diff's layers; none for Other.
  std::optional<std::string> layer;
  std::vector<Placed> files;
  bool operator==(const Group&) const = default;
};

}  // namespace plovern_core::diffs

namespace plovern_core::json {
template <>
inline constexpr auto description<diffs::Placed> = record<diffs::Placed>(
    "plovern_core::diffs::Placed", closed,
    "A changed file placed in a layer, and why it changed: \"Adds the `diffs` table.\" In JSON:\n"
    "`{ \"path\": \"api/migrations/0047_diffs.sql\", \"why\": \"Adds the diffs table.\" }`.",
    field("path", &diffs::Placed::path, required),
    field("why", &diffs::Placed::why, required,
          "One line, 1 to 200 characters, on why it was created or changed, never a verdict."));
PLOVERN_JSON_CODEC_DECLARE(diffs::Placed);

template <>
inline constexpr auto description<diffs::Group> = record<diffs::Group>(
    "plovern_core::diffs::Group", closed,
    "One layer of a built diff and its files, in the order to read them: a layer by its id (as the\n"
    "diff copied it), or Other (`layer` null), last, for what fits none. In JSON:\n"
    "`{ \"layer\": \"…\", \"files\": [ { \"path\": \"…\", \"why\": \"…\" } ] }`.",
    field("layer", &diffs::Group::layer, optional), field("files", &diffs::Group::files, required));
PLOVERN_JSON_CODEC_DECLARE(diffs::Group);
}  // namespace plovern_core::json

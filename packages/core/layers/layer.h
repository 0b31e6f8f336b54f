/*
 * Defines two plain value types and, beside each, the description from which its JSON codec and
 * schema are made. The descriptions tie JSON keys to members by pointer, so a new member stays out
 * of the JSON until it gets a field there. The codecs are declared here and compiled in layer.cpp.
 */
#pragma once

// A repository's layers: how its pull requests' changed files are sorted for
// reading, the base first.

#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::layers {

struct Layer {
  std::string id;
  std::string name;
  std::string description;
  bool operator==(const Layer&) const = default;
};

// Equality compares the list in order, so the same layers in another order are a different value.
struct Layers {
  std::vector<Layer> layers;
  bool operator==(const Layers&) const = default;
};

}  // namespace plovern_core::layers

namespace plovern_core::json {
// The texts end up in the schema as written. `closed` makes an unknown key a reading error.
template <>
inline constexpr auto description<layers::Layer> = record<layers::Layer>(
    "plovern_core::layers::Layer", closed.exact_array_form(),
    "One of a repository's layers, as kept. In JSON:\n"
    "`{ \"id\": \"…\", \"name\": \"Schema\", \"description\": \"SQL migrations under `api/migrations`\" }`.",
    field("id", &layers::Layer::id, required, "Its id, given when it was added, kept through renames and moves."),
    field("name", &layers::Layer::name, required,
          "One line, 1 to 40 characters, unique in the repository whatever its case: \"Schema\"."),
    field("description", &layers::Layer::description, required,
          "Which files it holds, in markdown, 1 to 300 characters."));
PLOVERN_JSON_CODEC_DECLARE(layers::Layer);

template <>
inline constexpr auto description<layers::Layers> = record<layers::Layers>(
    "plovern_core::layers::Layers", closed.exact_array_form(),
    "A repository's layers, in the order its changed files are read: `{ \"layers\": [ … ] }`.",
    field("layers", &layers::Layers::layers, required));
PLOVERN_JSON_CODEC_DECLARE(layers::Layers);
}  // namespace plovern_core::json

#pragma once

// What Claude Code answers for a pass of the differ: the schema it is asked
// to match, the records it is read into, and the checks that accept it (with
// what it yields) or refuse it with a phrase shown to Claude on the retry.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "diffs/group.h"
#include "json/describe.h"
#include "json/json.h"
#include "layers/layer.h"

namespace plovern_lib::differ::answers {

using plovern_core::diffs::Group;
using plovern_core::json::Json;
using plovern_core::layers::Layer;

// A placing pass's answer for one file: its layer's id, none for Other.
struct Place {
  std::optional<std::string> layer;
  bool operator==(const Place&) const = default;
};

// The single pass's: its layer, its place in that layer's reading order, and
// why it changed.
struct Whole {
  std::optional<std::string> layer;
  std::uint32_t order = 0;
  std::string why;
  bool operator==(const Whole&) const = default;
};

// An ordering pass's.
struct Ordered {
  std::uint32_t order = 0;
  std::string why;
  bool operator==(const Ordered&) const = default;
};

// Every file of the pass under its path, walked in byte order of the paths.
template <class T>
struct Keyed {
  std::map<std::string, T> files;
  bool operator==(const Keyed&) const = default;
};

// A file placed by a placing pass; none for Other.
struct Placement {
  std::string path;
  std::optional<std::string> layer;
  bool operator==(const Placement&) const = default;
};

// {"enum": [ids..., null]}
Json layer_enum_schema(const std::vector<Layer>& layers);
Json order_property_schema();
Json why_property_schema();
Json whole_file_schema(const std::vector<Layer>& layers);
Json place_file_schema(const std::vector<Layer>& layers);
Json ordered_file_schema();
// The pass's schema: "files" holding every path, each a "#/$defs/file".
Json keyed_schema(const std::vector<std::string>& paths, const Json& file_schema);

// What keyed_schema's compact text costs for one file schema: the part
// without paths, and each path's share (its two places and the separators
// beside them); a pass's text is at most `fixed` and its paths' shares.
struct SchemaCost {
  explicit SchemaCost(Json file_schema);
  std::size_t of(std::string_view path) const;
  Json file_schema;
  std::size_t fixed = 0;
};

// The answer read as asked, or "it isn't shaped as asked ({})".
Result<Keyed<Place>> read_place_answer(const Json& answer);
Result<Keyed<Whole>> read_whole_answer(const Json& answer);
Result<Keyed<Ordered>> read_ordered_answer(const Json& answer);

Result<std::vector<Placement>> check_place_answer(const Keyed<Place>& answer,
                                                                      const std::vector<std::string>& paths,
                                                                      const std::vector<Layer>& layers);
Result<std::vector<Group>> check_whole_answer(const Keyed<Whole>& answer,
                                                                  const std::vector<std::string>& paths,
                                                                  const std::vector<Layer>& layers);
Result<Group> check_ordered_answer(const Keyed<Ordered>& answer,
                                                       const std::vector<std::string>& paths,
                                                       const std::optional<std::string>& layer,
                                                       const std::vector<Layer>& layers);
// The files of the pass that the answer puts in `layer` (none: Other), by
// their order, then by their place in the pass; none when there are none.
std::optional<Group> whole_group_for_layer(const Keyed<Whole>& answer, const std::vector<std::string>& paths,
                                           const std::optional<std::string>& layer);

}  // namespace plovern_lib::differ::answers

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::differ::answers::Place> = [] {
  using T = plovern_lib::differ::answers::Place;
  return record<T>("plovern_lib::differ::answers::Place", closed.exact_array_form(), "",
                   field("layer", &T::layer, optional));
}();
template <>
inline constexpr auto description<plovern_lib::differ::answers::Whole> = [] {
  using T = plovern_lib::differ::answers::Whole;
  return record<T>("plovern_lib::differ::answers::Whole", closed.exact_array_form(), "",
                   field("layer", &T::layer, optional), field("order", &T::order, required),
                   field("why", &T::why, required));
}();
template <>
inline constexpr auto description<plovern_lib::differ::answers::Ordered> = [] {
  using T = plovern_lib::differ::answers::Ordered;
  return record<T>("plovern_lib::differ::answers::Ordered", closed.exact_array_form(), "",
                   field("order", &T::order, required), field("why", &T::why, required));
}();
template <class F>
inline constexpr auto description<plovern_lib::differ::answers::Keyed<F>> = [] {
  using T = plovern_lib::differ::answers::Keyed<F>;
  return record<T>("plovern_lib::differ::answers::Keyed", closed.exact_array_form(), "",
                   field("files", &T::files, required));
}();
}  // namespace plovern_core::json

/*
 * Builds the JSON schemas for the differ's passes, reads the answers into records, and checks them
 * against the pass's paths and layers. There are three kinds of answer: Place gives only a layer,
 * Ordered only an order and a reason, and Whole all of them. An answer is first read by its read
 * function, then given to the matching check, which returns placements or groups, or a phrase
 * saying what was wrong. The checks stop at the first problem, and their output follows the order
 * of `paths` or the files' order numbers, not the answer's map.
 */
#include "desktop/differ/answers.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "desktop/result.h"
#include "json/record.h"
#include "layers/grouping.h"

namespace plovern_lib::differ::answers {

namespace {

namespace json = plovern_core::json;

// Shared by the per-file schemas. Closing the object to other properties means a field must be
// listed in `properties` to be answered at all, and in `required` to be demanded.
Json file_schema(Json properties, std::vector<std::string> required) {
  Json schema = Json::object();
  schema["type"] = "object";
  schema["properties"] = std::move(properties);
  schema["required"] = std::move(required);
  schema["additionalProperties"] = false;
  return schema;
}

template <class T>
Result<Keyed<T>> read_keyed(const Json& answer) {
  auto read = json::from_value<Keyed<T>>(answer);
  if (!read) return std::unexpected(fmt::format("it isn't shaped as asked ({})", read.error()));
  return std::move(*read);
}

// Step one of every check: only the pass's files are answered.
template <class T>
Result<void> answers_only_given(const Keyed<T>& answer,
                                                    const std::unordered_set<std::string_view>& given) {
  // The map is walked in byte order, so of several stray paths the phrase names the first in that
  // order.
  for (const auto& [path, file] : answer.files)
    if (!given.contains(path)) return std::unexpected(fmt::format("`{}` isn't one of the files given", path));
  return {};
}

template <class T>
Result<void> names_only_layers(const Keyed<T>& answer, const std::vector<Layer>& layers) {
  for (const auto& [path, file] : answer.files) {
    // No layer means Other, which is a valid choice and has no id to look up.
    if (!file.layer) continue;
    const bool known = std::ranges::any_of(layers, [&](const Layer& l) { return l.id == *file.layer; });
    if (!known)
      return std::unexpected(fmt::format(
          "there is no layer {}: place files in the layers given, by id, or in Other (null)", *file.layer));
  }
  return {};
}

// The set holds views into `paths`, so the vector must outlive it and stay unchanged meanwhile.
std::unordered_set<std::string_view> path_set(const std::vector<std::string>& paths) {
  return {paths.begin(), paths.end()};
}

// The first two checks of an answer that names layers.
template <class T>
Result<void> answers_given_in_layers(const Keyed<T>& answer,
                                                         const std::vector<std::string>& paths,
                                                         const std::vector<Layer>& layers) {
  // Stray paths are refused before layers are looked at, so an answer with both faults is told
  // about the path.
  if (auto only = answers_only_given(answer, path_set(paths)); !only) return only;
  return names_only_layers(answer, layers);
}

// The answered files among `paths` that `wanted` keeps, as a group in
// reading order: by order, then by place in the pass.
template <class T, class Wanted>
Group ordered_group(const Keyed<T>& answer, const std::vector<std::string>& paths,
                    const std::optional<std::string>& layer, Wanted wanted) {
  // Points into `paths` and the answer to avoid copying strings while sorting; both outlive this
  // list, and the text is copied once the order is settled.
  struct Ranked {
    std::uint32_t order;
    std::size_t position;
    const std::string* path;
    const std::string* why;
  };
  std::vector<Ranked> ranked;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto found = answer.files.find(paths[i]);
    // A path the answer leaves out is skipped without an error here, so callers have to deal with
    // incomplete answers.
    if (found == answer.files.end() || !wanted(found->second)) continue;
    ranked.push_back({found->second.order, i, &paths[i], &found->second.why});
  }
  // Only the relative size of the order numbers counts, so gaps and repeats are fine. Paths a, b,
  // c with orders 2, 1, 1 come out as b, c, a. The position settles ties, which the sort itself
  // would not keep stable.
  std::ranges::sort(ranked, [](const Ranked& a, const Ranked& b) {
    return a.order != b.order ? a.order < b.order : a.position < b.position;
  });
  Group group{layer, {}};
  group.files.reserve(ranked.size());
  for (const auto& r : ranked) group.files.push_back({*r.path, *r.why});
  return group;
}

}  // namespace

Json layer_enum_schema(const std::vector<Layer>& layers) {
  Json values = Json::array();
  for (const auto& layer : layers) values.push_back(layer.id);
  // Null stands for Other, so with no layers at all it is the one value allowed.
  values.push_back(nullptr);
  return Json{{"enum", std::move(values)}};
}

Json order_property_schema() {
  Json schema = Json::object();
  schema["type"] = "integer";
  schema["minimum"] = 1;
  return schema;
}

Json why_property_schema() {
  Json schema = Json::object();
  schema["type"] = "string";
  schema["minLength"] = 1;
  // Takes the limit from the layers library, so the schema asks for the same maximum that the
  // library defines.
  schema["maxLength"] = plovern_core::layers::max_why_chars;
  return schema;
}

Json whole_file_schema(const std::vector<Layer>& layers) {
  Json properties = Json::object();
  properties["layer"] = layer_enum_schema(layers);
  properties["order"] = order_property_schema();
  properties["why"] = why_property_schema();
  return file_schema(std::move(properties), {"layer", "order", "why"});
}

Json place_file_schema(const std::vector<Layer>& layers) {
  Json properties = Json::object();
  properties["layer"] = layer_enum_schema(layers);
  return file_schema(std::move(properties), {"layer"});
}

Json ordered_file_schema() {
  Json properties = Json::object();
  properties["order"] = order_property_schema();
  properties["why"] = why_property_schema();
  return file_schema(std::move(properties), {"order", "why"});
}

// Listing the paths both as properties and as required, with nothing else allowed, asks for
// exactly one entry per path. The per-file schema is written once under "$defs" and referenced, so
// a long layer list isn't repeated for each file.
Json keyed_schema(const std::vector<std::string>& paths, const Json& file_schema) {
  Json each = Json::object();
  for (const auto& path : paths) each[path] = Json{{"$ref", "#/$defs/file"}};
  Json files = Json::object();
  files["type"] = "object";
  files["properties"] = std::move(each);
  files["required"] = paths;
  files["additionalProperties"] = false;
  Json schema = Json::object();
  schema["type"] = "object";
  // Has to sit at the root, because the "#/$defs/file" references are resolved from there.
  schema["$defs"] = Json{{"file", file_schema}};
  schema["properties"] = Json{{"files", std::move(files)}};
  schema["required"] = Json::array({"files"});
  schema["additionalProperties"] = false;
  return schema;
}

SchemaCost::SchemaCost(Json file) : file_schema(std::move(file)) {
  // Uses the member, since the parameter has already been moved from.
  fixed = json::dump(keyed_schema({}, file_schema)).size();
}

std::size_t SchemaCost::of(std::string_view path) const {
  // Among other paths, each of its two places also takes a comma.
  return json::dump(keyed_schema({std::string(path)}, file_schema)).size() - fixed + 2;
}

Result<Keyed<Place>> read_place_answer(const Json& answer) {
  return read_keyed<Place>(answer);
}
Result<Keyed<Whole>> read_whole_answer(const Json& answer) {
  return read_keyed<Whole>(answer);
}
Result<Keyed<Ordered>> read_ordered_answer(const Json& answer) {
  return read_keyed<Ordered>(answer);
}

Result<std::vector<Placement>> check_place_answer(const Keyed<Place>& answer,
                                                                      const std::vector<std::string>& paths,
                                                                      const std::vector<Layer>& layers) {
  if (auto given = answers_given_in_layers(answer, paths, layers); !given) return std::unexpected(given.error());
  std::vector<Placement> placements;
  placements.reserve(paths.size());
  // Walking the pass's paths, not the answer, finds files left unanswered and keeps the placements
  // in pass order.
  for (const auto& path : paths) {
    auto found = answer.files.find(path);
    if (found == answer.files.end()) return std::unexpected(fmt::format("`{}` is placed in no layer", path));
    placements.push_back({path, found->second.layer});
  }
  return placements;
}

std::optional<Group> whole_group_for_layer(const Keyed<Whole>& answer, const std::vector<std::string>& paths,
                                           const std::optional<std::string>& layer) {
  // Compares optionals, so an empty `layer` matches just the files answered with null.
  Group group = ordered_group(answer, paths, layer, [&](const Whole& file) { return file.layer == layer; });
  if (group.files.empty()) return std::nullopt;
  return group;
}

Result<std::vector<Group>> check_whole_answer(const Keyed<Whole>& answer,
                                                                  const std::vector<std::string>& paths,
                                                                  const std::vector<Layer>& layers) {
  // Must come before grouping: a file with an unknown layer id would match none of the groups
  // below and drop out of them.
  if (auto given = answers_given_in_layers(answer, paths, layers); !given) return std::unexpected(given.error());
  std::vector<Group> groups;
  // Groups follow the order of `layers`, with Other last; a layer that received no files gets no
  // group.
  for (const auto& layer : layers)
    if (auto group = whole_group_for_layer(answer, paths, layer.id)) groups.push_back(std::move(*group));
  if (auto other = whole_group_for_layer(answer, paths, std::nullopt)) groups.push_back(std::move(*other));
  // Missing paths were only skipped while grouping, so the full path list goes along with the
  // groups for this final check.
  if (auto sound = plovern_core::layers::check_diff_groups(groups, layers, paths); !sound)
    return std::unexpected(sound.error());
  return groups;
}

Result<Group> check_ordered_answer(const Keyed<Ordered>& answer,
                                                       const std::vector<std::string>& paths,
                                                       const std::optional<std::string>& layer,
                                                       const std::vector<Layer>& layers) {
  // An Ordered answer names no layer, so only its paths are checked; the layer comes from the
  // caller.
  if (auto only = answers_only_given(answer, path_set(paths)); !only) return std::unexpected(only.error());
  Group group = ordered_group(answer, paths, layer, [](const Ordered&) { return true; });
  // The check takes a list, so the group is copied into one and the original is still there to
  // return. Unlike in check_whole_answer, an empty group is passed on too.
  if (auto sound = plovern_core::layers::check_diff_groups({group}, layers, paths); !sound)
    return std::unexpected(sound.error());
  return group;
}

}  // namespace plovern_lib::differ::answers

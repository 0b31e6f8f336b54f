/*
 * Narrows a tool's structured answer to the members a caller named by dotted paths. apply_fields
 * splits each requested text into a path, runs project_fields over the structured content, and
 * puts the result back twice, as the structured content and as the one text item. The recursion
 * hands the rest of each path down to the member it names, and the looser top-level rules hold
 * only for the outermost call.
 */
#include "desktop/mcp/fields.h"

#include <algorithm>

namespace plovern_lib::mcp {

FieldPath split_field_path(std::string_view text) {
  FieldPath out;
  while (!text.empty()) {
    auto dot = text.find('.');
    auto piece = text.substr(0, dot);
    if (!piece.empty()) out.emplace_back(piece);
    // Leaving here matters for the last piece: npos + 1 wraps to 0, so remove_prefix would take
    // nothing off and the loop would never end.
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return out;
}

// No path may be empty, as front() is read unchecked. apply_fields drops empty splits, and the
// recursion passes on only what is left of paths longer than one piece.
Json project_fields(const Json& value, const std::vector<FieldPath>& paths, bool top) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(project_fields(item, paths, false));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<FieldPath> unmatched;
  for (const auto& path : paths)
    if (!value.contains(path.front())) unmatched.push_back(path);
  Json out = Json::object();
  for (const auto& [name, member] : value.items()) {
    bool whole = false, named = false;
    std::vector<FieldPath> rests;
    for (const auto& path : paths) {
      if (path.front() != name) continue;
      named = true;
      if (path.size() == 1)
        whole = true;
      else
        rests.emplace_back(path.begin() + 1, path.end());
    }
    if (named) {
      // A path that ends here wins over longer ones: "leads" with "leads.name" keeps all of leads.
      out[name] = whole ? member : project_fields(member, rests, false);
    } else if (top && !unmatched.empty()) {
      if (member.is_array())
        out[name] = project_fields(member, unmatched, false);
      else if (!member.is_object())
        out[name] = member;
    }
  }
  return out;
}

Json apply_fields(Json answer, const std::optional<std::vector<std::string>>& fields) {
  if (!fields || answer.value("isError", false) || !answer.contains("structuredContent")) return answer;
  // Out of memory, the answer and what was kept of it go without needing more.
  const plovern_core::json::ReleaseOnExit answer_gone(answer, true);
  std::vector<FieldPath> paths;
  for (const auto& text : *fields)
    if (auto path = split_field_path(text); !path.empty()) paths.push_back(std::move(path));
  Json projected = project_fields(answer["structuredContent"], paths, true);
  const plovern_core::json::ReleaseOnExit projected_gone(projected);
  // The text is made while `projected` still holds its value; the move below empties it.
  answer["content"] = Json::array({Json{{"type", "text"}, {"text", plovern_core::json::dump(projected)}}});
  // The whole answer goes before what was kept of it takes its place.
  plovern_core::json::release(answer["structuredContent"]);
  answer["structuredContent"] = std::move(projected);
  return answer;
}

const Json& fields_property() {
  static const Json property = {
      {"type", "array"},
      {"items", {{"type", "string"}}},
      {"description",
       "Keep only these fields of the answer, by dotted path: [\"name\"], [\"leads.name\", \"total\"]. On a "
       "list, each item keeps them; a page keeps its own next and total. Leave it out for the whole "
       "answer."}};
  return property;
}

}  // namespace plovern_lib::mcp

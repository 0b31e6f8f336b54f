/*
 * Builds the shared parts of JSON schemas: unique definition names with references to them,
 * null-accepting variants, a fixed key order and a process-wide cache. A generator reserves names
 * while a schema is being built; finish_root then takes its collected definitions, adds the root
 * members and reorders the whole document. cached_schema stores one schema per key and direction,
 * and derives the output form from the cached other form by removing the root's texts.
 */
#include "json/schema_gen.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

namespace plovern_core::json {

// Returns null when the key has no reserved name; otherwise the pointer refers to a string owned
// by names_.
const std::string* SchemaGen::name_of(const void* key) const {
  for (const auto& [k, name] : names_)
    if (k == key) return &name;
  return nullptr;
}

// The first "Item" keeps its name, the next becomes "Item2", then "Item3". The key is not checked:
// reserving it twice adds a second name while name_of still returns the first, so look it up
// beforehand.
std::string SchemaGen::reserve(const void* key, std::string_view name) {
  auto taken = [&](const std::string& candidate) {
    for (const auto& entry : names_)
      if (entry.second == candidate) return true;
    return false;
  };
  std::string candidate(name);
  for (int n = 2; taken(candidate); ++n) candidate = fmt::format("{}{}", name, n);
  names_.emplace_back(key, candidate);
  return candidate;
}

Json SchemaGen::ref(const std::string& name) { return Json{{"$ref", definition_ref(name)}}; }

// Escapes twice over: "~" and "/" for JSON Pointer, other bytes not allowed in a URI fragment as
// percent codes. "a/b c" gives "#/$defs/a~1b%20c". Bytes are read unsigned so that UTF-8 ones
// print as two hex digits.
std::string definition_ref(std::string_view name) {
  std::string out = "#/$defs/";
  for (unsigned char c : name) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_@!$&'()*+,-.:;=?").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

namespace {
bool holds_null_type(const Json& t) {
  if (t.is_string()) return t == "null";
  if (t.is_array())
    for (const auto& x : t)
      if (x == "null") return true;
  return false;
}
}  // namespace

Json nullable(Json schema) {
  if (schema.is_boolean()) return schema;
  // Already wrapped with a null member, so a repeated call does not nest another anyOf.
  if (schema.size() == 1 && schema.contains("anyOf") && schema["anyOf"].is_array()) {
    for (const auto& member : schema["anyOf"])
      if (member.is_object() && member.contains("type") && holds_null_type(member["type"])) return schema;
  }
  // These keywords constrain the value alongside "type", so widening "type" alone would still let
  // them reject null; the whole schema becomes one alternative instead.
  for (const char* k : {"$ref", "allOf", "anyOf", "oneOf", "if"}) {
    if (schema.contains(k)) return Json{{"anyOf", Json::array({std::move(schema), Json{{"type", "null"}}})}};
  }
  if (schema.contains("type")) {
    Json& t = schema["type"];
    if (t.is_string()) {
      if (t != "null") t = Json::array({t, "null"});
    } else if (t.is_array() && !holds_null_type(t)) {
      t.push_back("null");
    }
  }
  // Null must pass this keyword as well as "type": const "a" turns into enum ["a", null].
  if (schema.contains("const")) {
    Json c = schema["const"];
    schema.erase("const");
    schema["enum"] = Json::array({std::move(c), nullptr});
  } else if (schema.contains("enum") && schema["enum"].is_array()) {
    bool has_null = false;
    for (const auto& v : schema["enum"]) has_null = has_null || v.is_null();
    if (!has_null) schema["enum"].push_back(nullptr);
  }
  return schema;
}

Json order_schema_keys(const Json& schema) {
  if (!schema.is_object()) return schema;
  static constexpr std::string_view first[] = {"$id", "$schema", "title", "description", "type", "format",
                                               "properties"};
  Json out = Json::object();
  auto put = [&](const std::string& key, const Json& value) {
    // Keys in these maps are names chosen by the schema's author, not keywords, so a property
    // called "title" keeps its place and only the values are reordered.
    if (key == "properties" || key == "$defs" || key == "patternProperties") {
      Json map = Json::object();
      for (const auto& [k, v] : value.items()) map[k] = order_schema_keys(v);
      out[key] = std::move(map);
    } else if (key == "items" || key == "additionalProperties" || key == "not" || key == "if" ||
               key == "then" || key == "else" || key == "contains") {
      out[key] = order_schema_keys(value);
    } else if ((key == "anyOf" || key == "oneOf" || key == "allOf" || key == "prefixItems") && value.is_array()) {
      Json list = Json::array();
      for (const auto& v : value) list.push_back(order_schema_keys(v));
      out[key] = std::move(list);
    } else {
      out[key] = value;  // "default", "enum", "const" and the like are values, not schemas
    }
  };
  for (std::string_view k : first) {
    const std::string key(k);
    if (schema.contains(key)) put(key, schema[key]);
  }
  for (const auto& [k, v] : schema.items()) {
    // Skips what is placed separately: the leading keys are already written, and "$defs" goes
    // last.
    bool early = k == "$defs";
    for (std::string_view f : first) early = early || k == f;
    if (!early) put(k, v);
  }
  if (schema.contains("$defs")) put("$defs", schema["$defs"]);
  return out;
}

Json finish_root(Json schema, std::string_view title, SchemaGen& gen) {
  // The root must be an object to hold the members added below; true becomes {} and false becomes
  // {"not": {}}, which mean the same.
  if (schema.is_boolean()) schema = schema.get<bool>() ? Json::object() : Json{{"not", Json::object()}};
  if (!schema.contains("title")) schema["title"] = std::string(title);
  schema["$schema"] = schema_dialect;
  // Every root carries "$defs", empty when nothing is defined: strict
  // clients compile the document as a whole and some expect the member.
  schema["$defs"] = gen.take_defs();
  return order_schema_keys(schema);
}

// Only the root loses its texts; titles and descriptions of nested schemas and definitions stay.
Json strip_root_texts(const Json& root) {
  Json out = root;
  out.erase("title");
  out.erase("description");
  return out;
}

// The build function is not part of the cache id, so one key must always come with an equivalent
// builder. Entries are never removed, and the key's address must stay unique while the process
// runs.
SchemaPtr cached_schema(const void* key, bool output, Json (*build)()) {
  // Guards the cache: shared to look up, exclusive to add; a schema is built
  // outside it.
  static std::shared_mutex lock;
  static std::map<std::pair<const void*, bool>, SchemaPtr> table;
  const auto id = std::make_pair(key, output);
  {
    std::shared_lock read(lock);
    if (auto it = table.find(id); it != table.end()) return it->second;
  }
  // Built with no lock held; a racing builder stores an equal schema and the
  // first stored one wins, so every caller shares one object.
  SchemaPtr made;
  if (output) {
    // Calls itself once with output false, which takes the same non-recursive lock, so no lock may
    // be held here. A first output request therefore stores two entries.
    made = std::make_shared<const Json>(strip_root_texts(*cached_schema(key, false, build)));
  } else {
    made = std::make_shared<const Json>(build());
  }
  std::unique_lock write(lock);
  return table.emplace(id, std::move(made)).first->second;
}

}  // namespace plovern_core::json

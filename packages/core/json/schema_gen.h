#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"

namespace plovern_core::json {

using SchemaPtr = std::shared_ptr<const Json>;

// A unique address per C++ type: how schemas and caches tell types apart.
template <class T>
inline constexpr char type_key = 0;
template <class T>
constexpr const void* key_of() {
  return &type_key<T>;
}

inline constexpr const char* schema_dialect = "https://json-schema.org/draft/2020-12/schema";

// One schema document in the making: its definitions in order of first
// reference, and the names given to each type.
class SchemaGen {
 public:
  explicit SchemaGen(const void* root) : root_(root) {}

  // A reference to the type's definition, building it on first use. `build`
  // makes the definition; a reference back to a type still being built finds
  // its name already reserved, so self-reference ends in a reference.
  template <class Build>
  Json reference(const void* key, std::string_view name, Build&& build) {
    if (key == root_) return Json{{"$ref", "#"}};
    if (const std::string* known = name_of(key)) return ref(*known);
    const std::string taken = reserve(key, name);
    defs_[taken] = false;
    Json def = build();
    defs_[taken] = std::move(def);
    return ref(taken);
  }

  Json take_defs() { return std::move(defs_); }
  bool has_defs() const { return !defs_.empty(); }

 private:
  const std::string* name_of(const void* key) const;
  std::string reserve(const void* key, std::string_view name);
  static Json ref(const std::string& name);

  const void* root_;
  Json defs_ = Json::object();
  std::vector<std::pair<const void*, std::string>> names_;
};

// "#/$defs/" + the name escaped as a JSON Pointer, then percent-encoded.
std::string definition_ref(std::string_view name);

// The schema of an optional value from that of its inner value.
Json nullable(Json schema);

// Writes keys in the published order ("$id", "$schema", "title",
// "description", "type", "format", "properties", the rest as added, "$defs"
// last), in every nested schema.
Json order_schema_keys(const Json& schema);

// Finishes a root schema: title unless present, dialect, definitions, order.
Json finish_root(Json schema, std::string_view title, SchemaGen& gen);

// A copy without the root "title" and "description".
Json strip_root_texts(const Json& root);

// The process-wide caches of root and output schemas: built once per type,
// shared immutable.
SchemaPtr cached_schema(const void* key, bool output, Json (*build)());

}  // namespace plovern_core::json

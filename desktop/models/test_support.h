#pragma once

// For the records' tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.h"
#include "json/sample.h"

namespace plovern_lib::models::testing {

// A value written, then read back from its text and from its parsed value,
// is the value again.
template <class T>
void expect_round_trip(const T& value) {
  namespace json = plovern_core::json;
  const std::string text = json::to_text(value);
  const auto from_text = json::from_text<T>(text);
  ASSERT_TRUE(from_text) << from_text.error() << "\n" << text;
  EXPECT_TRUE(*from_text == value) << text;
  const auto from_value = json::from_value<T>(json::to_json(value));
  ASSERT_TRUE(from_value) << from_value.error() << "\n" << text;
  EXPECT_TRUE(*from_value == value) << text;
  EXPECT_EQ(json::to_text(*from_text), text);
}

// A default value and one with every field set.
template <class T>
void expect_round_trips() {
  SCOPED_TRACE(std::string(plovern_core::json::Codec<T>::schema_name()));
  expect_round_trip(T{});
  expect_round_trip(plovern_core::json::sample::of<T>());
}

// The definitions a schema of a list of T brings, once the list is checked to
// be an array of references to `name`.
template <class T>
plovern_core::json::Json listed_definitions(const std::string& name) {
  namespace json = plovern_core::json;
  json::SchemaGen gen(nullptr);
  EXPECT_EQ(json::subschema<std::vector<T>>(gen),
            (json::Json{{"type", "array"}, {"items", {{"$ref", "#/$defs/" + name}}}}));
  return gen.take_defs();
}

// A schema as compared with a golden one: an empty "$defs" says nothing.
inline plovern_core::json::Json without_empty_defs(plovern_core::json::Json schema) {
  if (schema.contains("$defs") && schema["$defs"].empty()) schema.erase("$defs");
  return schema;
}

}  // namespace plovern_lib::models::testing

#pragma once

// Helpers for tests of described records.

#include <fstream>
#include <sstream>
#include <string>

#include "json/record.h"

namespace plovern_core::json::testing_support {

// Schemas are compared as values: key order inside objects does not matter.
inline nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

// A data file of the tests, relative to packages/core (the tests' working folder).
inline Json read_json_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

template <class T>
std::string text_error(std::string_view text) {
  auto r = from_text<T>(text);
  return r ? "<read>" : r.error();
}

template <class T>
std::string value_error(std::string_view text) {
  auto r = from_value<T>(Json::parse(text));
  return r ? "<read>" : r.error();
}

}  // namespace plovern_core::json::testing_support

/*
 * Builds the skills' JSON by joining strings, and a small archive from the zip helpers. Nothing is
 * escaped, so a quote or a backslash in an argument would break the JSON.
 */
#pragma once

// A skill's JSON as the stand-in cloud lists it, and its archive. For tests only.

#include <string>
#include <vector>

#include "desktop/skills/test_zips.h"

namespace plovern_lib::skills::testing {

inline std::string skill_json(const std::string& id, const std::string& name, const std::string& version,
                              bool enabled = true, const std::string& source = "upload") {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","description":"Does )" + name +
         R"(.","license":null,"compatibility":null,"source":")" + source + R"(","sourceUrl":null,"enabled":)" +
         (enabled ? "true" : "false") + R"(,"scripts":false,"version":")" + version +
         R"(","bytes":10,"createdBy":"u1","updatedBy":"u1","createdAt":1,"updatedAt":2})";
}

// The comma goes before each skill but the first; an empty list gives {"skills":[]}.
inline std::string skills_json(const std::vector<std::string>& skills) {
  std::string out = R"({"skills":[)";
  for (std::size_t i = 0; i < skills.size(); ++i) out += (i ? "," : "") + skills[i];
  return out + "]}";
}

// Both files lie under a folder named after the skill. A different `extra` changes the archive
// while SKILL.md stays the same.
inline std::string skill_archive(const std::string& name, const std::string& extra = "notes") {
  return skill_zip_of({unix_file(name + "/SKILL.md", skill_md(name)), unix_file(name + "/ref/notes.md", extra)});
}

}  // namespace plovern_lib::skills::testing

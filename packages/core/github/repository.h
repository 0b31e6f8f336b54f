/*
 * Holds a GitHub repository as a plain record and maps its members to JSON keys. The struct
 * carries the data, the description below pairs each member with its key and says whether it may
 * be missing, and the codec declared last is defined once in repository.cpp. Of the keys, context
 * alone may be left out.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_core::github {

// A repository the organisation lists; owner and name keep the case given.
struct Repository {
  std::string id;
  std::string owner;
  std::string name;
  std::string description;
  std::optional<std::string> context;
  // Needs 64 bits: the example's 1791000000000 is far past what 32 bits hold.
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Repository&) const = default;
};

}  // namespace plovern_core::github

namespace plovern_core::json {
// Keys are in camel case where members use underscores, as created_at becomes "createdAt";
// renaming a key changes the JSON, renaming a member does not.
template <>
inline constexpr auto description<github::Repository> = record<github::Repository>(
    "plovern_core::github::Repository", open.exact_array_form(),
    "A repository the org lists, as the API answers it:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"owner\": \"acme\", \"name\": \"app\", \"description\": \"The desktop app and API\",\n"
    "  \"context\": \"Features ship as PRs merged into main.\", \"createdAt\": 1791000000000,\n"
    "  \"updatedAt\": 1791000000000 }\n"
    "```",
    field("id", &github::Repository::id, required),
    field("owner", &github::Repository::owner, required,
          "Its owner on GitHub, a user or an organization, in the case it was given: \"acme\"."),
    field("name", &github::Repository::name, required, "Its name on GitHub, in the case it was given: \"app\"."),
    field("description", &github::Repository::description, required, "What it is: \"The desktop app and API\"."),
    field("context", &github::Repository::context, optional,
          "What to know when reading it (where features land, what to skip); `None` for nothing."),
    field("createdAt", &github::Repository::created_at, required),
    field("updatedAt", &github::Repository::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(github::Repository);
}  // namespace plovern_core::json

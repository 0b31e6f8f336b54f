#pragma once

// GitHub's answer to a GraphQL query as the query_github tool answers it,
// and how the relay's answer is measured and read into it.

#include <cstddef>
#include <string_view>
#include <vector>

#include "desktop/cloud/secrets.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::mcp::github {

struct GithubAnswer {
  plovern_core::json::Json data;
  std::vector<plovern_core::json::Json> errors;
  bool operator==(const GithubAnswer&) const = default;
};

// The most characters of GitHub's answer, as compact JSON, read at once.
inline constexpr std::size_t answer_limit = 100000;

// Unicode scalar values of well-formed UTF-8: every byte but a continuation.
std::size_t scalar_count(std::string_view text);

// Counted before it is read, so an answer too long is refused for its size
// whatever its shape; then an object (or a list of at most two) whose
// `errors`, when there, is a list. Other members are dropped. A shape it
// never has is told with the `secrets` of the request that got it cut from
// what the reading quotes of it.
Result<GithubAnswer> read_github_answer(const plovern_core::json::Json& answer,
                                        const cloud::Secrets& secrets);

}  // namespace plovern_lib::mcp::github

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::github::GithubAnswer> = [] {
  using T = plovern_lib::mcp::github::GithubAnswer;
  return record<T>(
      "plovern_lib::mcp::github::GithubAnswer", open,
      "GitHub's answer to a query, as it came: `{ \"data\": { \"repository\": { … } }, \"errors\": [ {\n"
      "\"type\": \"NOT_FOUND\", \"path\": [\"other\"], \"message\": \"…\" } ] }`.",
      field("data", &T::data, defaulted, "What it read, in the query's shape; null when it read nothing."),
      field("errors", &T::errors, defaulted, omit_when_absent,
            "What it couldn't read, each with its `message` and `path`; none when it read it all."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::github::GithubAnswer);
}  // namespace plovern_core::json

#pragma once

// Paths of cloud requests: ids go in as single percent-encoded segments, so
// no id can reach another endpoint, and queries are built the same way.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plovern_lib::cloud {

// Keeps ASCII letters, digits, "-" and "_"; every other byte ("." and "~"
// included) becomes "%" and two upper-case hex digits.
std::string encode_path_segment(std::string_view text);

// True for an id that may go into a path: not empty, not "." or "..".
bool usable_id(std::string_view id);

// One query pair; a pair without a value is left out.
struct QueryPair {
  std::string_view key;
  std::optional<std::string> value;
};

// path, then "?" and the kept pairs ("key=" + encoded value) joined by "&".
std::string build_query_string(std::string_view path, std::initializer_list<QueryPair> pairs);
std::string build_query_string(std::string_view path, const std::vector<QueryPair>& pairs);

// Builds a path from fixed words and ids kept apart:
//   PathBuilder().word("runs").id(run).word("finish").build()  ->  "/runs/r%2F1/finish"
// An unusable id (empty, "." or "..") makes build() answer none, so the
// caller answers its own not-found form and sends nothing.
class PathBuilder {
 public:
  PathBuilder& word(std::string_view fixed);
  PathBuilder& id(std::string_view id);
  PathBuilder& query(std::string_view key, std::optional<std::string> value);
  std::optional<std::string> build() const;

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::optional<std::string>>> query_;
  bool refused_ = false;
};

// "/v1/orgs/" + encoded org + area path (already encoded, query included);
// none when the org id is unusable.
std::optional<std::string> org_path(std::string_view org, std::string_view area_path);

}  // namespace plovern_lib::cloud

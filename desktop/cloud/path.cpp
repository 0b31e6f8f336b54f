/*
 * Assembles request paths in which ids and query values are percent-encoded, while fixed words,
 * query keys and area paths are copied as they stand. PathBuilder gathers the parts and leaves the
 * query encoding to build(), which yields nothing once an unusable id was given.
 */
#include "desktop/cloud/path.h"

namespace plovern_lib::cloud {

std::string encode_path_segment(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Plain char may be signed, and a byte above 0x7F would then give a negative index into hex.
    const auto b = static_cast<unsigned char>(ch);
    const bool keep =
        (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // High half first: "/" is 0x2F, so it becomes "%2F".
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 0x0F]);
    }
  }
  return out;
}

// The dot names are refused outright because URL parsers commonly treat even "%2E%2E" as a step
// up.
bool usable_id(std::string_view id) {
  return !id.empty() && id != "." && id != "..";
}

namespace {
// Expects a path without a "?", since the first kept pair adds it. Skipped pairs do not count as
// first.
template <class Pairs>
std::string build_query(std::string_view path, const Pairs& pairs) {
  std::string out(path);
  bool first = true;
  for (const auto& pair : pairs) {
    if (!pair.value) continue;
    out.push_back(first ? '?' : '&');
    first = false;
    out.append(pair.key);
    out.push_back('=');
    out.append(encode_path_segment(*pair.value));
  }
  return out;
}
}  // namespace

std::string build_query_string(std::string_view path, std::initializer_list<QueryPair> pairs) {
  return build_query(path, pairs);
}
std::string build_query_string(std::string_view path, const std::vector<QueryPair>& pairs) {
  return build_query(path, pairs);
}

PathBuilder& PathBuilder::word(std::string_view fixed) {
  path_.push_back('/');
  path_.append(fixed);
  return *this;
}

PathBuilder& PathBuilder::id(std::string_view id) {
  // The mark is never cleared, so a later good id cannot undo it.
  if (!usable_id(id)) refused_ = true;
  path_.push_back('/');
  path_.append(encode_path_segment(id));
  return *this;
}

PathBuilder& PathBuilder::query(std::string_view key, std::optional<std::string> value) {
  query_.emplace_back(std::string(key), std::move(value));
  return *this;
}

std::optional<std::string> PathBuilder::build() const {
  if (refused_) return std::nullopt;
  std::vector<QueryPair> pairs;
  pairs.reserve(query_.size());
  // The key is only a view into query_, which stays unchanged while the path is built.
  for (const auto& [key, value] : query_) pairs.push_back({key, value});
  return build_query_string(path_, pairs);
}

std::optional<std::string> org_path(std::string_view org, std::string_view area_path) {
  if (!usable_id(org)) return std::nullopt;
  std::string out = "/v1/orgs/";
  out.append(encode_path_segment(org));
  // Added without a separator, so area_path has to bring its own leading "/".
  out.append(area_path);
  return out;
}

}  // namespace plovern_lib::cloud

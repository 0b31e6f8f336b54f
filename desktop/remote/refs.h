#pragma once

// One reference's requests: the read, the saving of a post, and the changes
// of a file reference's details, its note and its tags. Each answer is one
// Ref; the callers word a missing reference themselves.

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "refs/post.h"
#include "refs/ref.h"

namespace plovern_lib::remote::refs {

using plovern_core::refs::Ref;

// A request its caller prepared: the path below "/v1/orgs/{org}" (ids
// already encoded as one segment each) and the body, if any.
struct RefRequest {
  cloud::OrgSession session;
  cloud::Method method = cloud::Method::get;
  std::string path;
  std::optional<plovern_core::json::Json> body;
};

// Sends it and reads one Ref; the failure keeps its kind, so that a caller
// words a NotFound before forget_session_if_signed_out takes the rest.
std::expected<Ref, cloud::CloudError> send_ref_request(const RefRequest& request, std::stop_token stop = {});
// Sends it as a PUT whatever its method: the changed Ref, none when there is
// no such reference (any more), or the failure's sentence (a 401 forgets).
Result<std::optional<Ref>> send_ref_change(RefRequest request, std::stop_token stop = {});
// One Ref from an answer's text: white space may stand around the value,
// nothing else after it.
Result<Ref> decode_ref(std::string_view text);

// What a listing keeps to; every part may be left out.
struct RefFilter {
  std::optional<plovern_core::refs::Kind> kind;
  std::optional<std::string> tag;
  std::optional<std::string> urn;
  std::optional<std::string> search;
  bool operator==(const RefFilter&) const = default;
};

// The refs the server lists (the answer of /refs/add, and of add_refs).
struct Refs {
  std::vector<Ref> refs;
  bool operator==(const Refs&) const = default;
};

// A link's kept page: {"text": ...} or ["..."].
struct KeptPage {
  std::string text;
  bool operator==(const KeptPage&) const = default;
};

// /refs/{id} and below it ("tags", "note", "page"); none for an unusable id.
std::optional<std::string> ref_path(std::string_view id, std::string_view below = {});

// GET /refs?kind=&tag=&urn=&search=&from=&limit= (the limit as given).
Result<plovern_core::refs::RefPage> fetch_ref_page(const cloud::OrgSession& session, const RefFilter& filter,
                                                   const std::optional<std::string>& from, std::uint32_t limit,
                                                   std::stop_token stop = {});
// GET /refs/{id}/page: the text, none for a 404 (or an unusable id).
Result<std::optional<std::string>> fetch_kept_page(const cloud::OrgSession& session, std::string_view id,
                                                   std::stop_token stop = {});
// POST /refs/add with the body as written.
Result<std::vector<Ref>> post_new_refs(const cloud::OrgSession& session, plovern_core::json::Json body,
                                       std::stop_token stop = {});

}  // namespace plovern_lib::remote::refs

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::refs::RefFilter> = [] {
  using T = plovern_lib::remote::refs::RefFilter;
  return record<T>("plovern_lib::state::refs::RefFilter", closed, "", field("kind", &T::kind, optional),
                   field("tag", &T::tag, optional), field("urn", &T::urn, optional),
                   field("search", &T::search, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::refs::RefFilter);
template <>
inline constexpr auto description<plovern_lib::remote::refs::Refs> = [] {
  using T = plovern_lib::remote::refs::Refs;
  return record<T>("plovern_lib::mcp::refs::Refs", open, "Refs, as add_refs returns them.",
                   field("refs", &T::refs, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::refs::Refs);
template <>
inline constexpr auto description<plovern_lib::remote::refs::KeptPage> = [] {
  using T = plovern_lib::remote::refs::KeptPage;
  return record<T>("plovern_lib::remote::refs::Page", open, "", field("text", &T::text, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::refs::KeptPage);
}  // namespace plovern_core::json

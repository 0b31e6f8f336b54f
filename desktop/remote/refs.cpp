/*
 * Sends the requests for references and reads their JSON answers into Ref, RefPage, KeptPage or
 * Refs. Paths that name one reference come from ref_path, while the listing puts its filter into a
 * query string. send_ref_request is the one call that hands back a CloudError with its kind;
 * send_ref_change builds on it, picks out the missing reference and reduces the other failures to
 * a plain Result error. Nothing is kept between calls.
 */
#include "desktop/remote/refs.h"

#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "desktop/result.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::refs::RefFilter);
PLOVERN_JSON_CODEC(plovern_lib::remote::refs::Refs);
PLOVERN_JSON_CODEC(plovern_lib::remote::refs::KeptPage);

namespace plovern_lib::remote::refs {

std::expected<Ref, cloud::CloudError> send_ref_request(const RefRequest& request, std::stop_token stop) {
  return cloud::request_org_json<Ref>(request.session, request.method, request.path, request.body, stop);
}

// Takes the request by value because it overwrites the method; the caller's copy stays as it was.
Result<std::optional<Ref>> send_ref_change(RefRequest request, std::stop_token stop) {
  request.method = cloud::Method::put;
  auto outcome = send_ref_request(request, stop);
  if (outcome) return std::optional<Ref>(std::move(*outcome));
  // This test has to come before forget_session_if_signed_out, since the Result that returns has
  // no kind left to compare.
  if (outcome.error().kind == cloud::CloudErrorKind::not_found) return std::optional<Ref>{};
  // The helper gives a Result<Ref>, so its error is moved across by hand into the
  // optional-carrying type.
  auto failed = cloud::forget_session_if_signed_out(*request.session.client, request.session.token,
                                                    std::move(outcome));
  return std::unexpected(std::move(failed.error()));
}

Result<Ref> decode_ref(std::string_view text) {
  return plovern_core::json::from_text<Ref>(text);
}

std::optional<std::string> ref_path(std::string_view id, std::string_view below) {
  cloud::PathBuilder path;
  path.word("refs").id(id);
  // With id "a", an empty below gives /refs/a and "page" gives /refs/a/page.
  if (!below.empty()) path.word(below);
  return path.build();
}

Result<plovern_core::refs::RefPage> fetch_ref_page(const cloud::OrgSession& session, const RefFilter& filter,
                                                   const std::optional<std::string>& from, std::uint32_t limit,
                                                   std::stop_token stop) {
  std::optional<std::string> kind;
  // Going through the JSON codec gives the query the same word for a kind that JSON bodies use.
  if (filter.kind) kind = plovern_core::json::to_json(*filter.kind).get<std::string>();
  const auto path = cloud::build_query_string("/refs", {{"kind", kind},
                                                        {"tag", filter.tag},
                                                        {"urn", filter.urn},
                                                        {"search", filter.search},
                                                        {"from", from},
                                                        {"limit", std::to_string(limit)}});
  return cloud::get_org_json<plovern_core::refs::RefPage>(session, path, stop);
}

Result<std::optional<std::string>> fetch_kept_page(const cloud::OrgSession& session, std::string_view id,
                                                   std::stop_token stop) {
  const auto path = ref_path(id, "page");
  // An id that forms no path ends here without a request.
  if (!path) return std::optional<std::string>{};
  auto page = cloud::get_org_json_or_none<KeptPage>(session, *path, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  // The outer test was for a failed call; this inner one is for a call that worked but found no
  // page.
  if (!*page) return std::optional<std::string>{};
  return std::optional<std::string>(std::move((*page)->text));
}

Result<std::vector<Ref>> post_new_refs(const cloud::OrgSession& session, plovern_core::json::Json body,
                                       std::stop_token stop) {
  auto added = cloud::post_org_json<Refs>(session, "/refs/add", std::move(body), stop);
  if (!added) return std::unexpected(std::move(added.error()));
  return std::move(added->refs);
}

}  // namespace plovern_lib::remote::refs

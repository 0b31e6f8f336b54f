#include "desktop/remote/publications.h"

#include "desktop/cloud/requests.h"

namespace plovern_lib::remote::publications {

Result<std::optional<Publication>> fetch_publication(const cloud::OrgSession& session, std::string_view id,
                                                     std::stop_token stop) {
  auto path = cloud::PathBuilder().word("publications").id(id).build();
  if (!path) return std::optional<Publication>{};
  return cloud::get_org_json_or_none<Publication>(session, *path, stop);
}

Result<Publication> post_publication_call(const cloud::OrgSession& session, std::string_view area_path,
                                          plovern_core::json::Json body, std::stop_token stop) {
  return cloud::post_org_json<Publication>(session, area_path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::publications

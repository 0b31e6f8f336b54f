#include "desktop/remote/assets.h"

#include "desktop/cloud/requests.h"

namespace plovern_lib::remote::assets {

Result<std::optional<plovern_core::assets::Asset>> fetch_asset(const cloud::OrgSession& session,
                                                               std::string_view id, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("assets").id(id).build();
  if (!path) return std::optional<plovern_core::assets::Asset>{};
  return cloud::get_org_json_or_none<plovern_core::assets::Asset>(session, *path, stop);
}

}  // namespace plovern_lib::remote::assets

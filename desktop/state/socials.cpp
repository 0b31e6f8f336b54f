#include "desktop/state/socials.h"

#include "desktop/cloud/requests.h"
#include "desktop/state/app_state.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;

Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    AppState& state, const models::socials::AccountFilter& filter, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  std::optional<std::string> platform;
  if (filter.platform) platform = json::to_json(*filter.platform).get<std::string>();
  const auto path =
      cloud::build_query_string("/publora/accounts", {{"platform", platform}, {"key", filter.key}});
  auto got = cloud::get_org_json<models::socials::AccountList>(*session, path, stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->accounts);
}

}  // namespace plovern_lib::state

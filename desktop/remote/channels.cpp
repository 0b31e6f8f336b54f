/*
 * Reads the organisation's channel list and sets a channel's owner, each as one JSON request
 * through the cloud helpers.
 */
#include "desktop/remote/channels.h"

#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::channels {

Result<std::vector<plovern_core::channels::Channel>> fetch_channels(const cloud::OrgSession& session,
                                                                    std::stop_token stop) {
  auto got = cloud::get_org_json<Channels>(session, "/channels", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  // The wrapper struct only matches the answer's shape, an object with a "channels" key, so the
  // list is moved out of it and the rest dropped.
  return std::move(got->channels);
}

Result<plovern_core::channels::Channel> put_channel_owner(const cloud::OrgSession& session,
                                                          std::string_view platform_id,
                                                          const std::optional<plovern_core::channels::Owner>& owner,
                                                          std::stop_token stop) {
  auto path = cloud::PathBuilder().word("channels").id(platform_id).word("owner").build();
  // This call has no empty form in its result, so an id that gives no path is reported as an
  // error.
  if (!path) return std::unexpected(std::string("there is no such channel"));
  plovern_core::json::Json body = plovern_core::json::Json::object();
  // The key is set even when there is no owner, so the body names "owner" in both cases.
  body["owner"] = plovern_core::json::to_json(owner);
  return cloud::put_org_json<plovern_core::channels::Channel>(session, *path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::channels

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::channels::Channels);
}  // namespace plovern_core::json

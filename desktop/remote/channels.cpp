#include "desktop/remote/channels.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::channels {

Result<std::vector<plovern_core::channels::Channel>> fetch_channels(const cloud::OrgSession& session,
                                                                    std::stop_token stop) {
  auto got = cloud::get_org_json<Channels>(session, "/channels", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->channels);
}

}  // namespace plovern_lib::remote::channels

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::channels::Channels);
}  // namespace plovern_core::json

/*
 * Answers two questions about one activity, both by requiring an org session first and then asking
 * the server with it; a failure of either step is returned in the callee's own words. The media
 * call then goes on to the pictures, using addresses found in the stored media, and returns both
 * together.
 */
#include "desktop/state/activity_media.h"

#include "desktop/cloud/http.h"
#include "desktop/fetch/images.h"
#include "desktop/remote/review.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

using plovern_core::json::Json;

Result<std::optional<Json>> activity_item(AppState& state, std::string_view activity_id,
                                          std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_activity_item(*session, activity_id, stop);
}

Result<std::optional<ActivityMedia>> activity_media(AppState& state, std::string_view activity_id,
                                                    std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto activity = remote::fetch_activity(*session, activity_id, stop);
  if (!activity) return std::unexpected(std::move(activity.error()));
  // The read succeeded but found nothing, so this is a successful empty answer and not an error.
  if (!*activity) return std::optional<ActivityMedia>{};
  ActivityMedia out{std::move((*activity)->media), {}};
  // The addresses are read from out.media because the activity's own media has just been moved
  // from.
  const auto addresses = fetch::picture_addresses(out.media, max_post_pictures);
  if (!addresses.empty()) {
    // A client of its own: pictures come from anywhere, never the cloud's
    // connections. One that cannot be made gives no pictures.
    try {
      cloud::HttpClient http;
      out.pictures = fetch::fetch_post_images(http, addresses, stop);
    } catch (const std::exception&) {
      out.pictures.clear();
    }
  }
  return std::optional<ActivityMedia>(std::move(out));
}

}  // namespace plovern_lib::state

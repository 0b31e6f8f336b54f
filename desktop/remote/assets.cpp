/*
 * Builds an asset's path from its id and hands it to the cloud request helpers. The record calls
 * (read, change, delete, link) give the org helpers a path below the organisation, while the file
 * calls put the organisation in front themselves, since they use the byte transport directly. An
 * id that yields no path ends a call before any request, as none, false or a 404 sentence,
 * whichever fits its result type. The file calls also pass their outcomes through
 * forget_session_if_signed_out before the caller sees them.
 */
#include "desktop/remote/assets.h"

#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::assets::FileLink);
PLOVERN_JSON_CODEC(plovern_lib::remote::assets::AssetLink);
}  // namespace plovern_core::json

namespace plovern_lib::remote::assets {

using plovern_core::assets::Asset;

namespace {

// An empty tail adds no segment: id "a-1" alone gives assets/a-1, and with the tail "link" it
// gives assets/a-1/link. None comes back when the builder refuses the id.
std::optional<std::string> asset_path(std::string_view id, std::string_view tail = {}) {
  cloud::PathBuilder path;
  path.word("assets").id(id);
  if (!tail.empty()) path.word(tail);
  return path.build();
}

}  // namespace

Result<std::optional<Asset>> fetch_asset(const cloud::OrgSession& session, std::string_view id,
                                         std::stop_token stop) {
  auto path = asset_path(id);
  if (!path) return std::optional<Asset>{};
  return cloud::get_org_json_or_none<Asset>(session, *path, stop);
}

Result<std::optional<Asset>> write_asset_change(const cloud::OrgSession& session, std::string_view id,
                                                const plovern_core::assets::AssetChange& change,
                                                std::stop_token stop) {
  auto path = asset_path(id);
  if (!path) return std::optional<Asset>{};
  plovern_core::json::Json body;
  // Turning the change into JSON can throw. Catching it here keeps to the Result contract, and
  // since the request comes after, nothing has been sent when this fails.
  try {
    body = plovern_core::json::to_json(change);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("an asset's change: ") + e.what());
  }
  return cloud::put_org_json_or_none<Asset>(session, *path, std::move(body), stop);
}

Result<bool> delete_asset_record(const cloud::OrgSession& session, std::string_view id, std::stop_token stop) {
  auto path = asset_path(id);
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

Result<std::optional<FileLink>> fetch_asset_link(const cloud::OrgSession& session, std::string_view id,
                                                 std::stop_token stop) {
  auto path = asset_path(id, "link");
  if (!path) return std::optional<FileLink>{};
  return cloud::get_org_json_or_none<FileLink>(session, *path, stop);
}

namespace {

// None means that either the id or the session's organisation cannot form a path. The callers do
// not tell the two apart and answer both as a 404.
std::optional<std::string> asset_file_path(const cloud::OrgSession& session, std::string_view id) {
  auto area = asset_path(id, "file");
  if (!area) return std::nullopt;
  return cloud::org_path(session.org, *area);
}

}  // namespace

Result<cloud::CloudFile> fetch_asset_file_part(const cloud::OrgSession& session, std::string_view id,
                                               std::optional<std::string_view> range, std::stop_token stop) {
  auto path = asset_file_path(session, id);
  // Answered as the server answers an id it does not know; nothing is sent.
  if (!path) return std::unexpected(cloud::server_failed_sentence(404));
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::fetch_cloud_bytes(session.client->connection(), *path, session.token, range, stop));
}

Result<cloud::CloudFile> stream_asset_file(const cloud::OrgSession& session, std::string_view id,
                                           const std::function<bool(std::string_view)>& take,
                                           std::stop_token stop) {
  auto path = asset_file_path(session, id);
  if (!path) return std::unexpected(cloud::server_failed_sentence(404));
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::stream_cloud_bytes(session.client->connection(), *path, session.token, take, stop));
}

void fetch_asset_file_parts(const cloud::OrgSession& session, std::string_view id,
                            std::span<const std::string> ranges, const FilePartDone& done,
                            std::stop_token stop, const std::function<bool(std::uint64_t)>& whole_past) {
  auto path = asset_file_path(session, id);
  if (!path) {
    // Each range still gets its own answer, so a caller counting indexes sees the same shape as
    // after real requests: three ranges give done(0), done(1) and done(2), unless one of them
    // answers false.
    for (std::size_t i = 0; i < ranges.size(); ++i)
      if (!done(i, std::unexpected(cloud::server_failed_sentence(404)))) return;
    return;
  }
  std::vector<cloud::ByteGet> gets;
  gets.reserve(ranges.size());
  // The requests are built in the order of the ranges, so the index the fan-out reports is also
  // the index into the caller's ranges.
  for (const auto& range : ranges) gets.push_back({*path, range, whole_past});
  cloud::fan_out_bytes(
      session.client->connection(), session.token, gets,
      [&](std::size_t i, cloud::ByteOutcome outcome) {
        // The session is dealt with before done runs, and the answer of done goes back to the
        // fan-out, where false abandons the rest.
        return done(i, cloud::forget_session_if_signed_out(*session.client, session.token, std::move(outcome)));
      },
      cloud::fan_out_in_flight, stop);
}

}  // namespace plovern_lib::remote::assets

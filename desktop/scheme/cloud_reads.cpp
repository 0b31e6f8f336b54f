/*
 * Fetches a member's picture from the cloud server and reshapes the answer for the scheme. The
 * session, the token and the path are settled in that order, and each can end the read before the
 * fetch. The fetched result then passes through the signed-out check before its error or its file
 * is returned.
 */
#include "desktop/scheme/cloud_reads.h"

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/path.h"
#include "desktop/result.h"

namespace plovern_lib::scheme {
namespace {

// An id that cannot go into a path is answered as the server answers an
// unknown one, and nothing is sent.
std::string no_such_file() {
  return cloud::server_failed_sentence(404);
}

}  // namespace

FetchedFile from_cloud_file(cloud::CloudFile file) {
  return FetchedFile{file.status, std::move(file.bytes), std::move(file.content_type),
                     std::move(file.content_range), file.whole_size};
}

Result<FetchedFile> read_member_picture(const std::shared_ptr<cloud::CloudClient>& client,
                                                            std::string_view user_id) {
  auto session = cloud::require_org_session(client);
  if (!session) return std::unexpected(std::move(session.error()));
  auto token = cloud::require_token(*client);
  if (!token) return std::unexpected(std::move(token.error()));
  // Either step can give no path, and both cases end in the 404 sentence below.
  auto area = cloud::PathBuilder().word("members").id(user_id).word("picture").build();
  auto path = area ? cloud::org_path(session->org, *area) : std::nullopt;
  if (!path) return std::unexpected(no_such_file());
  auto fetched = cloud::fetch_cloud_bytes(client->connection(), *path, *token);
  // This must see the result before the error return below, or a signed-out answer would leave the
  // session in place. It gets the token the request was sent with.
  auto file = cloud::forget_session_if_signed_out(*client, *token, std::move(fetched));
  if (!file) return std::unexpected(std::move(file.error()));
  return from_cloud_file(std::move(*file));
}

}  // namespace plovern_lib::scheme

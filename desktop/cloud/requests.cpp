
/*
 * Sends an organisation's calls that expect no decoded answer, turning each outcome into a plain
 * result or an error text. Both functions first build the path from the session's org and send
 * nothing if that fails; failures then pass through the check that forgets a signed-out session.
 */
#include "desktop/result.h"
#include "desktop/cloud/requests.h"

namespace plovern_lib::cloud {

Result<void> send_org_request(const OrgSession& session, Method method,
                                                  std::string_view area_path,
                                                  std::optional<plovern_core::json::Json> body,
                                                  std::stop_token stop) {
  auto path = org_path(session.org, area_path);
  if (!path) return std::unexpected(detail::unusable_org().text);
  return forget_session_if_signed_out(
      *session.client, session.token,
      send_without_answer(session.client->connection(), method, std::move(*path), std::move(body),
                          session.token, stop));
}

Result<bool> delete_org_path(const OrgSession& session, std::string_view area_path,
                                                 std::stop_token stop) {
  auto path = org_path(session.org, area_path);
  // An unusable org counts as nothing to delete, the same false as a 404, where send_org_request
  // reports an error.
  if (!path) return false;
  auto outcome = send_without_answer(session.client->connection(), Method::delete_, std::move(*path),
                                     std::nullopt, session.token, stop);
  if (outcome) return true;
  // Tested before the session check, so a missing record is an answer and not an error.
  if (outcome.error().kind == CloudErrorKind::not_found) return false;
  auto text = forget_session_if_signed_out(*session.client, session.token, std::move(outcome));
  return std::unexpected(std::move(text.error()));
}

}  // namespace plovern_lib::cloud

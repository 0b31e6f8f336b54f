#pragma once

// The road of every cloud request whose body carries a secret (a token, a
// key): a server that quotes back what it was sent, in its refusal, has the
// secrets cut from the failure before the request log or any sentence sees
// it. Such a request is never a GET, so it is sent once and never shared.

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "desktop/cloud/secrets.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::cloud {

// One exchange, logged as send_cloud_request logs it, `secrets` cut from its
// failure first.
inline Outcome send_carrying_secrets(CloudConnection& conn, const CloudRequest& request,
                                     const std::vector<std::string>& secrets, std::stop_token stop = {}) {
  const auto start = conn.now();
  auto outcome = [&]() -> Outcome {
    auto http = http_request_for(conn, request);
    if (!http) return std::unexpected(std::move(http.error()));
    return perform_mapped(conn, *http, stop);
  }();
  // Every sentence above this, and the log line, is made from this failure.
  if (!outcome) outcome.error().text = without_secrets(outcome.error().text, secrets);
  log_api_answered(conn, request.method, request.path, start, outcome);
  return outcome;
}

// As put_org_json / post_org_json (`method` says which), for a body that
// carries `secrets`.
template <class T>
Result<T> send_org_json_carrying(const OrgSession& session, Method method, std::string_view area_path,
                                 plovern_core::json::Json body, const std::vector<std::string>& secrets,
                                 std::stop_token stop = {}) {
  auto path = org_path(session.org, area_path);
  if (!path) return std::unexpected(detail::unusable_org().text);
  auto& conn = session.client->connection();
  const auto start = conn.now();
  const CloudRequest request{std::move(body), conn.http().settings().json_timeout, method, *path,
                             session.token};
  auto answer = send_carrying_secrets(conn, request, secrets, stop);
  std::expected<T, CloudError> read =
      answer ? read_answer<T>(conn, method, *path, start, *answer)
             : std::expected<T, CloudError>(std::unexpect, std::move(answer.error()));
  return forget_session_if_signed_out(*session.client, session.token, std::move(read));
}

}  // namespace plovern_lib::cloud

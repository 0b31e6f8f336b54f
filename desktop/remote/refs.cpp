#include "desktop/remote/refs.h"

#include "desktop/cloud/requests.h"
#include "desktop/result.h"

namespace plovern_lib::remote::refs {

std::expected<Ref, cloud::CloudError> send_ref_request(const RefRequest& request, std::stop_token stop) {
  return cloud::request_org_json<Ref>(request.session, request.method, request.path, request.body, stop);
}

Result<std::optional<Ref>> send_ref_change(RefRequest request, std::stop_token stop) {
  request.method = cloud::Method::put;
  auto outcome = send_ref_request(request, stop);
  if (outcome) return std::optional<Ref>(std::move(*outcome));
  if (outcome.error().kind == cloud::CloudErrorKind::not_found) return std::optional<Ref>{};
  auto failed = cloud::forget_session_if_signed_out(*request.session.client, request.session.token,
                                                    std::move(outcome));
  return std::unexpected(std::move(failed.error()));
}

Result<Ref> decode_ref(std::string_view text) {
  return plovern_core::json::from_text<Ref>(text);
}

}  // namespace plovern_lib::remote::refs

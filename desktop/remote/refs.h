#pragma once

// One reference's requests: the read, the saving of a post, and the changes
// of a file reference's details, its note and its tags. Each answer is one
// Ref; the callers word a missing reference themselves.

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "refs/ref.h"

namespace plovern_lib::remote::refs {

using plovern_core::refs::Ref;

// A request its caller prepared: the path below "/v1/orgs/{org}" (ids
// already encoded as one segment each) and the body, if any.
struct RefRequest {
  cloud::OrgSession session;
  cloud::Method method = cloud::Method::get;
  std::string path;
  std::optional<plovern_core::json::Json> body;
};

// Sends it and reads one Ref; the failure keeps its kind, so that a caller
// words a NotFound before forget_session_if_signed_out takes the rest.
std::expected<Ref, cloud::CloudError> send_ref_request(const RefRequest& request, std::stop_token stop = {});
// Sends it as a PUT whatever its method: the changed Ref, none when there is
// no such reference (any more), or the failure's sentence (a 401 forgets).
Result<std::optional<Ref>> send_ref_change(RefRequest request, std::stop_token stop = {});
// One Ref from an answer's text: white space may stand around the value,
// nothing else after it.
Result<Ref> decode_ref(std::string_view text);

}  // namespace plovern_lib::remote::refs

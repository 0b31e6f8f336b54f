#pragma once

// How the work-item areas turn a cloud call's outcome into theirs: a 404
// worded by the operation itself, anything else the error's sentence after a
// 401 has forgotten the session.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/result.h"

namespace plovern_lib::remote {

template <class T>
Result<T> take_answer(const cloud::OrgSession& session, std::expected<T, cloud::CloudError> outcome) {
  return cloud::forget_session_if_signed_out(*session.client, session.token, std::move(outcome));
}

// As take_answer, but a NotFound (a 404 with a readable refusal) answers
// `not_found` in place of the server's text.
template <class T>
Result<T> take_answer(const cloud::OrgSession& session, std::expected<T, cloud::CloudError> outcome,
                      std::string_view not_found) {
  if (!outcome && outcome.error().kind == cloud::CloudErrorKind::not_found)
    return std::unexpected(std::string(not_found));
  return take_answer(session, std::move(outcome));
}

// A path that could not be built (an empty, "." or ".." id) is the operation's
// not-found form; nothing is sent.
inline cloud::CloudError unusable_id(std::string_view not_found) {
  return cloud::CloudError::not_found(std::string(not_found));
}

}  // namespace plovern_lib::remote

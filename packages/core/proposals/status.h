#pragma once

#include "json/describe.h"

namespace plovern_core::proposals {

// Where a proposal stands: waiting to be written or being written, written,
// failed, or stopped by the user.
enum class Status { writing, written, failed, cancelled };

// What a proposal writes: a comment on a lead's post, or a reply to a lead's
// comment.
enum class Kind { comment, reply };

}  // namespace plovern_core::proposals

namespace plovern_core::json {
template <>
inline constexpr auto description<proposals::Status> = [] {
  using E = proposals::Status;
  return enumeration<E>("plovern_core::proposals::Status", value(E::writing, "writing"),
                        value(E::written, "written"), value(E::failed, "failed"),
                        value(E::cancelled, "cancelled"));
}();
PLOVERN_JSON_CODEC_DECLARE(proposals::Status);
template <>
inline constexpr auto description<proposals::Kind> = [] {
  using E = proposals::Kind;
  return enumeration<E>("plovern_core::proposals::Kind", value(E::comment, "comment"),
                        value(E::reply, "reply"));
}();
PLOVERN_JSON_CODEC_DECLARE(proposals::Kind);
}  // namespace plovern_core::json

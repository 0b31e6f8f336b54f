#pragma once

#include <compare>
#include <string>

#include "json/describe.h"

namespace plovern_core::ids {

// Identifiers are non-empty texts, plain strings in JSON; what one means is
// told by the field that holds it.
struct LeadId {
  std::string value;
  auto operator<=>(const LeadId&) const = default;
};
struct UserId {
  std::string value;
  auto operator<=>(const UserId&) const = default;
};
struct VisitId {
  std::string value;
  auto operator<=>(const VisitId&) const = default;
};

}  // namespace plovern_core::ids

namespace plovern_core::json {
template <>
inline constexpr auto description<ids::LeadId> = identifier<ids::LeadId>("plovern_core::ids::LeadId", &ids::LeadId::value);
PLOVERN_JSON_CODEC_DECLARE(ids::LeadId);
template <>
inline constexpr auto description<ids::UserId> = identifier<ids::UserId>("plovern_core::ids::UserId", &ids::UserId::value);
PLOVERN_JSON_CODEC_DECLARE(ids::UserId);
template <>
inline constexpr auto description<ids::VisitId> =
    identifier<ids::VisitId>("plovern_core::ids::VisitId", &ids::VisitId::value);
PLOVERN_JSON_CODEC_DECLARE(ids::VisitId);
}  // namespace plovern_core::json

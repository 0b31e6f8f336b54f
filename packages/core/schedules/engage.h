#pragma once

#include <optional>
#include <string>

#include "engagements/reaction.h"
#include "json/describe.h"

namespace plovern_core::schedules {

// The engagement the user chose for one activity, as a scheduling sends it.
// For a lead's comment (a reply) there is never a reaction or a repost.
struct Engage {
  std::optional<engagements::Reaction> reaction;
  bool repost = false;
  std::optional<std::string> comment;
  bool operator==(const Engage&) const = default;
};

}  // namespace plovern_core::schedules

namespace plovern_core::json {
template <>
inline constexpr auto description<schedules::Engage> = [] {
  using T = schedules::Engage;
  return record<T>("plovern_core::schedules::Engage", open, "", field("reaction", &T::reaction, optional),
                   field("repost", &T::repost, required), field("comment", &T::comment, optional));
}();
}  // namespace plovern_core::json

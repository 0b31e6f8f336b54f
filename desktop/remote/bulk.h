#pragma once

// Handing a selection of many items to the server, which acts on all of it in
// one statement a request and answers the ids it changed. A selection by ids
// travels in batches of at most 1,000, strictly one after another; a set the
// server resolves itself ("all", a review) is one request.

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/cloud/client.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::remote {

// The ids one bulk request changed.
struct UpdatedIds {
  std::vector<std::string> ids;
  bool operator==(const UpdatedIds&) const = default;
};

// What a batched call changed, in order, and the failure that ended it
// early: what the earlier requests changed stays changed on the server.
struct Batched {
  std::vector<std::string> ids;
  std::optional<std::string> failure;
};

// A bulk request carries at most this many ids.
inline constexpr std::size_t batch_size = 1000;

// With ids: POST area_path once a run of at most batch_size ids, each body
// `base` with "from": "ids" and "ids" merged in; an empty list sends
// nothing. Without: `base` once, as it stands. The first failure ends it.
Batched post_in_batches(const cloud::OrgSession& session, std::string_view area_path,
                        const plovern_core::json::Json& base,
                        const std::optional<std::vector<std::string>>& ids, std::stop_token stop = {});

// POST /activities/{settle,snooze,archive}: the ids in batches, or (ids
// none) the review at that importance (null: all of it) in one request;
// `base` holds the keys every body carries besides the selection.
Batched update_activities(const cloud::OrgSession& session, std::string_view area_path,
                          const plovern_core::json::Json& base,
                          const std::optional<std::vector<std::string>>& ids,
                          std::optional<plovern_core::activities::Importance> importance,
                          std::stop_token stop = {});

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::UpdatedIds> = [] {
  using T = plovern_lib::remote::UpdatedIds;
  return record<T>("plovern_lib::remote::UpdatedIds", open, "", field("ids", &T::ids, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::UpdatedIds);
}  // namespace plovern_core::json

/*
 * Posts a selection to the server and gathers the ids it answers into one Batched.
 * update_activities chooses between id batches and a single request for a review, and both go
 * through post_in_batches. Ids gathered before a failure stay in the result beside it.
 */
#include "desktop/remote/bulk.h"

#include <algorithm>
#include <iterator>

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::UpdatedIds);
}  // namespace plovern_core::json

namespace plovern_lib::remote {

using plovern_core::json::Json;

Batched post_in_batches(const cloud::OrgSession& session, std::string_view area_path, const Json& base,
                        const std::optional<std::vector<std::string>>& ids, std::stop_token stop) {
  Batched out;
  auto send = [&](Json body) {
    auto answer = cloud::post_org_json<UpdatedIds>(session, area_path, std::move(body), stop);
    if (!answer) {
      out.failure = std::move(answer.error());
      return false;
    }
    std::ranges::move(answer->ids, std::back_inserter(out.ids));
    return true;
  };
  if (!ids) {
    // The returned flag is not needed here, as send has already put the ids or the failure in out.
    send(base);
    return out;
  }
  // With 2,500 ids the runs are 0–999, 1000–1999 and 2000–2499; std::min keeps the last end inside
  // the list.
  for (std::size_t at = 0; at < ids->size(); at += batch_size) {
    const auto first = ids->begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = ids->begin() + static_cast<std::ptrdiff_t>(std::min(ids->size(), at + batch_size));
    Json body{{"from", "ids"}, {"ids", std::vector<std::string>(first, end)}};
    // base is merged last, so its own "from" or "ids" key would replace the selection's.
    body.update(base);
    if (!send(std::move(body))) break;
  }
  return out;
}

Batched update_activities(const cloud::OrgSession& session, std::string_view area_path, const Json& base,
                          const std::optional<std::vector<std::string>>& ids,
                          std::optional<plovern_core::activities::Importance> importance,
                          std::stop_token stop) {
  if (ids) return post_in_batches(session, area_path, base, ids, stop);
  Json body{{"from", "review"},
            {"importance", importance ? plovern_core::json::to_json(*importance) : Json()}};
  body.update(base);
  return post_in_batches(session, area_path, body, std::nullopt, stop);
}

}  // namespace plovern_lib::remote

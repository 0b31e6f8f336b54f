#pragma once

// The cloud calls on proposals: one by id, a page of one status, a count,
// and the request every call answered by one proposal goes through.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/activities.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::remote {

using models::proposals::proposal::Proposal;

// The server's page: the proposals of one status and the activities they
// answer.
struct ProposalPage {
  std::vector<Proposal> proposals;
  std::vector<models::activities::Activity> activities;
  std::optional<std::string> next;
  bool operator==(const ProposalPage&) const = default;
};

// PUT /proposals/{id}/{what} with the body ("suggestion", "choices"): the
// proposal as it now stands. A 401 forgets the session.
Result<Proposal> send_proposal_change(const cloud::OrgSession& session, std::string_view id,
                                      std::string_view what, plovern_core::json::Json body,
                                      std::stop_token stop = {});
// POST /proposals/{id}/retry {}: true when the server took it; false for a
// 409 (not one that failed) and for an id the path cannot take (nothing
// sent). A 401 forgets the session.
Result<bool> send_retry_proposal(const cloud::OrgSession& session, std::string_view id,
                                 std::stop_token stop = {});

// Sends method + area_path (built from segments) and reads one Proposal.
std::expected<Proposal, cloud::CloudError> send_proposal_request(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// GET /proposals/{id}; none for a 404.
Result<std::optional<Proposal>> fetch_proposal(const cloud::OrgSession& session, std::string_view id,
                                               std::stop_token stop = {});
// GET /proposals?status=&from=&limit= (limit clamped to 1..100).
Result<ProposalPage> fetch_proposals_page_answer(const cloud::OrgSession& session,
                                                 plovern_core::proposals::Status status,
                                                 const std::optional<std::string>& from, std::uint32_t limit,
                                                 std::stop_token stop = {});
// GET /proposals/count?status=…
Result<std::int64_t> fetch_proposals_count(const cloud::OrgSession& session,
                                           plovern_core::proposals::Status status, std::stop_token stop = {});

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::ProposalPage> = [] {
  using T = plovern_lib::remote::ProposalPage;
  return record<T>("plovern_lib::remote::ProposalPage", open, "", field("proposals", &T::proposals, required),
                   field("activities", &T::activities, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::ProposalPage);
}  // namespace plovern_core::json

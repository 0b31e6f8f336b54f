/*
 * Reads proposals and sends changes to them. The calls that write go through
 * send_proposal_request, which keeps the CloudError, and then through
 * forget_session_if_signed_out, which makes it a sentence; the reads use helpers that already
 * answer with a Result. Calls that take an id build the path first and send nothing when the
 * builder refuses it.
 */
#include "desktop/remote/proposals.h"

#include "desktop/cloud/paging.h"
#include "desktop/cloud/requests.h"
#include "desktop/remote/schedules.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::ProposalPage);

namespace plovern_lib::remote {

namespace json = plovern_core::json;

namespace {
// Takes the bare word out of the JSON string, because dumping the value would put its quotes into
// the query.
std::string status_word(plovern_core::proposals::Status status) {
  return json::to_json(status).get<std::string>();
}
}  // namespace

std::expected<Proposal, cloud::CloudError> send_proposal_request(const cloud::OrgSession& session,
                                                                 cloud::Method method,
                                                                 std::string_view area_path,
                                                                 std::optional<json::Json> body,
                                                                 std::stop_token stop) {
  return cloud::request_org_json<Proposal>(session, method, area_path, std::move(body), stop);
}

// The last segment, what, names the part to change, and body must be in the form the server
// expects for it; neither is checked here. A refused id is an error that quotes the id.
Result<Proposal> send_proposal_change(const cloud::OrgSession& session, std::string_view id,
                                      std::string_view what, plovern_core::json::Json body,
                                      std::stop_token stop) {
  auto path = cloud::PathBuilder().word("proposals").id(id).word(what).build();
  if (!path) return std::unexpected("no proposal with id " + std::string(id));
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      send_proposal_request(session, cloud::Method::put, *path, std::move(body), stop));
}

Result<bool> send_retry_proposal(const cloud::OrgSession& session, std::string_view id,
                                 std::stop_token stop) {
  auto path = cloud::PathBuilder().word("proposals").id(id).word("retry").build();
  if (!path) return false;
  // The answer is read as a whole Proposal, though only whether that worked matters below.
  auto answer =
      send_proposal_request(session, cloud::Method::post, *path, plovern_core::json::Json::object(), stop);
  if (answer) return true;
  // Has to come before the error becomes a sentence, as the kind is lost then. A conflict is an
  // ordinary "no" for the caller, not a failure.
  if (answer.error().kind == cloud::CloudErrorKind::conflict) return false;
  // The answer holds an error at this point, so text does too and text.error() may be read. Only
  // the sentence is passed on, because this function's Result carries a bool and not a Proposal.
  auto text = cloud::forget_session_if_signed_out(*session.client, session.token, std::move(answer));
  return std::unexpected(std::move(text.error()));
}

// Three outcomes to tell apart: an error, a Result holding an empty optional, and a Result holding
// the proposal. A refused id gives the second, the same as a proposal the server does not have.
Result<std::optional<Proposal>> fetch_proposal(const cloud::OrgSession& session, std::string_view id,
                                               std::stop_token stop) {
  auto path = cloud::PathBuilder().word("proposals").id(id).build();
  if (!path) return std::optional<Proposal>{};
  return cloud::get_org_json_or_none<Proposal>(session, *path, stop);
}

Result<ProposalPage> fetch_proposals_page_answer(const cloud::OrgSession& session,
                                                 plovern_core::proposals::Status status,
                                                 const std::optional<std::string>& from, std::uint32_t limit,
                                                 std::stop_token stop) {
  // The limit is clamped before it is written, so 0 is sent as 1 and 500 as 100. An absent from
  // leaves its pair out, which asks for the first page.
  auto path =
      cloud::build_query_string("/proposals", {{"status", status_word(status)},
                                               {"from", from},
                                               {"limit", std::to_string(cloud::clamp_page_limit(limit))}});
  return cloud::get_org_json<ProposalPage>(session, path, stop);
}

Result<std::int64_t> fetch_proposals_count(const cloud::OrgSession& session,
                                           plovern_core::proposals::Status status, std::stop_token stop) {
  auto answer = cloud::get_org_json<Count>(
      session, cloud::build_query_string("/proposals/count", {{"status", status_word(status)}}), stop);
  // The error is moved over by hand because the two Results carry different values, a Count and a
  // plain integer.
  if (!answer) return std::unexpected(std::move(answer.error()));
  return answer->count;
}

}  // namespace plovern_lib::remote

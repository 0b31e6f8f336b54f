#pragma once

// The organisation's and the members' published strategies with their
// versions, and the drafts. A strategy never saved reads as an empty one
// with a null version; a draft answer of null is no draft.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "strategy/versions.h"

namespace plovern_lib::remote {

using OrgStrategy = plovern_core::strategy::versions::Versioned<plovern_core::strategy::org::Strategy>;
using OwnStrategy =
    plovern_core::strategy::versions::Versioned<plovern_core::strategy::member::MemberStrategy>;
using OrgDraft = plovern_core::strategy::versions::Draft<plovern_core::strategy::org::Strategy>;
using OwnDraft = plovern_core::strategy::versions::Draft<plovern_core::strategy::member::MemberStrategy>;
using OrgHistory = plovern_core::strategy::versions::History<plovern_core::strategy::org::Strategy>;
using OwnHistory = plovern_core::strategy::versions::History<plovern_core::strategy::member::MemberStrategy>;

// GET /strategy.
Result<OrgStrategy> fetch_org_strategy(const cloud::OrgSession& session, std::stop_token stop = {});
// GET /me/strategy.
Result<OwnStrategy> fetch_own_strategy(const cloud::OrgSession& session, std::stop_token stop = {});
// GET /members/{id}/strategy; an id the org does not have answers "No member
// of this org has that id.".
Result<OwnStrategy> fetch_member_strategy(const cloud::OrgSession& session, std::string_view member_id,
                                          std::stop_token stop = {});

// The requests that answer a published strategy (the reads, and the PUTs
// that publish).
Result<OrgStrategy> request_org_strategy(const cloud::OrgSession& session, cloud::Method method,
                                         std::string_view area_path,
                                         std::optional<plovern_core::json::Json> body = std::nullopt,
                                         std::stop_token stop = {});
Result<OwnStrategy> request_own_strategy(const cloud::OrgSession& session, cloud::Method method,
                                         std::string_view area_path,
                                         std::optional<plovern_core::json::Json> body = std::nullopt,
                                         std::stop_token stop = {});
// GET or PUT /strategy/draft and /me/strategy/draft: the draft as it now
// stands, or none.
Result<std::optional<OrgDraft>> decode_org_strategy_draft(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});
Result<std::optional<OwnDraft>> decode_own_strategy_draft(
    const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// GET /strategy/versions and /me/strategy/versions with the query `from`
// (left out when none), then `limit` as given.
Result<OrgHistory> fetch_org_strategy_versions(const cloud::OrgSession& session,
                                               const std::optional<std::string>& from, std::uint32_t limit,
                                               std::stop_token stop = {});
Result<OwnHistory> fetch_own_strategy_versions(const cloud::OrgSession& session,
                                               const std::optional<std::string>& from, std::uint32_t limit,
                                               std::stop_token stop = {});

// DELETE /strategy/draft and /me/strategy/draft: true when removed, false for
// a 404 that says so (a bare 404 is a failure).
Result<bool> delete_org_strategy_draft(const cloud::OrgSession& session, std::stop_token stop = {});
Result<bool> delete_own_strategy_draft(const cloud::OrgSession& session, std::stop_token stop = {});
// DELETE /strategy/versions/{id} and /me/strategy/versions/{id}, as above; an
// id that cannot be a path segment is not found, and nothing is sent.
Result<bool> delete_org_strategy_version(const cloud::OrgSession& session, std::string_view id,
                                         std::stop_token stop = {});
Result<bool> delete_own_strategy_version(const cloud::OrgSession& session, std::string_view id,
                                         std::stop_token stop = {});

}  // namespace plovern_lib::remote

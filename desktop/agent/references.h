#pragma once

// What a chat message references, written out for the agent: a sentence in
// the user's voice saying what it is, then its JSON in a fenced block, in the
// pretty form (two spaces of indent). The JSON writers of a proposal and an
// activity here are the ones every tool and the writer hand those records on
// with.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/cloud/client.h"
#include "desktop/models/activities.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/remote/engagements.h"
#include "desktop/result.h"
#include "json/json.h"
#include "messages/attachment.h"
#include "proposals/suggestion.h"

namespace plovern_lib::agent {

using plovern_core::json::Json;

// A proposal's nine members in order, absent ones as null.
Json write_proposal_record(const models::proposals::proposal::Proposal& proposal);
// An activity's 23 members in order, absent ones as null.
Json serialize_activity(const models::activities::Activity& activity);
// `importance` into an object being written: the word, or null.
void write_importance(Json& object, const std::optional<plovern_core::activities::Importance>& importance);
// `reaction` into an object being written: the reaction's word.
using remote::write_reaction;
// `reaction`, `action`, `reason`.
Json write_suggestion(const plovern_core::proposals::Suggestion& suggestion);

// The pretty form, or the writer's reason (a string that is not UTF-8).
Result<std::string> pretty_json(const Json& value);

// One text per reference, in order: "The {kind} I referenced as {kind}:{id},
// as it stands now:" and its JSON fenced; fails with "could not describe
// what you referenced: {}" at the first that cannot be written.
Result<std::vector<std::string>> describe_references(
    const std::vector<plovern_core::messages::Attachment>& references);

// The proposal, the activity it answers (null when the server no longer has
// it) and the notes on its lead, as one fenced JSON object after "The
// proposal I mean (id {}), with the activity it answers and my notes about
// the lead:". Fails with "no proposal with id {}", "could not describe the
// proposal: {}" or a cloud call's sentence.
Result<std::string> describe_proposal(const cloud::OrgSession& session, std::string_view proposal_id,
                                      std::stop_token stop = {});

}  // namespace plovern_lib::agent

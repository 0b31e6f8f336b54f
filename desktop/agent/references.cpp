/*
 * Writes records out as JSON for the agent, under a heading in the user's voice.
 * describe_references works from the snapshots it is given, while describe_proposal fetches the
 * proposal, then its activity, then the lead's notes, each step needing an id from the one before.
 * Both go through pretty_json, which turns the writer's exception into an error, and through
 * fenced.
 */
#include "desktop/agent/references.h"

#include <fmt/format.h>

#include <variant>

#include "desktop/models/messages.h"
#include "desktop/remote/notes.h"
#include "desktop/remote/proposals.h"
#include "desktop/remote/review.h"
#include "json/record.h"

namespace plovern_lib::agent {

namespace json = plovern_core::json;
using plovern_core::messages::Attachment;

namespace {

// The word a reference's sentence names its kind by.
std::string_view reference_word(const Attachment& reference) {
  if (std::holds_alternative<plovern_core::messages::attached::Publication>(reference)) return "post";
  if (std::holds_alternative<plovern_core::messages::attached::Idea>(reference)) return "idea";
  // Empty means there is no special word; describe_references then uses the kind itself.
  return "";
}

std::string fenced(std::string_view heading, std::string_view pretty) {
  return fmt::format("{}\n```json\n{}\n```", heading, pretty);
}

}  // namespace

Json write_proposal_record(const models::proposals::proposal::Proposal& proposal) {
  return json::to_json(proposal);
}

Json serialize_activity(const models::activities::Activity& activity) {
  return json::to_json(activity);
}

void write_importance(Json& object, const std::optional<plovern_core::activities::Importance>& importance) {
  // The key is written even without a value, as null, so that readers find the same members each
  // time.
  object["importance"] = importance ? json::to_json(*importance) : Json();
}

Json write_suggestion(const plovern_core::proposals::Suggestion& suggestion) {
  return json::to_json(suggestion);
}

Result<std::string> pretty_json(const Json& value) {
  try {
    // The strict handler throws on a string that is not valid UTF-8 instead of replacing the
    // bytes.
    return value.dump(2, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

Result<std::vector<std::string>> describe_references(const std::vector<Attachment>& references) {
  std::vector<std::string> out;
  out.reserve(references.size());
  for (const auto& reference : references) {
    const Json value = models::messages::serialize_attachment(reference);
    // at() and get() throw when a member is absent or not a string, so each kind's serializer must
    // write both as strings.
    const std::string kind = value.at("kind").get<std::string>();
    const std::string id = value.at("id").get<std::string>();
    const auto word = reference_word(reference);
    const std::string heading = fmt::format("The {} I referenced as {}:{}, as it stands now:",
                                            word.empty() ? std::string_view(kind) : word, kind, id);
    auto pretty = pretty_json(value);
    if (!pretty)
      return std::unexpected(fmt::format("could not describe what you referenced: {}", pretty.error()));
    out.push_back(fenced(heading, *pretty));
  }
  return out;
}

Result<std::string> describe_proposal(const cloud::OrgSession& session, std::string_view proposal_id,
                                      std::stop_token stop) {
  auto proposal = remote::fetch_proposal(session, proposal_id, stop);
  if (!proposal) return std::unexpected(std::move(proposal.error()));
  // Two layers: the Result tells whether the call worked, the value inside whether the proposal
  // exists.
  if (!*proposal) return std::unexpected(fmt::format("no proposal with id {}", proposal_id));
  auto activity = remote::fetch_activity(session, (*proposal)->activity_id, stop);
  if (!activity) return std::unexpected(std::move(activity.error()));
  Json notes = Json::array();
  // Without the activity there is no lead id to ask with; the notes stay an empty array and the
  // text is still made.
  if (*activity) {
    auto read = remote::fetch_lead_notes(session, (*activity)->lead_id, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    for (const auto& note : *read) notes.push_back(json::to_json(note));
  }
  // Members come out in the order they are set here.
  Json whole = Json::object();
  whole["proposal"] = write_proposal_record(**proposal);
  whole["activity"] = *activity ? serialize_activity(**activity) : Json();
  whole["leadNotes"] = std::move(notes);
  auto pretty = pretty_json(whole);
  if (!pretty) return std::unexpected(fmt::format("could not describe the proposal: {}", pretty.error()));
  return fenced(
      fmt::format("The proposal I mean (id {}), with the activity it answers and my notes about the lead:",
                  proposal_id),
      *pretty);
}

}  // namespace plovern_lib::agent

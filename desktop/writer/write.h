#pragma once

// Writing one leased proposal: the lead's context, the prompt, the answer
// schema and the activity's pictures, built once; Claude Code asked at most
// twice (a refused answer is asked again with the same inputs, a failed run
// is not); the outcome posted with the transcript of every run.

#include <expected>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/agent/question.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/http.h"
#include "desktop/models/activities.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/knowledge/handle.h"
#include "desktop/skills/handle.h"
#include "desktop/writer/lead_context.h"
#include "desktop/writer/ranking.h"
#include "desktop/writer/write_error.h"
#include "json/describe.h"
#include "plovern/build_settings.h"

namespace plovern_lib::writer {

// The server's answer to a lease: the token, the proposal and the activity
// it answers.
struct Leased {
  std::string lease;
  models::proposals::proposal::Proposal proposal;
  Activity activity;
  bool operator==(const Leased&) const = default;
};

// What a write reaches outside the server; tests point it at their own.
struct WriteSetup {
  agent::QuestionSetup question;
  // Fetches the activity's pictures.
  cloud::HttpClient* http = nullptr;
  bool allow_loopback = build::dev_build;
};

inline constexpr std::size_t max_images = 6;
inline constexpr std::size_t max_feed = 40;
inline constexpr int max_attempts = 2;
// The most one attempt keeps of its run's messages, as compact JSON (see
// KeptMessages): the cloud states no limit on a body, and a run writing
// without end (up to agent::max_output_bytes) would post tens of MB with its
// failure, where a normal run's messages, the files its tools read included,
// stay well below this.
inline constexpr std::size_t max_kept_message_bytes = 2u << 20;

// The name "The lead" gives: the lead's name when it has one (empty too),
// else the last segment of the profile address (a trailing "/" ignored), else
// the whole address.
std::string lead_display_name(const Activity& activity);

// Success once the outcome (the answer, or the failure with its reason) was
// posted. Nothing is posted once `stop` fires; a run under way is killed.
std::expected<void, WriteError> write_leased_proposal(const cloud::OrgSession& session,
                                                      const KnowledgeStore& knowledge,
                                                      const SkillsStore& skills, const Leased& leased,
                                                      const WriteSetup& setup, std::stop_token stop = {});

}  // namespace plovern_lib::writer

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::writer::Leased> = [] {
  using T = plovern_lib::writer::Leased;
  return record<T>("plovern_lib::writer::Leased", open.exact_array_form(), "",
                   field("lease", &T::lease, required), field("proposal", &T::proposal, required),
                   field("activity", &T::activity, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::writer::Leased);
}  // namespace plovern_core::json

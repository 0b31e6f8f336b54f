#pragma once

// Everything the writer's prompt says about a lead and the member, fetched at
// once for one leased proposal, with this computer's knowledge and skills
// brought up to date on the way.

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/activities.h"
#include "desktop/models/past.h"
#include "desktop/models/notes.h"
#include "desktop/remote/settings.h"
#include "desktop/remote/tags.h"
#include "desktop/result.h"
#include "desktop/knowledge/handle.h"
#include "desktop/skills/handle.h"
#include "desktop/writer/write_error.h"
#include "proposals/status.h"
#include "strategy/brief.h"

namespace plovern_lib::writer {

using models::activities::Activity;
using models::past::Past;

struct LeadContext {
  std::vector<Activity> feed;  // in the server's order
  std::vector<models::notes::Note> notes;
  std::vector<Past> past;  // in the server's order
  remote::MemberSettings member_settings;
  plovern_core::strategy::brief::Brief brief;  // examples without a text left out
  std::optional<std::string> strategy_id;
  std::optional<std::string> member_strategy_id;
  remote::OrgSettings org_settings;
  std::vector<models::tags::Tag> tags;  // in the server's order
};

inline constexpr std::uint32_t feed_limit = 41;
inline constexpr std::uint32_t past_limit = 10;

// The fetches together; the first to fail answers and the others are
// stopped. The knowledge is brought up to date once the member's settings
// are read, from them; a failure to bring it up to date is of the knowledge
// kind, every other one (the settings' read too) a message.
std::expected<LeadContext, WriteError> gather_lead_context(
    const cloud::OrgSession& session, const Activity& activity, plovern_core::proposals::Kind kind,
    const KnowledgeStore& knowledge, const SkillsStore& skills, std::stop_token stop = {});

}  // namespace plovern_lib::writer

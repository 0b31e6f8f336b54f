#pragma once

// The sections of the writer's two texts: the system prompt's standing
// instructions and the question about one lead and one activity. A titled
// section renders as "# {heading}\n\n{body}"; the role text has no heading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/agent/sections.h"
#include "desktop/models/activities.h"
#include "desktop/models/notes.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/models/past.h"
#include "media/media.h"

namespace plovern_lib::prompt {

using models::activities::Activity;

// The UTC day, "%Y-%m-%d", or "an unknown date".
std::string format_day(std::optional<std::int64_t> millis);

std::string describe_feed_activity(const Activity& activity);
std::string describe_media(const plovern_core::media::Media& media);

Section role_text();
Section your_answer_section();
Section language_section();
Section your_pick_section();
Section notes_rule_section();
Section truth_section();
Section strategy_intro_section();

Section recent_activity_section(const std::vector<Activity>& activities);
Section past_proposals_section(const std::vector<models::past::Past>& past);
Section lead_notes_section(const std::vector<models::notes::Note>& notes);
Section lead_section(std::string_view name, std::string_view profile,
                     std::optional<plovern_core::stages::stage::Stage> stage);
Section answer_post_section(const Activity& activity);
Section answer_repost_section(const Activity& activity);
Section answer_comment_section(const Activity& activity);

}  // namespace plovern_lib::prompt

#pragma once

// The JSON Schema the writer's structured answer must match, built with the
// answer's self checks and its importance and tags parts, and the record of
// one attempt kept in a proposal's transcript. Keys are written in the order
// the agent is to work through them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/models/notes.h"
#include "desktop/writer/ranking.h"
#include "json/json.h"
#include "strategy/brief.h"

namespace plovern_lib::writer {

using plovern_core::json::Json;
using ranking::SelfCheck;

// A ready-made top-level property of the answer schema.
using RankingPart = std::pair<std::string, Json>;

Json keys_to_json_array(const std::vector<std::string>& keys);

// One check: `evidence` first, then the verdict ("fits" or "applies").
Json build_check_part_schema(std::string description, std::string_view verdict_key);

Json build_answer_schema(const std::vector<SelfCheck>& checks, bool is_post,
                         std::vector<RankingPart> ranking_parts);

// outcome: "accepted", "refused" or "failed"; a missing reason is written as null.
Json build_stored_attempt(std::vector<Json> messages, std::string_view outcome,
                          std::optional<std::string> reason);

// The fixed checks, then the user's instructions, each note, each voice trait
// and what the style sets for comments.
std::vector<SelfCheck> build_self_checks(const plovern_core::strategy::brief::Brief& brief,
                                         const std::vector<models::notes::Note>& notes);

// `importance` when a level is described, `tags` when there are tags.
std::vector<RankingPart> build_ranking_parts(const ranking::Ranking& ranking);

}  // namespace plovern_lib::writer

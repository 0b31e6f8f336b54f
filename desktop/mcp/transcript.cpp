/*
 * Answers a proposal's transcript as a record, turning a read that found none into a sentence.
 */
#include "desktop/mcp/transcript.h"

#include <fmt/format.h>

#include "desktop/state/proposals.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::mcp::TranscriptResult);

namespace plovern_lib::mcp {

Result<TranscriptResult> get_proposal_transcript(AppState& state, std::string_view proposal_id,
                                                 std::stop_token stop) {
  auto read = state::read_proposal_transcript(state, proposal_id, stop);
  if (!read) return std::unexpected(std::move(read.error()));
  // The read worked but holds no transcript: the outer test covers a failed read, this inner one
  // an absent transcript.
  if (!*read)
    return std::unexpected(fmt::format(
        "proposal {} has no transcript: still being written, or written before transcripts were kept",
        proposal_id));
  return TranscriptResult{std::move(**read)};
}

}  // namespace plovern_lib::mcp

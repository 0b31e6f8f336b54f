#pragma once

// What `get_proposal_transcript` answers, and its handler: a proposal's
// transcript, or why there is none.

#include <stop_token>
#include <string_view>

#include "desktop/agent/transcript.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
namespace mcp {

struct TranscriptResult {
  transcript::Transcript transcript;
  bool operator==(const TranscriptResult&) const = default;
};

// The transcript; "proposal {} has no transcript: …" when the server keeps
// none, or the read's own sentence.
Result<TranscriptResult> get_proposal_transcript(AppState& state, std::string_view proposal_id,
                                                 std::stop_token stop = {});

}  // namespace mcp
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::TranscriptResult> = [] {
  using T = plovern_lib::mcp::TranscriptResult;
  return record<T>("plovern_lib::mcp::TranscriptResult", open, "",
                   field("transcript", &T::transcript, required,
                         "A proposal's transcript, read for people (src/transcript)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::TranscriptResult);
}  // namespace plovern_core::json

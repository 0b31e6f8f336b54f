/*
 * Compiles the codecs of a proposal and its choices, and reads one proposal from text through
 * them.
 */
#include "desktop/models/proposals/proposal.h"

#include "desktop/result.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::proposals::proposal::Choice);
PLOVERN_JSON_CODEC(plovern_lib::models::proposals::proposal::Proposal);

namespace plovern_lib::models::proposals::proposal {

// Failure comes back as the reader's text, e.g. `missing field `id``.
Result<Proposal> read_proposal(std::string_view bytes) {
  return plovern_core::json::from_text<Proposal>(bytes);
}

}  // namespace plovern_lib::models::proposals::proposal

#pragma once

// The argument records of the tools that name one proposal or one lead by
// its id (one activity's are in args.h). Each refuses other keys.

#include <string>

#include "desktop/mcp/args.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

struct ProposalArgs {
  std::string proposal_id;
  bool operator==(const ProposalArgs&) const = default;
};

struct LeadArgs {
  std::string lead_id;
  bool operator==(const LeadArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ProposalArgs> = [] {
  using T = plovern_lib::mcp::ProposalArgs;
  return record<T>("plovern_lib::mcp::ProposalArgs", closed, "",
                   field("proposalId", &T::proposal_id, required, "The proposal's id, from list_proposals."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ProposalArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::LeadArgs> = [] {
  using T = plovern_lib::mcp::LeadArgs;
  return record<T>("plovern_lib::mcp::LeadArgs", closed, "",
                   field("leadId", &T::lead_id, required, "The lead's id, from list_leads."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::LeadArgs);
}  // namespace plovern_core::json

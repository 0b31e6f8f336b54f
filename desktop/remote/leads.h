#pragma once

// Every lead of the working organisation, and what the server knows of each
// lead's recent activity (the run candidates).

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/leads.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "stages/stage.h"

namespace plovern_lib::remote::leads {

using models::leads::Lead;

struct Leads {
  std::vector<Lead> leads;
};

// One lead as a run sees it before checking it.
struct Candidate {
  std::string lead_id;
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  bool looked_up = false;
  std::uint32_t high = 0;         // posts of the last 60 days ranked high
  std::uint32_t medium = 0;       // and medium
  std::vector<std::string> tags;  // activity tag ids on its recent posts
  std::optional<plovern_core::stages::stage::Stage> stage;
  bool operator==(const Candidate&) const = default;
};

struct Candidates {
  std::vector<Candidate> leads;
};

// GET /leads/all: the leads in the server's order.
Result<std::vector<Lead>> fetch_all_leads(const cloud::OrgSession& session, std::stop_token stop = {});
// GET /runs/candidates: the candidates in the server's order.
Result<std::vector<Candidate>> fetch_run_candidates(const cloud::OrgSession& session,
                                                    std::stop_token stop = {});

}  // namespace plovern_lib::remote::leads

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::leads::Leads> = [] {
  using T = plovern_lib::remote::leads::Leads;
  return record<T>("plovern_lib::remote::leads::Leads", open, "", field("leads", &T::leads, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Leads);
template <>
inline constexpr auto description<plovern_lib::remote::leads::Candidate> = [] {
  using T = plovern_lib::remote::leads::Candidate;
  return record<T>("plovern_lib::remote::leads::Candidate", open, "", field("leadId", &T::lead_id, required),
                   field("checkedAt", &T::checked_at, optional), field("postedAt", &T::posted_at, optional),
                   field("lookedUp", &T::looked_up, required), field("high", &T::high, required),
                   field("medium", &T::medium, required), field("tags", &T::tags, required),
                   field("stage", &T::stage, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Candidate);
template <>
inline constexpr auto description<plovern_lib::remote::leads::Candidates> = [] {
  using T = plovern_lib::remote::leads::Candidates;
  return record<T>("plovern_lib::remote::leads::Candidates", open, "", field("leads", &T::leads, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Candidates);
}  // namespace plovern_core::json

#pragma once

// Every lead of the working organisation, and what the server knows of each
// lead's recent activity (the run candidates).

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <map>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/cloud/path.h"
#include "desktop/leads/profile.h"
#include "desktop/leads/search.h"
#include "desktop/models/blocklist.h"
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

// The server's answer to one chunk of pasted profiles.
struct LeadsAdded {
  std::vector<Lead> leads;
  std::vector<std::string> rejected;     // not LinkedIn profiles, as given
  std::vector<std::string> blacklisted;  // on the blocklist, as given
  bool operator==(const LeadsAdded&) const = default;
};

// How many of one chunk's leads changed hands.
struct Assigned {
  std::uint64_t assigned = 0;
  bool operator==(const Assigned&) const = default;
};

// A bulk action's answer: every value counts, whatever its key.
using CountObject = std::map<std::string, std::uint64_t>;

struct Blacklist {
  std::vector<models::blocklist::Blocked> blacklisted;
  bool operator==(const Blacklist&) const = default;
};

struct Blacklisted {
  std::vector<models::blocklist::Blocked> blacklisted;
  std::vector<std::string> rejected;
  std::uint64_t removed_leads = 0;
  bool operator==(const Blacklisted&) const = default;
};

// The lead at a profile, or none when the profile is not on the list.
struct Found {
  std::optional<Lead> lead;
  bool operator==(const Found&) const = default;
};

// A sum of counts that stops at the top instead of wrapping.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b);

// GET /leads/all: the leads in the server's order.
Result<std::vector<Lead>> fetch_all_leads(const cloud::OrgSession& session, std::stop_token stop = {});
// GET /runs/candidates: the candidates in the server's order.
Result<std::vector<Candidate>> fetch_run_candidates(const cloud::OrgSession& session,
                                                    std::stop_token stop = {});

// GET /leads?archived=true&search&from&limit (the limit clamped to 1..100).
Result<search::Page> fetch_archived_leads_page(const cloud::OrgSession& session,
                                               const std::optional<std::string>& search,
                                               const std::optional<std::string>& from, std::uint32_t limit,
                                               std::stop_token stop = {});
// /leads/{id}, /leads/{id}/activities, /leads/{id}/cost: none for an id that
// cannot be a path segment.
std::optional<cloud::PathBuilder> lead_path(std::string_view id, std::string_view below = {});
// GET /leads/{id}/cost; none for a 404 with the server's refusal.
Result<std::optional<profile::Cost>> fetch_lead_cost(const cloud::OrgSession& session,
                                                     const cloud::PathBuilder& path, std::stop_token stop = {});
// POST /leads with {"text", "details"}.
Result<LeadsAdded> send_new_leads(const cloud::OrgSession& session, std::string text,
                                  const std::vector<models::leads::Seen>& details, std::stop_token stop = {});
// PUT /leads/owner with {"leads", "owner"}.
Result<std::uint64_t> send_lead_owner(const cloud::OrgSession& session, const std::vector<std::string>& ids,
                                      std::string_view owner, std::stop_token stop = {});
// POST /leads/{action} with {"leads"}: the sum of the answer's counts.
Result<std::uint64_t> send_leads_action(const cloud::OrgSession& session, std::string_view action,
                                        const std::vector<std::string>& ids, std::stop_token stop = {});
// GET /blacklist, in the server's order.
Result<std::vector<models::blocklist::Blocked>> fetch_blocklist(const cloud::OrgSession& session,
                                                                std::stop_token stop = {});
// POST /blacklist with {"text"}.
Result<Blacklisted> send_block(const cloud::OrgSession& session, std::string text, std::stop_token stop = {});
// DELETE /blacklist?profile: false when the server had no such profile.
Result<bool> send_unblock(const cloud::OrgSession& session, std::string_view profile, std::stop_token stop = {});
// GET /leads/find?profile.
Result<Found> fetch_found_lead(const cloud::OrgSession& session, std::string_view profile,
                               std::stop_token stop = {});

}  // namespace plovern_lib::remote::leads

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::leads::LeadsAdded> = [] {
  using T = plovern_lib::remote::leads::LeadsAdded;
  return record<T>("plovern_lib::remote::leads::LeadsAdded", open, "", field("leads", &T::leads, required),
                   field("rejected", &T::rejected, required), field("blacklisted", &T::blacklisted, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::LeadsAdded);
template <>
inline constexpr auto description<plovern_lib::remote::leads::Assigned> = [] {
  using T = plovern_lib::remote::leads::Assigned;
  return record<T>("plovern_lib::remote::leads::Assigned", open, "", field("assigned", &T::assigned, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Assigned);
template <>
inline constexpr auto description<plovern_lib::remote::leads::Blacklist> = [] {
  using T = plovern_lib::remote::leads::Blacklist;
  return record<T>("plovern_lib::remote::leads::Blacklist", open, "",
                   field("blacklisted", &T::blacklisted, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Blacklist);
template <>
inline constexpr auto description<plovern_lib::remote::leads::Blacklisted> = [] {
  using T = plovern_lib::remote::leads::Blacklisted;
  return record<T>("plovern_lib::remote::leads::Blacklisted", open, "",
                   field("blacklisted", &T::blacklisted, required), field("rejected", &T::rejected, required),
                   field("removedLeads", &T::removed_leads, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Blacklisted);
template <>
inline constexpr auto description<plovern_lib::remote::leads::Found> = [] {
  using T = plovern_lib::remote::leads::Found;
  return record<T>("plovern_lib::remote::leads::Found", open, "",
                   field("lead", &T::lead, optional, "Null when the profile is not on the list."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::leads::Found);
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

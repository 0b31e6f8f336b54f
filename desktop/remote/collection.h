#pragma once

// The cloud calls of the monitor's collection: the runs and their scrapes as
// the server keeps them, the run's own start, hold and finish, and the four
// calls of a scrape's life. Each builds its path from segments, sends one
// request with the cloud client's 20-second time-out and reads the answer as
// a run or scrape record; none keeps state, retries or waits.

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/cloud/requests.h"
#include "desktop/models/runs.h"
#include "desktop/models/scrapes.h"
#include "desktop/priority/tiers.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::remote::collection {

using cloud::Conflict;
using cloud::OrgSession;
using models::runs::Run;
using models::runs::RunPage;
using models::scrapes::Scrape;
using models::scrapes::ScrapePage;
using plovern_core::json::Json;

// "/runs?from=&limit=" with the limit clamped to 1..100.
std::string runs_page_path(const std::optional<std::string>& from, std::uint32_t limit);
// "/runs/{id}/scrapes?from=&limit="; none for an unusable run id.
std::optional<std::string> scrapes_page_path(std::string_view run_id, const std::optional<std::string>& from,
                                             std::uint32_t limit);

// GET /runs: one page of runs, the latest first.
Result<RunPage> fetch_runs_page(const OrgSession& session, const std::optional<std::string>& from,
                                std::uint32_t limit, std::stop_token stop = {});
// GET /runs/{id}: the run, or none when the server has no such run.
Result<std::optional<Run>> fetch_run(const OrgSession& session, std::string_view run_id,
                                     std::stop_token stop = {});
// GET /runs/{id}/scrapes: one page of the run's scrapes in the order they started.
Result<ScrapePage> fetch_scrapes_page(const OrgSession& session, std::string_view run_id,
                                      const std::optional<std::string>& from, std::uint32_t limit,
                                      std::stop_token stop = {});

// The body that records a run: {slot, planned, plannedTiers}, in this order.
Json run_start_body(const std::optional<std::string>& slot, std::uint64_t planned,
                    const priority::Tiers& planned_tiers);
// POST /runs: the new run, or the server's text of a 409.
Result<std::variant<Run, Conflict>> start_run(const OrgSession& session,
                                                                  const std::optional<std::string>& slot,
                                                                  const priority::Tiers& planned_tiers,
                                                                  std::stop_token stop = {});
// POST /runs/{id}/lease {}: the run's hold, or the server's text of a 409.
Result<std::variant<Run, Conflict>> lease_run(const OrgSession& session,
                                                                  std::string_view run_id,
                                                                  std::stop_token stop = {});
// POST /runs/{id}/finish {}: the run as it ended, or the server's text of a 409.
Result<std::variant<Run, Conflict>> finish_run(const OrgSession& session,
                                                                   std::string_view run_id,
                                                                   std::stop_token stop = {});

// POST /runs/{id}/scrapes {leadId, source, tier}: the new scrape, or the
// server's refusal of a scrape for this run (409), which the caller handles.
Result<std::variant<Scrape, Conflict>> start_scrape(
    const OrgSession& session, std::string_view run_id, std::string_view lead_id,
    models::scrapes::Source source, models::scrapes::Tier tier, std::stop_token stop = {});
// POST /scrapes/{id}/apify {apifyRunId}; the answer's body is not read and
// the outcome only reaches the request log.
void report_apify_run(const OrgSession& session, std::string_view scrape_id, std::string_view apify_run_id,
                      std::stop_token stop = {});
// POST /scrapes/{id}/fail {error}.
Result<Scrape> fail_scrape(const OrgSession& session, std::string_view scrape_id, std::string_view error,
                           std::stop_token stop = {});
// POST /scrapes/{id}/results with the body the lead check built
// ({costUsd, lead, lookedUp, activities}).
Result<Scrape> report_scrape_results(const OrgSession& session, std::string_view scrape_id, Json results,
                                     std::stop_token stop = {});

}  // namespace plovern_lib::remote::collection

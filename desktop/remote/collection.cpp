/*
 * Turns each call about a run or a scrape into a path, a JSON body where one is needed, and a call
 * of the cloud client, which sends it and reads the answer. Ids pass through PathBuilder, which
 * yields no path for an id it cannot use; the call then ends without a request, with a fixed error
 * text, with none from fetch_run or silently from report_apify_run. Starting, leasing or finishing
 * a run and starting a scrape return a 409 as a Conflict value inside a successful Result, so
 * callers must check both levels.
 */
#include "desktop/remote/collection.h"

#include "desktop/cloud/paging.h"
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_lib::remote::collection {

namespace json = plovern_core::json;
using cloud::PathBuilder;

namespace {

// Returned when a run id yields no path. finish_run does not use this constant, yet its test
// expects the same words, so a change here has to be matched there.
constexpr std::string_view no_run = "there is no such run";
constexpr std::string_view no_scrape = "there is no such scrape";

// The id is percent-encoded as one segment: "s/1" with the step "apify" gives
// "/scrapes/s%2F1/apify". An id such as ".." gives none.
std::optional<std::string> scrape_path(std::string_view scrape_id, std::string_view step) {
  return PathBuilder().word("scrapes").id(scrape_id).word(step).build();
}

Result<std::variant<Run, Conflict>> post_for_run(const OrgSession& session,
                                                                     std::string_view run_id,
                                                                     std::string_view step,
                                                                     std::stop_token stop) {
  auto path = PathBuilder().word("runs").id(run_id).word(step).build();
  if (!path) return std::unexpected(std::string(no_run));
  // The body is an empty object, so the request carries "{}" and not an empty body.
  return cloud::post_org_json_or_conflict<Run>(session, *path, Json::object(), stop);
}

// Takes the path still optional, so that callers can pass the result of scrape_path straight in
// and the check for an unusable id stays in one place.
Result<Scrape> post_for_scrape(const OrgSession& session, std::optional<std::string> path, Json body,
                               std::stop_token stop) {
  if (!path) return std::unexpected(std::string(no_scrape));
  return cloud::post_org_json<Scrape>(session, *path, std::move(body), stop);
}

}  // namespace

std::string runs_page_path(const std::optional<std::string>& from, std::uint32_t limit) {
  // The result is dereferenced unchecked because this path holds only a fixed word and query
  // values. Adding an id segment would make none possible and require a check.
  return *PathBuilder()
              .word("runs")
              .query("from", from)
              .query("limit", std::to_string(cloud::clamp_page_limit(limit)))
              .build();
}

// Without "from" the key is left out: run "a/b c" with limit 500 gives
// "/runs/a%2Fb%20c/scrapes?limit=100".
std::optional<std::string> scrapes_page_path(std::string_view run_id, const std::optional<std::string>& from,
                                             std::uint32_t limit) {
  return PathBuilder()
      .word("runs")
      .id(run_id)
      .word("scrapes")
      .query("from", from)
      .query("limit", std::to_string(cloud::clamp_page_limit(limit)))
      .build();
}

Result<RunPage> fetch_runs_page(const OrgSession& session, const std::optional<std::string>& from,
                                std::uint32_t limit, std::stop_token stop) {
  return cloud::get_org_json<RunPage>(session, runs_page_path(from, limit), stop);
}

Result<std::optional<Run>> fetch_run(const OrgSession& session, std::string_view run_id,
                                     std::stop_token stop) {
  auto path = PathBuilder().word("runs").id(run_id).build();
  // An unusable id gets the same answer as a run the server does not have: a successful Result
  // holding none. fetch_scrapes_page has no such value to return and gives an error instead.
  if (!path) return std::optional<Run>{};
  return cloud::get_org_json_or_none<Run>(session, *path, stop);
}

Result<ScrapePage> fetch_scrapes_page(const OrgSession& session, std::string_view run_id,
                                      const std::optional<std::string>& from, std::uint32_t limit,
                                      std::stop_token stop) {
  auto path = scrapes_page_path(run_id, from, limit);
  if (!path) return std::unexpected(std::string(no_run));
  return cloud::get_org_json<ScrapePage>(session, *path, stop);
}

Json run_start_body(const std::optional<std::string>& slot, std::uint64_t planned,
                    const priority::Tiers& planned_tiers) {
  Json body = Json::object();
  // A run without a slot sends "slot":null; the key is in the body either way.
  body["slot"] = slot ? Json(*slot) : Json();
  body["planned"] = planned;
  body["plannedTiers"] = priority::write_tiers(planned_tiers);
  return body;
}

Result<std::variant<Run, Conflict>> start_run(const OrgSession& session,
                                                                  const std::optional<std::string>& slot,
                                                                  const priority::Tiers& planned_tiers,
                                                                  std::stop_token stop) {
  // The first count is widened before the additions, so the whole sum is made in 64 bits and
  // cannot wrap in a narrower type. Tiers of 1, 2, 3 and 4 give 10.
  const std::uint64_t planned =
      std::uint64_t(planned_tiers.fresh) + planned_tiers.active + planned_tiers.quiet + planned_tiers.dormant;
  return cloud::post_org_json_or_conflict<Run>(session, "/runs", run_start_body(slot, planned, planned_tiers),
                                               stop);
}

Result<std::variant<Run, Conflict>> lease_run(const OrgSession& session,
                                                                  std::string_view run_id,
                                                                  std::stop_token stop) {
  return post_for_run(session, run_id, "lease", stop);
}

Result<std::variant<Run, Conflict>> finish_run(const OrgSession& session,
                                                                   std::string_view run_id,
                                                                   std::stop_token stop) {
  // The cloud client's own finish_run builds this path and handles an unusable id, so post_for_run
  // is not involved.
  return cloud::finish_run<Run>(session, run_id, stop);
}

Result<std::variant<Scrape, Conflict>> start_scrape(
    const OrgSession& session, std::string_view run_id, std::string_view lead_id,
    models::scrapes::Source source, models::scrapes::Tier tier, std::stop_token stop) {
  auto path = PathBuilder().word("runs").id(run_id).word("scrapes").build();
  if (!path) return std::unexpected(std::string(no_run));
  Json body = Json::object();
  body["leadId"] = std::string(lead_id);
  // The enums are sent as their names, for example "comments" and "quiet".
  body["source"] = json::to_json(source);
  body["tier"] = json::to_json(tier);
  return cloud::post_org_json_or_conflict<Scrape>(session, *path, std::move(body), stop);
}

void report_apify_run(const OrgSession& session, std::string_view scrape_id, std::string_view apify_run_id,
                      std::stop_token stop) {
  auto path = scrape_path(scrape_id, "apify");
  // An unusable id ends the call here with no request, and the caller is not told, unlike in
  // fail_scrape.
  if (!path) return;
  Json body = Json::object();
  body["apifyRunId"] = std::string(apify_run_id);
  (void)cloud::send_org_request(session, cloud::Method::post, *path, std::move(body), stop);
}

Result<Scrape> fail_scrape(const OrgSession& session, std::string_view scrape_id, std::string_view error,
                           std::stop_token stop) {
  Json body = Json::object();
  body["error"] = std::string(error);
  return post_for_scrape(session, scrape_path(scrape_id, "fail"), std::move(body), stop);
}

Result<Scrape> report_scrape_results(const OrgSession& session, std::string_view scrape_id, Json results,
                                     std::stop_token stop) {
  // The results become the request body just as the caller built them; nothing here checks or adds
  // members.
  return post_for_scrape(session, scrape_path(scrape_id, "results"), std::move(results), stop);
}

}  // namespace plovern_lib::remote::collection

/*
 * Turns what is known of a lead into priced scrape plans, then carries each plan out: register the
 * scrape with the server, start the actor, wait for it, read its items, and send the results or
 * the failure. The planning and formatting functions depend on their arguments alone, `now`
 * included, so a plan and its later use agree on the window. check_lead_activity runs the plans
 * one after another and adds up what check_one returns for each. The scrape must be registered
 * first, because its id is what the later reports and failures refer to.
 */
#include "desktop/monitor/check.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "desktop/remote/collection.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"
#include "linkedin/address.h"

namespace plovern_lib::monitor {

namespace json = plovern_core::json;
namespace collection = remote::collection;
using apify::ScrapedActivity;

namespace {

// Applies to a lead that was looked up but has neither a check nor a post on record. Being over a
// day, it counts as a long window.
constexpr std::int64_t default_window_ms = 72 * hour_ms;
constexpr std::int64_t look_up_window_ms = 60 * day_ms;
constexpr std::int64_t week_ms = 7 * day_ms;

// Absent text becomes null, which keeps the key in the object.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json();
}

}  // namespace

std::string rfc3339_utc(std::int64_t ms) {
  using namespace std::chrono;
  // Holding the time in milliseconds is what makes %T print three decimals: 1791200000000 gives
  // "2026-10-05T11:33:20.000Z".
  return date::format("%FT%TZ", date::sys_time<milliseconds>(milliseconds(ms)));
}

// Posts carry a start fee and a floor: no items cost 0.00005 + 0.001 = 0.00105, and one costs
// 0.00005 + 0.002 = 0.00205. Other sources pay per item, so none cost nothing and 10 cost 0.02.
double charge_for(Source source, std::uint64_t items) {
  const double per_items = double(items) * item_usd;
  if (source == Source::posts) return actor_start_usd + std::max(least_posts_usd, per_items);
  return per_items;
}

std::vector<SourcePlan> make_source_plans(const PlanFacts& facts, const std::vector<Source>& sources,
                                          std::uint32_t posts_per_lead, std::int64_t now) {
  std::vector<SourcePlan> plans;
  // The look-up replaces the requested sources altogether. Its `since` stays 0 because plan_cutoff
  // works out the start from `now` for this kind.
  if (!facts.posted_at && !facts.looked_up) {
    const std::uint32_t items = posts_per_lead == 0 ? 0 : 1;
    plans.push_back({charge_for(Source::posts, items), 0, WindowKind::look_up, items, Source::posts});
    return plans;
  }
  // The last check takes precedence over the last known post, and both over the 72 hours. Going
  // back one more hour makes a window overlap the check before it.
  std::int64_t since = now - default_window_ms;
  if (facts.checked_at)
    since = *facts.checked_at - hour_ms;
  else if (facts.posted_at)
    since = *facts.posted_at;
  // Strictly more than 24 hours: a check 23 hours ago starts exactly 24 hours back and stays
  // short, while one 24 hours ago starts 25 hours back and is long.
  const bool long_window = since < now - day_ms;
  const WindowKind window = long_window ? WindowKind::long_since : WindowKind::since;
  for (Source source : sources) {
    std::uint32_t items = 0;
    // posts_per_lead lowers the number of posts but can't raise it past the window's cap: 50 gives
    // 15 or 30, and 5 gives 5. Comments and reactions ignore the setting.
    if (source == Source::posts)
      items = std::min<std::uint32_t>(posts_per_lead, long_window ? 30 : 15);
    else
      items = long_window ? 25 : 10;
    plans.push_back({charge_for(source, items), since, window, items, source});
  }
  return plans;
}

std::string_view actor_of(Source source) {
  switch (source) {
    case Source::posts:
      return "harvestapi/linkedin-profile-posts";
    case Source::comments:
      return "harvestapi/linkedin-profile-comments";
    case Source::reactions:
      return "harvestapi/linkedin-profile-reactions";
  }
  // Reached just by a value outside the enumerators; the switch has no default, so compilers that
  // warn about unhandled enumerators can point out a new source.
  return "";
}

std::int64_t plan_cutoff(const SourcePlan& plan, std::int64_t now) {
  return plan.window == WindowKind::look_up ? now - look_up_window_ms : plan.since;
}

// Picks the narrowest word that covers the window, so the actor may return items older than
// `since`; the exact cutoff is applied when the items are read. A `since` later than `now` gives a
// negative age and "24h".
std::string_view posted_limit(const SourcePlan& plan, std::int64_t now) {
  if (plan.window == WindowKind::look_up) return "month";
  const std::int64_t age = now - plan.since;
  if (age <= day_ms) return "24h";
  if (age <= week_ms) return "week";
  return "month";
}

Json actor_input(const SourcePlan& plan, std::string_view lead_url, std::int64_t now) {
  Json input = Json::object();
  const Json profiles = Json::array({std::string(lead_url)});
  // The posts actor takes an exact start time, the other two a coarse word, and the names of the
  // profile and count members differ as well.
  if (plan.source == Source::posts) {
    input["targetUrls"] = profiles;
    input["maxPosts"] = plan.items;
    input["postedLimitDate"] = rfc3339_utc(plan_cutoff(plan, now));
  } else {
    input["profiles"] = profiles;
    input["maxItems"] = plan.items;
    input["postedLimit"] = std::string(posted_limit(plan, now));
  }
  return input;
}

// The formula acts as a floor: 3 reactions with a reported 0.001 book 0.006, while 10 comments
// with a reported 0.5 book 0.5.
double booked_cost(Source source, std::uint64_t items, std::optional<double> usage_total_usd) {
  const double formula = charge_for(source, items);
  return usage_total_usd ? std::max(*usage_total_usd, formula) : formula;
}

// An item is dropped just when its query names a readable profile that differs; a missing,
// malformed or unrecognised one keeps it.
bool item_for_lead(Source source, const Json& item, std::string_view lead_url) {
  if (!item.is_object()) return true;
  auto query = item.find("query");
  if (query == item.end() || !query->is_object()) return true;
  auto named = query->find(source == Source::posts ? "targetUrl" : "profile");
  if (named == query->end() || !named->is_string()) return true;
  // Only the item's address is normalised, so lead_url must already be in canonical form to match.
  auto canonical = plovern_core::linkedin::canonical_profile_url(named->get_ref<const std::string&>());
  return !canonical || *canonical == lead_url;
}

LeadSeen lead_seen(const std::vector<ScrapedActivity>& activities) {
  LeadSeen seen;
  // Points into `activities`, which stays unchanged for the whole loop.
  const ScrapedActivity* latest_headline = nullptr;
  for (const auto& a : activities) {
    // Name and picture come from the first activity that has one, unlike the headline, which goes
    // by time.
    if (!seen.name && a.lead_name) seen.name = a.lead_name;
    if (!seen.picture_url && a.lead_picture_url) seen.picture_url = a.lead_picture_url;
    // No time counts as the earliest; a tie goes to the later activity.
    if (a.lead_headline && (!latest_headline || a.occurred_at >= latest_headline->occurred_at))
      latest_headline = &a;
  }
  if (latest_headline) seen.headline = latest_headline->lead_headline;
  return seen;
}

Json write_target(const std::optional<models::activities::Target>& target) {
  if (!target) return Json();
  Json out = Json::object();
  out["url"] = target->url;
  out["text"] = optional_text(target->text);
  out["author"] = optional_text(target->author);
  out["authorPicture"] = optional_text(target->author_picture);
  out["authorUrl"] = optional_text(target->author_url);
  return out;
}

Json write_engagement(const std::optional<apify::ScrapedEngagement>& engagement) {
  if (!engagement) return Json();
  Json out = Json::object();
  out["reactions"] = engagement->reactions;
  out["comments"] = engagement->comments;
  out["shares"] = engagement->shares;
  Json kinds = Json::array();
  for (const auto& k : engagement->kinds) {
    Json one = Json::object();
    one["reaction"] = json::to_json(k.reaction);
    one["count"] = k.count;
    kinds.push_back(std::move(one));
  }
  out["kinds"] = std::move(kinds);
  return out;
}

Json results_body(double cost_usd, const LeadSeen& lead, bool looked_up,
                  const std::vector<ScrapedActivity>& activities) {
  Json body = Json::object();
  body["costUsd"] = cost_usd;
  Json seen = Json::object();
  seen["name"] = optional_text(lead.name);
  seen["pictureUrl"] = optional_text(lead.picture_url);
  seen["headline"] = optional_text(lead.headline);
  body["lead"] = std::move(seen);
  body["lookedUp"] = looked_up;
  Json list = Json::array();
  // Keeps the first report_cap activities in the order given: of 150, those at indexes 0 to 99.
  const std::size_t n = std::min(activities.size(), report_cap);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = activities[i];
    Json one = Json::object();
    one["kind"] = json::to_json(a.kind);
    one["externalId"] = a.external_id;
    one["url"] = a.url;
    one["text"] = optional_text(a.text);
    one["occurredAt"] = a.occurred_at ? Json(*a.occurred_at) : Json();
    one["target"] = write_target(a.target);
    one["engagement"] = write_engagement(a.engagement);
    // With exceptions off, bad text yields a discarded value instead of a throw, and is then sent
    // as a plain string.
    Json raw = Json::parse(a.raw, nullptr, false);
    one["raw"] = raw.is_discarded() ? Json(a.raw) : std::move(raw);
    list.push_back(std::move(one));
  }
  body["activities"] = std::move(list);
  return body;
}

namespace {

// One plan: what it booked.
double check_one(const CheckInputs& in, const SourcePlan& plan, std::stop_token stop) {
  // The return value follows the money: 0 until an actor start is attempted, the plan's estimate
  // from then on, and the computed cost once items are in.
  auto started = collection::start_scrape(in.session, in.run_id, in.lead.id, plan.source, in.tier, stop);
  if (!started) return 0;
  // A conflict books nothing and signals the run through stop_run, which may be unset. It does not
  // end the current check, whose next plan is still tried.
  if (std::holds_alternative<cloud::Conflict>(*started)) {
    if (in.stop_run) in.stop_run();
    return 0;
  }
  const std::string scrape_id = std::get<models::scrapes::Scrape>(*started).id;
  if (stop.stop_requested()) return 0;

  // Captures by reference, so it must not outlive this call. Whether the failure report itself got
  // through is ignored.
  auto fail = [&](std::string_view sentence) {
    (void)collection::fail_scrape(in.session, scrape_id, sentence, stop);
  };
  const Json input = actor_input(plan, in.lead.linkedin_url, in.now);
  auto run = apify::start_actor_run(*in.apify, actor_of(plan.source), input, plan.items, plan.estimate, stop);
  if (!run) {
    if (!stop.stop_requested()) fail(apify::describe_apify_error(run.error()));
    // The estimate is booked even though the start failed.
    return plan.estimate;
  }
  // Holds copies of the session and both ids, because it may run after this function has returned.
  // It must be built before the run is moved into the wait below.
  auto report = [session = in.session, scrape_id, apify_run_id = run->id] {
    collection::report_apify_run(session, scrape_id, apify_run_id);
  };
  if (in.detach)
    in.detach(std::move(report));
  else
    tasks::submit([report = std::move(report)](std::stop_token) { report(); });

  auto finished = apify::wait_for_actor_run(*in.apify, std::move(*run), stop);
  // The empty error is a placeholder that each of the three branches below replaces.
  std::expected<std::vector<Json>, apify::ApifyError> items = std::unexpected(apify::ApifyError{});
  if (!finished)
    items = std::unexpected(finished.error());
  else if (finished->status != "SUCCEEDED")
    items = std::unexpected(apify::ApifyError{apify::ApifyError::Ended{finished->status}});
  else
    items = apify::fetch_dataset_items(*in.apify, finished->default_dataset_id, stop);
  // Checked before the error, so a wait cut short by a stop is not reported as a failed scrape.
  if (stop.stop_requested()) return plan.estimate;
  if (!items) {
    fail(apify::describe_apify_error(items.error()));
    return plan.estimate;
  }

  // Counts items as returned, before those of other profiles are dropped, since the charge goes by
  // what Apify returned.
  const std::uint64_t n = std::min<std::uint64_t>(items->size(), std::numeric_limits<std::uint32_t>::max());
  // `finished` holds a value here: a failed wait became an error in `items` and returned above.
  const double cost = booked_cost(plan.source, n, finished->usage_total_usd);
  const std::int64_t cutoff = plan_cutoff(plan, in.now);
  std::vector<ScrapedActivity> activities;
  for (const auto& item : *items) {
    if (!item_for_lead(plan.source, item, in.lead.linkedin_url)) continue;
    auto read = apify::read_dataset_item(plan.source, item, in.lead.linkedin_url, cutoff);
    // A reading that is not an activity is left out without failing the scrape.
    if (auto* a = std::get_if<ScrapedActivity>(&read)) activities.push_back(std::move(*a));
  }
  Json body;
  try {
    body = results_body(cost, lead_seen(activities), plan.window == WindowKind::look_up, activities);
  } catch (const std::exception& e) {
    // An exception here would leave the scrape unsettled, so it is turned into a failure; the
    // actor has run, so its cost is still booked.
    fail(fmt::format("the results can't be sent ({})", e.what()));
    return cost;
  }
  auto reported = collection::report_scrape_results(in.session, scrape_id, std::move(body), stop);
  // Refused results fail the scrape with the server's own sentence.
  if (!reported && !stop.stop_requested()) fail(reported.error());
  return cost;
}

}  // namespace

CheckCost check_lead_activity(const CheckInputs& in, std::stop_token stop) {
  CheckCost cost;
  // Summed before anything runs, so after a stop `planned` still covers the whole list while
  // `booked` covers the plans that were reached.
  for (const auto& plan : in.plans) cost.planned += plan.estimate;
  for (const auto& plan : in.plans) {
    if (stop.stop_requested()) break;
    cost.booked += check_one(in, plan, stop);
  }
  return cost;
}

}  // namespace plovern_lib::monitor

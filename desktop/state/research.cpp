/*
 * Turns one request into up to three actor runs and folds their outcomes into a single answer.
 * research_profile first settles everything that can refuse the request without a run: the
 * session, the token, the profile address and the numbers asked. Each part then goes through
 * run_part on its own, and its outcome stays apart from the others until all have finished. Only
 * then are the raw items reduced, the details by trim_details and the posts and comments by
 * written_of, while counts and costs are added up from the raw runs. The record goes to the cloud
 * last, because it needs those sums.
 */
#include "desktop/state/research.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "desktop/apify/apify.h"
#include "desktop/apify/items.h"
#include "desktop/monitor/check.h"
#include "desktop/monitor/handle.h"
#include "desktop/remote/research.h"
#include "desktop/remote/settings.h"
#include "desktop/state/app_state.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"
#include "linkedin/address.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::research::Within);
PLOVERN_JSON_CODEC(plovern_lib::research::OnPost);
PLOVERN_JSON_CODEC(plovern_lib::research::Written);
PLOVERN_JSON_CODEC(plovern_lib::research::Researched);

namespace plovern_lib::research {

namespace {

using plovern_core::scrapes::Source;

// Only the details actor is named here; the other two come from monitor::actor_of.
constexpr std::string_view details_actor = "harvestapi/linkedin-profile-scraper";
constexpr std::chrono::seconds research_run_timeout{180};

// What one finished actor run gave.
struct PartRun {
  std::vector<Json> items;
  // None when the run reported no usage, which the details part prices as zero before comparing it
  // with its own formula.
  std::optional<double> usage_usd;
};
// None for a part not asked; else the run or its failure's sentence.
using PartOutcome = std::optional<std::expected<PartRun, std::string>>;

// Matches in lower case, in three ways: whole names, the ending "id", and words anywhere in the
// key. So "companyId" goes by its ending and "profilePictureUrl" by the word inside it, while
// "headline" stays.
bool dropped_detail_key(std::string_view key) {
  std::string lower(key);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "query" || lower == "status" || lower == "moreprofiles" || lower.ends_with("id")) return true;
  for (std::string_view word : {"picture", "photo", "logo", "image", "urn"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Caps instead of wrapping: a count of 4294967296 becomes 4294967295, not 0.
std::uint32_t research_count(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// The word the comments actor takes for a window. Within::any would fall to "month" here, so call
// this only when window_ms gave a window.
std::string_view comments_limit(Within within) {
  switch (within) {
    case Within::day:
      return "24h";
    case Within::week:
      return "week";
    default:
      return "month";
  }
}

// Starts the run, waits for its end, then reads its dataset, and leaves at the first step that
// fails with that step's error as a sentence. It never gives the outer none: that is for the
// caller, when a part was not asked.
PartOutcome run_part(const apify::ApifyClient& client, std::string_view actor, const Json& input,
                     std::uint32_t limit, std::stop_token stop) {
  auto started = apify::start_actor_run(client, actor, input, limit, std::nullopt, stop);
  if (!started) return std::unexpected(apify::describe_apify_error(started.error()));
  auto run = apify::wait_for_actor_run(client, std::move(*started), stop);
  if (!run) return std::unexpected(apify::describe_apify_error(run.error()));
  // Waiting can succeed for a run that ended badly, so the status is checked before the dataset is
  // read. Any other status becomes an Ended error, worded like the rest.
  if (run->status != "SUCCEEDED")
    return std::unexpected(apify::describe_apify_error({apify::ApifyError::Ended{run->status}}));
  auto items = apify::fetch_dataset_items(client, run->default_dataset_id, stop);
  if (!items) return std::unexpected(apify::describe_apify_error(items.error()));
  return PartRun{std::move(*items), run->usage_total_usd};
}

std::optional<std::string> cut_optional(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return cut_text(*text);
}

models::activities::Engagement counted_engagement(const apify::ScrapedEngagement& counted) {
  return {counted.reactions, counted.comments, counted.shares, counted.kinds};
}

// Keeps only the items that read as an activity, in the order the run gave them. Of 20 items with
// 3 unreadable, 17 are listed, but the caller still counts and prices all 20.
std::vector<Written> written_of(Source source, const PartRun& run, std::string_view profile_url,
                                std::int64_t cut_off) {
  std::vector<Written> out;
  for (const Json& item : run.items) {
    auto read = apify::read_dataset_item(source, item, profile_url, cut_off);
    auto* activity = std::get_if<apify::ScrapedActivity>(&read);
    if (!activity) continue;
    Written w{activity->url, cut_optional(activity->text), activity->occurred_at, std::nullopt, std::nullopt};
    // Present when the activity is about another post; that post's text is cut by the same rule as
    // the activity's own.
    if (activity->target)
      w.on = OnPost{activity->target->url, activity->target->author, activity->target->author_url,
                    cut_optional(activity->target->text)};
    if (activity->engagement) w.engagement = counted_engagement(*activity->engagement);
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace

std::string cut_text(std::string text) {
  // The limit counts characters, not bytes, and the ellipsis comes on top: 3,000 characters pass
  // unchanged, 3,001 become 3,000 and the ellipsis.
  if (plovern_core::unicode::count_chars(text) <= text_cut) return text;
  std::string out(plovern_core::unicode::first_chars(text, text_cut));
  out += "\u2026";
  return out;
}

// Works from the inside out, so emptiness climbs. In {"about":" ","jobs":[{"logoUrl":"x"}]} the
// blank text goes, the job loses its only key and goes, the list is then empty and goes, and the
// whole item gives none.
std::optional<Json> trim_details(const Json& item) {
  if (item.is_null()) return std::nullopt;
  if (item.is_string()) {
    auto trimmed = plovern_core::unicode::trim(item.get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return Json(cut_text(std::string(trimmed)));
  }
  if (item.is_array()) {
    Json kept = Json::array();
    for (const Json& element : item)
      if (auto t = trim_details(element)) kept.push_back(std::move(*t));
    if (kept.empty()) return std::nullopt;
    return kept;
  }
  if (item.is_object()) {
    Json kept = Json::object();
    for (const auto& [key, value] : item.items()) {
      // Tested before the value is looked at, so a dropped key takes everything nested under it
      // along.
      if (dropped_detail_key(key)) continue;
      if (auto t = trim_details(value)) kept[key] = std::move(*t);
    }
    if (kept.empty()) return std::nullopt;
    return kept;
  }
  // Numbers and booleans pass as they are; 0 and false are values, not gaps.
  return item;
}

std::optional<std::int64_t> window_ms(Within within) {
  switch (within) {
    case Within::day:
      return monitor::day_ms;
    case Within::week:
      return 7 * monitor::day_ms;
    case Within::month:
      // A month is a fixed 30 days, whatever the calendar says.
      return 30 * monitor::day_ms;
    case Within::any:
      break;
  }
  return std::nullopt;
}

}  // namespace plovern_lib::research

namespace plovern_lib::state {

using namespace research;

Result<Researched> research_profile(AppState& state, const Request& request, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto token = remote::fetch_apify_token(*session, stop);
  if (!token) return std::unexpected(std::move(token.error()));
  // Two layers: the fetch itself may fail, handled above, or succeed and find no token set,
  // handled here.
  if (!*token) return std::unexpected(std::string("add your Apify API token in Settings first"));
  auto profile_url = plovern_core::linkedin::canonical_profile_url(request.profile);
  if (!profile_url) return std::unexpected("not a LinkedIn profile: " + request.profile);

  // A request with only a profile therefore asks for the details and nothing else.
  const bool details = request.details.value_or(true);
  // Larger numbers are lowered without an error: 200 asks for 50. The record sent at the end
  // carries the lowered number.
  const std::uint32_t posts = std::min(request.posts.value_or(0), most_items);
  const std::uint32_t comments = std::min(request.comments.value_or(0), most_items);
  const Within within = request.within.value_or(Within::month);
  if (!details && posts == 0 && comments == 0)
    return std::unexpected(std::string("ask for the profile's details, its posts or its comments"));

  // Read once, so that the cut-off for reading items and the date sent to the posts actor mark the
  // same moment.
  const std::int64_t now = state.clocks.system();
  const auto window = window_ms(within);
  const std::int64_t cut_off = window ? now - *window : 0;
  std::string base = state.monitor ? state.monitor->timing.apify_base : std::string();
  // The token is moved into the client here and must not be used afterwards. An empty base falls
  // back to the default address.
  const apify::ApifyClient client(base.empty() ? apify::apify_base_url() : std::move(base), std::move(**token),
                                  research_run_timeout);
  const Json target = Json::array({*profile_url});

  // The three parts capture locals by reference and share one client, so they must all end before
  // this function returns; wait_all sees to that.
  auto details_part = [&]() -> PartOutcome {
    if (!details) return std::nullopt;
    Json input = Json::object();
    input["profileScraperMode"] = "Profile details no email ($4 per 1k)";
    input["queries"] = target;
    return run_part(client, details_actor, input, 1, stop);
  };
  auto posts_part = [&]() -> PartOutcome {
    if (posts == 0) return std::nullopt;
    Json input = Json::object();
    input["targetUrls"] = target;
    input["maxPosts"] = posts;
    // The posts actor takes an exact time, the comments actor only a word for the window. With
    // Within::any neither key is sent.
    if (window) input["postedLimitDate"] = monitor::rfc3339_utc(now - *window);
    return run_part(client, monitor::actor_of(Source::posts), input, posts, stop);
  };
  auto comments_part = [&]() -> PartOutcome {
    if (comments == 0) return std::nullopt;
    Json input = Json::object();
    input["profiles"] = target;
    input["maxItems"] = comments;
    if (window) input["postedLimit"] = std::string(comments_limit(within));
    return run_part(client, monitor::actor_of(Source::comments), input, comments, stop);
  };
  // The names follow the order of the arguments; change both together.
  auto [got_details, got_posts, got_comments] = tasks::wait_all(details_part, posts_part, comments_part);

  Researched found;
  found.profile_url = *profile_url;
  std::uint64_t returned = 0;
  std::optional<double> cost;
  // A part not asked leaves no trace, a failed one leaves a sentence such as "posts: …", and a
  // finished one adds to the count and the cost. The cost stays none until a part finishes, so
  // none and 0 differ.
  auto settle = [&](std::string_view name, const PartOutcome& part, double charged) {
    if (!part) return;
    if (!*part) {
      found.failed.push_back(std::string(name) + ": " + part->error());
      return;
    }
    returned += research_count((*part)->items.size());
    cost = cost.value_or(0) + charged;
  };
  if (got_details && *got_details) {
    const auto& run = **got_details;
    if (!run.items.empty())
      if (auto trimmed = trim_details(run.items.front())) found.details = std::move(*trimmed);
    // Books the larger of the reported usage and the price by item. With a formula of 0.004, a
    // usage of 0.01 books 0.01, and no usage books 0.004.
    const double formula = double(research_count(run.items.size())) * monitor::details_item_usd;
    settle("details", got_details, std::max(run.usage_usd.value_or(0), formula));
  } else {
    settle("details", got_details, 0);
  }
  // Pointers spare a copy of the outcomes. Below, `***part` goes through the pointer, the optional
  // and the expected.
  for (auto [source, part, name] : {std::tuple{Source::posts, &got_posts, "posts"},
                                    std::tuple{Source::comments, &got_comments, "comments"}}) {
    if (*part && **part) {
      auto& list = source == Source::posts ? found.posts : found.comments;
      list = written_of(source, ***part, *profile_url, cut_off);
      settle(name, *part, monitor::booked_cost(source, research_count((***part).items.size()), (***part).usage_usd));
    } else {
      settle(name, *part, 0);
    }
  }
  found.returned = research_count(returned);
  found.cost_usd = cost;

  Json record = Json::object();
  record["profileUrl"] = found.profile_url;
  record["details"] = details;
  record["posts"] = posts;
  record["comments"] = comments;
  record["returned"] = found.returned;
  record["costUsd"] = cost ? Json(*cost) : Json();
  // Sent even when every part failed, with 0 returned and a null cost. If sending fails, the
  // caller gets that error instead of the findings.
  auto posted = remote::send_research_record(*session, std::move(record), stop);
  if (!posted) return std::unexpected(std::move(posted.error()));
  return found;
}

}  // namespace plovern_lib::state

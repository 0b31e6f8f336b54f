#pragma once

// A scrape (the window and the tools call it a check) as the cloud server
// keeps it: one actor run for one source of one lead within a monitor run.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/monitor_texts.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"
#include "priority/tier.h"
#include "scrapes/scrapes.h"

namespace plovern_lib::models::scrapes {

using plovern_core::priority::Tier;
using plovern_core::scrapes::Source;
using plovern_core::scrapes::Status;

struct Scrape {
  std::string id;
  std::string run_id;
  std::string lead_id;
  Source source = Source::posts;
  Status status = Status::running;
  std::optional<std::string> apify_run_id;
  // Items inside the window, and how many of those were new; on success.
  std::optional<std::int64_t> found;
  std::optional<std::int64_t> added;
  std::optional<std::string> error;
  std::optional<double> cost_usd;
  std::optional<Tier> tier;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> finished_at;
  bool operator==(const Scrape&) const = default;
};

struct ScrapePage {
  std::vector<Scrape> scrapes;
  std::optional<std::string> next;
  bool operator==(const ScrapePage&) const = default;
};

Result<Scrape> read_scrape(std::string_view text);
Result<ScrapePage> read_scrape_page(std::string_view text);
Result<Status> read_scrape_status(std::string_view text);
// "posts", "comments" or "reactions" exactly; any other text fails, naming
// the three.
Result<Source> identify_scrape_source(std::string_view text);

// Every key in declaration order, an absent value as null.
plovern_core::json::Json write_scrape(const Scrape& scrape);

}  // namespace plovern_lib::models::scrapes

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::scrapes::Scrape> = [] {
  using T = plovern_lib::models::scrapes::Scrape;
  namespace texts = plovern_lib::models::texts;
  return record<T>("plovern_lib::models::scrapes::Scrape", json::open, "",
                   field("id", &T::id, json::required), field("runId", &T::run_id, json::required),
                   field("leadId", &T::lead_id, json::required), field("source", &T::source, json::required),
                   field("status", &T::status, json::required),
                   field("apifyRunId", &T::apify_run_id, json::optional, texts::scrape_apify_run_id),
                   field("found", &T::found, json::optional, texts::scrape_found),
                   field("added", &T::added, json::optional),
                   field("error", &T::error, json::optional, texts::scrape_error),
                   field("costUsd", &T::cost_usd, json::optional, texts::scrape_cost_usd),
                   field("tier", &T::tier, json::optional, texts::scrape_tier),
                   field("startedAt", &T::started_at, json::required),
                   field("finishedAt", &T::finished_at, json::optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::scrapes::Scrape);
template <>
inline constexpr auto description<plovern_lib::models::scrapes::ScrapePage> = [] {
  using T = plovern_lib::models::scrapes::ScrapePage;
  return record<T>("plovern_lib::models::scrapes::ScrapePage", json::open, "",
                   field("scrapes", &T::scrapes, json::required), field("next", &T::next, json::optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::scrapes::ScrapePage);
}  // namespace plovern_core::json

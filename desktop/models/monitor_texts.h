/*
 * Holds description texts as compile-time constants, so they can be used where constant data is
 * required. Each is an `inline constexpr` view of a literal: the files that include it share one
 * object, and the literal lives as long as the program, so nothing has to copy or free it. The
 * `\n` inside a text is part of what is published, so rewrapping one changes the schema that
 * carries it.
 */
#pragma once

// The descriptions the JSON Schemas of runs, scrapes and tier counts carry,
// verbatim (oddities included): tool answers publish them.

#include <string_view>

namespace plovern_lib::models::texts {

// clang-format off
inline constexpr std::string_view run_slot =
    "The schedule slot it covers, as local wall-clock time (\"2026-10-10T08:00\"); `None` for a\nmanual run.";
// For instance, 300 planned and 220 scrapes of posts leave 80 leads the run did not reach.
inline constexpr std::string_view run_planned =
    "How many leads it set out to check: every lead on the list when it started. It checks\nthem in order until its budget is spent, so those it did not reach are this less its\nscrapes of posts. `None` for the runs before runs checked leads one by one.";
inline constexpr std::string_view run_planned_tiers =
    "Those leads by the tier each was in (src/priority), adding up to `planned`; `None` for\nthe runs before runs recorded it.";
inline constexpr std::string_view run_heard_at =
    "When its desktop was last heard from by the API: its start, a report, or the hold it\nsends every minute while it runs. A run under way not heard from for minutes is stuck on a\ncomputer that slept or quit (Runs shows it so, with \"End run\"). `None` for a run this\ndevice kept before the cloud (backup), or from an API before 1.4.0.";

inline constexpr std::string_view scrape_apify_run_id =
    "The actor run on Apify, to look it up in the Apify console; `None` until it has started.";
inline constexpr std::string_view scrape_found =
    "Items inside the 72-hour window, and how many of those were new; set on success.";
inline constexpr std::string_view scrape_error = "Why it failed; set on failure.";
inline constexpr std::string_view scrape_cost_usd =
    "What Apify charged for it, in US dollars, once it said; `None` for the scrapes of a run\nshared by every lead, whose cost is on the run's usage.";
inline constexpr std::string_view scrape_tier =
    "The tier the lead was in when a run checked it (src/priority); `None` for the scrapes\nbefore runs recorded it.";

// The example's counts make 12 + 160 + 200 + 900 = 1272 leads, which would be that run's
// `planned`.
inline constexpr std::string_view tiers =
    "A count of leads in each tier, as a run plans them (`runs.planned_tiers`):\n`{\"fresh\": 12, \"active\": 160, \"quiet\": 200, \"dormant\": 900}`.";
// clang-format on

}  // namespace plovern_lib::models::texts

#pragma once

// The leads query: which of the organisation's leads match a Query, a page
// at a time, over a shared snapshot of the leads in their run order.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/leads.h"
#include "desktop/leads/priority.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "stages/stage.h"

namespace re2 {
class RE2;
}

namespace plovern_lib::search {

using models::leads::Lead;
using plovern_core::stages::stage::Stage;

enum class Order { added, run };

struct Query {
  std::optional<std::vector<std::string>> profiles;
  std::optional<std::string> search;
  std::optional<std::string> regex;
  std::vector<priority::Tier> tiers;
  std::vector<priority::Band> importance;
  std::vector<std::string> owners;
  std::vector<std::string> lead_tags;
  std::vector<std::string> company_tags;
  std::vector<Stage> stages;
  std::optional<Order> order;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const Query&) const = default;
};

struct Page {
  std::vector<Lead> leads;
  std::uint32_t total = 0;
  std::optional<std::string> next;
};

// One tier's leads, all of them and by band.
struct Bands {
  std::uint32_t all = 0;
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  std::uint32_t other = 0;
  bool operator==(const Bands&) const = default;
};

// How many matching leads each tier holds, the two middle ones by band.
struct Counts {
  std::uint32_t all = 0;
  std::uint32_t fresh = 0;
  Bands active;
  Bands quiet;
  std::uint32_t dormant = 0;
  bool operator==(const Counts&) const = default;
};

// A run candidate as the query keeps it, in run order.
struct RankedLead {
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  std::string lead_id;
  priority::Band band = priority::Band::other;
  priority::Tier tier = priority::Tier::fresh;
};

// The organisation's leads (the server's order, the oldest first) and their
// ranked entries, shared read-only and replaced whole.
struct LeadsSnapshot {
  std::vector<Lead> leads;
  std::vector<RankedLead> ranked;
  std::chrono::steady_clock::time_point taken_at{};
  // Made once with the snapshot, so that a page or a count reads a few bytes
  // of each lead: its standing (the tier and band of its ranked entry, the
  // later one when an id is there twice, as tier * 4 + band, or `unranked`),
  // the leads in run order (by their ranked entries, those without one
  // last, each run in lead order), a hash of each lead's id, and its four
  // texts lower-cased.
  static constexpr std::uint8_t unranked = 16;
  std::vector<std::uint8_t> standing;
  std::vector<std::uint32_t> run_order;
  std::vector<std::uint32_t> id_hash;
  std::vector<std::vector<std::string>> lowered;
  // The leads' distinct texts, each once and followed by a line break, so
  // that an expression runs over many leads in one search and over a text
  // many leads share once. Text t holds [text_at[t], text_at[t + 1]) of
  // `texts`, and the leads holding it are text_leads[leads_at[t] ..
  // leads_at[t + 1]), in lead order. A lead whose own texts hold a line
  // break gives none and is listed in `broken` instead.
  std::string texts;
  std::vector<std::uint32_t> text_at;
  std::vector<std::uint32_t> leads_at;
  std::vector<std::uint32_t> text_leads;
  std::vector<std::uint32_t> broken;
  // The session it was read with, so no other session is served it.
  std::string org;
  std::string token;

  LeadsSnapshot() = default;
  LeadsSnapshot(std::vector<Lead> leads, std::vector<RankedLead> ranked,
                std::chrono::steady_clock::time_point taken_at);

  // For each lead, whether the expression matches one of its texts. Kept for
  // the last few expressions, so paging through one expression, and counting
  // it, run it over the leads once.
  std::shared_ptr<const std::vector<std::uint8_t>> regex_matches(const re2::RE2& regex) const;

  // The hash `id_hash` keeps of an id.
  static std::uint32_t hash_id(std::string_view id);

 private:
  static constexpr std::size_t kept_expressions = 8;
  // The matches of the leads [start, end) into `out`, one search of `regex`
  // per lead and text: the road of an expression whose meaning the one pass
  // over `texts` would change.
  void match_leads(const re2::RE2& regex, std::size_t start, std::size_t end, std::vector<std::uint8_t>& out) const;
  // Which of the texts [start, end) `lines` (the expression in multi-line
  // mode, never matching a line break) matches, into `out`, in one pass.
  void match_texts(const re2::RE2& lines, std::size_t start, std::size_t end, std::vector<std::uint8_t>& out) const;
  // Guards matched: (pattern, matches), the latest last.
  mutable std::mutex lock_;
  mutable std::deque<std::pair<std::string, std::shared_ptr<const std::vector<std::uint8_t>>>> matched_;
};

struct PreparedQuery {
  std::vector<std::string> words;  // lower-cased
  std::vector<priority::Tier> tiers;
  std::vector<priority::Band> bands;
  std::vector<std::string> owners;
  std::vector<std::string> lead_tags;
  std::vector<std::string> company_tags;
  std::vector<Stage> stages;
  std::optional<std::set<std::string, std::less<>>> profiles;
  std::shared_ptr<const re2::RE2> regex;
  Order order = Order::added;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
};

// Whether an expression means the same run once over a part's texts joined
// by line breaks (in multi-line mode) as run over each text alone; false for
// those naming `\A`, `\z`, `\C`, a line break, or a flag group with `m`.
bool one_pass_keeps_meaning(std::string_view pattern);

// The place of a Query key among its twelve, or 12 for any other key.
std::size_t match_lead_query_field(std::string_view key);

// Fails with "not a valid regular expression: " + the engine's description.
Result<PreparedQuery> compile_lead_query(const Query& query);
bool matches_lead_query(const PreparedQuery& query, const Lead& lead, const RankedLead* ranked);

Page page_of(const PreparedQuery& query, const LeadsSnapshot& snapshot);
Counts counts_of(const PreparedQuery& query, const LeadsSnapshot& snapshot);

}  // namespace plovern_lib::search

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::search::Order> = enumeration<plovern_lib::search::Order>(
    "plovern_lib::search::Order", value(plovern_lib::search::Order::added, "added"),
    value(plovern_lib::search::Order::run, "run"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::search::Order);

// clang-format off
template <>
inline constexpr auto description<plovern_lib::search::Query> = [] {
  using T = plovern_lib::search::Query;
  return record<T>("plovern_lib::search::Query", closed.no_array_form(), "Which leads to list, and which page of them.",
      field("profiles", &T::profiles, optional,
            "Only these LinkedIn profiles, in any form (\"https://uk.linkedin.com/in/maya-thornton/\"): which\n"
            "of the people a page shows are leads."),
      field("search", &T::search, optional,
            "Words, each of which must appear in the lead's name, headline, location or profile URL,\n"
            "whatever the case: \"recruiter cairo\"."),
      field("regex", &T::regex, optional,
            "A regular expression (RE2 syntax) matched against the lead's name, headline, location\n"
            "and profile URL; a lead is kept when any of them matches. Case-sensitive unless it starts\n"
            "with (?i): \"(?i)^orvel\", \"fintech|payments\"."),
      field("tiers", &T::tiers, defaulted,
            "Only the leads of any of these tiers, by their latest post: \"fresh\" (never checked),\n"
            "\"active\" (posted in the last 14 days), \"quiet\" (15 to 60) or \"dormant\" (longer ago, or\n"
            "never); every tier when left out or empty."),
      field("importance", &T::importance, defaulted,
            "Only the leads of any of these importances within their tier, by their posts of the last\n"
            "60 days as Claude judged them: \"high\" (one of high importance), \"medium\" (one of medium,\n"
            "none of high) or \"other\"; every one when left out or empty. Fresh and dormant leads are\n"
            "all \"other\"."),
      field("owners", &T::owners, defaulted,
            "Only the leads any of these members own (are assigned), by their user ids, as\n"
            "`list_org_members` names them; every member's when left out or empty."),
      field("leadTags", &T::lead_tags, defaulted,
            "Only the leads tagged with any of these lead tags, by their ids, as `list_subject_tags`\n"
            "names them; every lead when left out or empty."),
      field("companyTags", &T::company_tags, defaulted,
            "Only the leads working at a company tagged with any of these company tags, by their ids,\n"
            "as `list_subject_tags` names them; every lead when left out or empty."),
      field("stages", &T::stages, defaulted,
            "Only the leads in any of these stages (docs/warm.md): \"new\", \"warming\", \"warm\",\n"
            "\"invited\", \"connected\", \"messaged\", \"converted\", \"cold\" or \"abandoned\"; every lead when\n"
            "left out or empty, those never decided too."),
      field("order", &T::order, optional,
            "\"added\" (the oldest lead first) or \"run\" (the order a run checks them: by tier, then the\n"
            "day last checked, importance and ranked tags); \"added\" when left out."),
      field("cursor", &T::cursor, optional,
            "Where the page starts: the `next` of the page before, the id of the lead it starts at. The\n"
            "first page when left out."),
      field("limit", &T::limit, optional, "How many leads a page holds, 1 to 100; 50 when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::search::Query);
template <>
inline constexpr auto description<plovern_lib::search::Page> = [] {
  using T = plovern_lib::search::Page;
  return record<T>("plovern_lib::search::Page", open,
      "One page of the leads matching a query, oldest first or in run order; also a page of the\n"
      "archived leads, read as the API answers it (remote/leads, `archived_leads`).",
      field("leads", &T::leads, required),
      field("total", &T::total, required, "How many leads match, across every page."),
      field("next", &T::next, optional,
            "The lead the next page starts at, its id, to pass back as `cursor`; `None` after the last."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::search::Page);
// clang-format on
template <>
inline constexpr auto description<plovern_lib::search::Bands> = [] {
  using T = plovern_lib::search::Bands;
  return record<T>("plovern_lib::search::Bands", open, "One tier's leads, all of them and by band.",
                   field("all", &T::all, required), field("high", &T::high, required),
                   field("medium", &T::medium, required), field("other", &T::other, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::search::Bands);
template <>
inline constexpr auto description<plovern_lib::search::Counts> = [] {
  using T = plovern_lib::search::Counts;
  return record<T>("plovern_lib::search::Counts", open,
                   "How many leads match a query's other filters (all but `tiers` and `importance`) in each tier,\n"
                   "and in each band of the active and quiet tiers, whose leads have posts to judge: the Leads\n"
                   "screen's tabs, each with its count.",
                   field("all", &T::all, required, "Every tier together."),
                   field("fresh", &T::fresh, required), field("active", &T::active, required),
                   field("quiet", &T::quiet, required), field("dormant", &T::dormant, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::search::Counts);
}  // namespace plovern_core::json

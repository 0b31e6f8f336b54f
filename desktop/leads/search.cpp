#include "desktop/leads/search.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <unordered_map>

#include "desktop/tasks/joins.h"
#include "linkedin/address.h"
#include "unicode/unicode.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::search::Order);
PLOVERN_JSON_CODEC(plovern_lib::search::Query);
PLOVERN_JSON_CODEC(plovern_lib::search::Page);
PLOVERN_JSON_CODEC(plovern_lib::search::Bands);
PLOVERN_JSON_CODEC(plovern_lib::search::Counts);
}  // namespace plovern_core::json

namespace plovern_lib::search {

namespace unicode = plovern_core::unicode;

namespace {

// An agent's expression may not make the engine use more than this.
constexpr std::int64_t regex_memory = 8 << 20;

// How many leads, or bytes of their texts, one part of an expression's first
// pass takes, and the most parts run at once.
constexpr std::size_t leads_per_part = 2048;
constexpr std::size_t bytes_per_part = 128 << 10;
constexpr std::size_t most_parts = 8;

constexpr std::array<std::string_view, 12> query_keys = {"profiles",   "search", "regex",    "tiers",
                                                         "importance", "owners", "leadTags", "companyTags",
                                                         "stages",     "order",  "cursor",   "limit"};

template <class T>
bool holds(const std::vector<T>& list, const T& value) {
  return std::ranges::find(list, value) != list.end();
}

// The lead's texts in matching order: name, headline, location (each when
// present), then the profile address.
template <class F>
bool any_text(const Lead& lead, F&& test) {
  for (const auto* field : {&lead.name, &lead.headline, &lead.location})
    if (*field && test(std::string_view(**field))) return true;
  return test(std::string_view(lead.linkedin_url));
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    auto rest = unicode::trim_start(text.substr(at));
    at = text.size() - rest.size();
    if (rest.empty()) break;
    std::size_t end = at;
    while (end < text.size()) {
      auto c = unicode::decode_at(text, end);
      if (unicode::is_white_space(c.code_point)) break;
      end += c.size;
    }
    words.push_back(unicode::to_lower(text.substr(at, end - at)));
    at = end;
  }
  return words;
}

std::uint32_t clamp_count(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

LeadsSnapshot::LeadsSnapshot(std::vector<Lead> leads_in, std::vector<RankedLead> ranked_in,
                             std::chrono::steady_clock::time_point taken)
    : leads(std::move(leads_in)), ranked(std::move(ranked_in)), taken_at(taken) {
  std::unordered_map<std::string_view, std::uint32_t> index;
  index.reserve(ranked.size());
  for (std::uint32_t i = 0; i < ranked.size(); ++i) index[ranked[i].lead_id] = i;
  standing.reserve(leads.size());
  id_hash.reserve(leads.size());
  lowered.reserve(leads.size());
  // The place of each lead's ranked entry, or `none`.
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> place(leads.size(), none);
  // The distinct texts met so far by hash, open addressed: a slot holds a
  // text's place plus one, or 0 when free, and is never more than half full.
  std::vector<std::uint32_t> slots(std::bit_ceil(std::max<std::size_t>(16, leads.size() * 8)));
  const std::size_t mask = slots.size() - 1;
  auto place_of = [&](std::string_view text) -> std::pair<std::uint32_t, bool> {
    for (std::size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
      if (slots[i] == 0) {
        slots[i] = static_cast<std::uint32_t>(text_at.size()) + 1;
        text_at.push_back(static_cast<std::uint32_t>(texts.size()));
        texts.append(text).push_back('\n');
        return {slots[i] - 1, true};
      }
      const std::uint32_t t = slots[i] - 1;
      const std::size_t end = t + 1 < text_at.size() ? text_at[t + 1] : texts.size();
      if (std::string_view(texts).substr(text_at[t], end - text_at[t] - 1) == text) return {t, false};
    }
  };
  // Each lead's texts by their place among the distinct ones, a lead once
  // under a text it holds twice.
  std::vector<std::uint32_t> last_lead;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> held;  // (text, lead)
  held.reserve(leads.size() * 4);
  for (std::uint32_t at = 0; at < leads.size(); ++at) {
    const Lead& lead = leads[at];
    std::size_t bytes = 0;
    const bool broke = any_text(lead, [&](std::string_view text) {
      bytes += text.size() + 1;
      return text.find('\n') != text.npos;
    });
    if (broke || texts.size() + bytes > std::numeric_limits<std::uint32_t>::max()) {
      broken.push_back(at);
    } else {
      any_text(lead, [&](std::string_view text) {
        const auto [place, added] = place_of(text);
        if (added) {
          last_lead.push_back(at);
        } else if (last_lead[place] == at) {
          return false;
        } else {
          last_lead[place] = at;
        }
        held.emplace_back(place, at);
        return false;
      });
    }
    if (auto found = index.find(lead.id); found != index.end()) {
      place[at] = found->second;
      const RankedLead& entry = ranked[found->second];
      standing.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(entry.tier) * 4 +
                                                   static_cast<unsigned>(entry.band)));
    } else {
      standing.push_back(unranked);
    }
    id_hash.push_back(hash_id(lead.id));
    std::vector<std::string> lowered_texts;
    any_text(lead, [&](std::string_view text) {
      lowered_texts.push_back(unicode::to_lower(text));
      return false;
    });
    lowered.push_back(std::move(lowered_texts));
  }
  text_at.push_back(static_cast<std::uint32_t>(texts.size()));
  texts.shrink_to_fit();
  text_at.shrink_to_fit();
  broken.shrink_to_fit();
  // The leads of each text, by a count of them: `held` is in lead order.
  leads_at.assign(text_at.size(), 0);
  for (const auto& [text, lead] : held) ++leads_at[text + 1];
  for (std::size_t t = 1; t < leads_at.size(); ++t) leads_at[t] += leads_at[t - 1];
  text_leads.resize(held.size());
  std::vector<std::uint32_t> fill(leads_at.begin(), leads_at.end() - 1);
  for (const auto& [text, lead] : held) text_leads[fill[text]++] = lead;
  // Run order by a count of the leads at each ranked place, the leads
  // without one after them all: in lead order within each place.
  std::vector<std::uint32_t> at_place(ranked.size() + 2, 0);
  for (std::uint32_t p : place) ++at_place[(p == none ? ranked.size() : p) + 1];
  for (std::size_t p = 1; p < at_place.size(); ++p) at_place[p] += at_place[p - 1];
  run_order.resize(leads.size());
  for (std::uint32_t at = 0; at < leads.size(); ++at)
    run_order[at_place[place[at] == none ? ranked.size() : place[at]]++] = at;
}

std::uint32_t LeadsSnapshot::hash_id(std::string_view id) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}

bool one_pass_keeps_meaning(std::string_view pattern) {
  // The one pass reads each text's start and end as a line's: `\A` and `\z`
  // would then mean the part's, a flag group naming `m` would undo the
  // multi-line mode, `\C` may cross a line break, and an expression
  // naming one is left on the road it has always had.
  for (std::string_view odd : {"\\A", "\\z", "\\C", "\\n", "\n"})
    if (pattern.find(odd) != pattern.npos) return false;
  for (std::size_t at = pattern.find("(?"); at != pattern.npos; at = pattern.find("(?", at + 2))
    for (std::size_t i = at + 2; i < pattern.size() && std::string_view("imsU-").find(pattern[i]) != std::string_view::npos; ++i)
      if (pattern[i] == 'm') return false;
  return true;
}

void LeadsSnapshot::match_leads(const RE2& regex, std::size_t start, std::size_t end,
                                std::vector<std::uint8_t>& out) const {
  for (std::size_t i = start; i < end; ++i)
    out[i] = any_text(leads[i], [&](std::string_view text) { return RE2::PartialMatch(text, regex); });
}

void LeadsSnapshot::match_texts(const RE2& lines, std::size_t start, std::size_t end,
                                std::vector<std::uint8_t>& out) const {
  // Each text is a line of the part's text; a match belongs to the text it
  // starts in, and the search goes on at the next text.
  const std::size_t first = text_at[start];
  const std::size_t last = text_at[end];
  if (last == first) return;
  const re2::StringPiece part(texts.data() + first, last - first - 1);
  const auto from = text_at.begin() + static_cast<std::ptrdiff_t>(start);
  const auto to = text_at.begin() + static_cast<std::ptrdiff_t>(end) + 1;
  std::size_t at = 0;
  re2::StringPiece found;
  while (at <= part.size() && lines.Match(part, at, part.size(), RE2::UNANCHORED, &found, 1)) {
    const std::size_t hit = first + static_cast<std::size_t>(found.data() - part.data());
    const auto text = std::upper_bound(from, to, hit) - 1;
    out[static_cast<std::size_t>(text - text_at.begin())] = 1;
    at = *(text + 1) - first;
  }
}

std::shared_ptr<const std::vector<std::uint8_t>> LeadsSnapshot::regex_matches(const RE2& regex) const {
  {
    std::lock_guard lock(lock_);
    for (const auto& [pattern, matches] : matched_)
      if (pattern == regex.pattern()) return matches;
  }
  // Run without the lock: two callers of one new expression may both run it.
  auto matches = std::make_shared<std::vector<std::uint8_t>>(leads.size());
  std::optional<RE2> lines;
  if (one_pass_keeps_meaning(regex.pattern())) {
    RE2::Options options = regex.options();
    options.set_never_nl(true);
    lines.emplace("(?m)" + regex.pattern(), options);
    if (!lines->ok()) lines.reset();
  }
  std::vector<std::move_only_function<int()>> jobs;
  if (!lines) {
    // A big snapshot is cut into parts run at once; each part writes only
    // its own bytes, with its own copy of the expression: threads sharing
    // one contend on its cache.
    const std::size_t parts = std::clamp<std::size_t>(leads.size() / leads_per_part, 1, most_parts);
    const std::size_t per_part = (leads.size() + parts - 1) / parts;
    for (std::size_t start = 0; start < leads.size(); start += per_part)
      jobs.push_back([&, start, out = matches.get()] {
        const RE2 own(regex.pattern(), regex.options());
        match_leads(own, start, std::min(leads.size(), start + per_part), *out);
        return 0;
      });
    tasks::wait_all(std::move(jobs));
  } else {
    // The texts are cut into parts of about equal bytes, run at once over
    // one compiled expression: the few searches a part makes (one, and one
    // more for each text matched) barely meet on its cache, and the
    // expression is compiled and its states built once.
    const std::size_t count = text_at.size() - 1;
    std::vector<std::uint8_t> hits(count);
    const std::size_t parts = std::clamp<std::size_t>(texts.size() / bytes_per_part, 1, most_parts);
    std::size_t start = 0;
    for (std::size_t k = 1; k <= parts; ++k) {
      const std::size_t end =
          k == parts ? count
                     : static_cast<std::size_t>(
                           std::lower_bound(text_at.begin(), text_at.end() - 1, texts.size() / parts * k) -
                           text_at.begin());
      if (end <= start) continue;
      jobs.push_back([&, start, end] {
        match_texts(*lines, start, end, hits);
        return 0;
      });
      start = end;
    }
    if (!jobs.empty()) tasks::wait_all(std::move(jobs));
    auto& out = *matches;
    for (std::size_t t = 0; t < count; ++t)
      if (hits[t])
        for (std::uint32_t k = leads_at[t]; k < leads_at[t + 1]; ++k) out[text_leads[k]] = 1;
    for (std::uint32_t at : broken)
      out[at] = any_text(leads[at], [&](std::string_view text) { return RE2::PartialMatch(text, regex); });
  }
  std::lock_guard lock(lock_);
  matched_.emplace_back(regex.pattern(), matches);
  if (matched_.size() > kept_expressions) matched_.pop_front();
  return matches;
}

std::size_t match_lead_query_field(std::string_view key) {
  return static_cast<std::size_t>(std::ranges::find(query_keys, key) - query_keys.begin());
}

Result<PreparedQuery> compile_lead_query(const Query& query) {
  PreparedQuery prepared;
  if (query.regex) {
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(regex_memory);
    auto regex = std::make_shared<const RE2>(*query.regex, options);
    if (!regex->ok()) return std::unexpected("not a valid regular expression: " + regex->error());
    prepared.regex = std::move(regex);
  }
  if (query.profiles) {
    prepared.profiles.emplace();
    for (const auto& profile : *query.profiles)
      if (auto url = plovern_core::linkedin::canonical_profile_url(profile)) prepared.profiles->insert(*url);
  }
  if (query.search) prepared.words = split_words(*query.search);
  prepared.tiers = query.tiers;
  prepared.bands = query.importance;
  prepared.owners = query.owners;
  prepared.lead_tags = query.lead_tags;
  prepared.company_tags = query.company_tags;
  prepared.stages = query.stages;
  prepared.order = query.order.value_or(Order::added);
  prepared.cursor = query.cursor;
  prepared.limit = query.limit;
  return prepared;
}

namespace {

bool matches_tiers(const PreparedQuery& q, const RankedLead* ranked) {
  if (!ranked) return q.tiers.empty() && q.bands.empty();
  return (q.tiers.empty() || holds(q.tiers, ranked->tier)) &&
         (q.bands.empty() || holds(q.bands, ranked->band));
}

// Bit s is set when a lead of standing s passes the tier and band filters.
std::uint32_t standings_kept(const PreparedQuery& q) {
  std::uint32_t kept = q.tiers.empty() && q.bands.empty() ? 1u << LeadsSnapshot::unranked : 0;
  for (unsigned tier = 0; tier < 4; ++tier)
    for (unsigned band = 0; band < 3; ++band)
      if ((q.tiers.empty() || holds(q.tiers, static_cast<priority::Tier>(tier))) &&
          (q.bands.empty() || holds(q.bands, static_cast<priority::Band>(band))))
        kept |= 1u << (tier * 4 + band);
  return kept;
}

bool any_of_ids(const std::vector<std::string>& wanted, const std::vector<std::string>& carried) {
  return std::ranges::any_of(carried, [&](const std::string& id) { return holds(wanted, id); });
}

// Every condition but the tiers, bands and texts.
bool matches_fields(const PreparedQuery& q, const Lead& lead) {
  if (!q.owners.empty() && !holds(q.owners, lead.owner_id)) return false;
  if (!q.lead_tags.empty() && !any_of_ids(q.lead_tags, lead.tag_ids)) return false;
  if (!q.company_tags.empty() && !any_of_ids(q.company_tags, lead.company_tag_ids)) return false;
  if (!q.stages.empty() && (!lead.stage || !holds(q.stages, *lead.stage))) return false;
  if (q.profiles && !q.profiles->contains(lead.linkedin_url)) return false;
  return true;
}

bool matches_regex(const PreparedQuery& q, const Lead& lead) {
  return !q.regex || any_text(lead, [&](std::string_view text) { return RE2::PartialMatch(text, *q.regex); });
}

template <class Texts>
bool matches_words(const PreparedQuery& q, const Texts& texts) {
  for (const auto& word : q.words)
    if (std::ranges::none_of(texts, [&](std::string_view text) { return text.find(word) != text.npos; }))
      return false;
  return true;
}

}  // namespace

bool matches_lead_query(const PreparedQuery& query, const Lead& lead, const RankedLead* ranked) {
  if (!matches_tiers(query, ranked) || !matches_fields(query, lead)) return false;
  if (!query.words.empty()) {
    std::vector<std::string> texts;
    any_text(lead, [&](std::string_view text) {
      texts.push_back(unicode::to_lower(text));
      return false;
    });
    if (!matches_words(query, texts)) return false;
  }
  return matches_regex(query, lead);
}

namespace {

// The snapshot's leads that match, by index, in lead order or run order;
// `with_tiers` false leaves the tier and band filters aside. Only the
// leads' standings and the expression's matches are read unless another
// filter is given.
template <class F>
void for_each_match(const PreparedQuery& query, const LeadsSnapshot& snapshot, bool with_tiers,
                    bool in_run_order, F&& take) {
  std::shared_ptr<const std::vector<std::uint8_t>> regex_hits;
  if (query.regex) regex_hits = snapshot.regex_matches(*query.regex);
  const std::uint32_t kept = with_tiers ? standings_kept(query) : ~std::uint32_t{0};
  const bool other_filters = !query.owners.empty() || !query.lead_tags.empty() ||
                             !query.company_tags.empty() || !query.stages.empty() || query.profiles ||
                             !query.words.empty();
  const std::uint8_t* hits = regex_hits ? regex_hits->data() : nullptr;
  const std::uint8_t* standing = snapshot.standing.data();
  auto visit = [&](std::size_t i) {
    if (!((kept >> standing[i]) & 1) || (hits && !hits[i])) return;
    if (!other_filters ||
        (matches_fields(query, snapshot.leads[i]) && matches_words(query, snapshot.lowered[i])))
      take(i);
  };
  if (in_run_order) {
    for (std::uint32_t i : snapshot.run_order) visit(i);
  } else {
    for (std::size_t i = 0; i < snapshot.leads.size(); ++i) visit(i);
  }
}

}  // namespace

Page page_of(const PreparedQuery& query, const LeadsSnapshot& snapshot) {
  // One walk over the matches in the page's order: the page starts at the
  // first match with the cursor's id (no match has it: an empty page), and
  // every match is counted.
  constexpr std::size_t not_met = std::numeric_limits<std::size_t>::max();
  const std::size_t size = std::clamp<std::uint32_t>(query.limit.value_or(50), 1, 100);
  const std::uint32_t cursor_hash = query.cursor ? LeadsSnapshot::hash_id(*query.cursor) : 0;
  std::size_t start = query.cursor ? not_met : 0;
  std::size_t count = 0;
  Page page;
  for_each_match(query, snapshot, true, query.order == Order::run, [&](std::size_t i) {
    if (start == not_met && snapshot.id_hash[i] == cursor_hash && snapshot.leads[i].id == *query.cursor)
      start = count;
    if (start != not_met && count - start < size) {
      page.leads.push_back(snapshot.leads[i]);
    } else if (start != not_met && count - start == size) {
      page.next = snapshot.leads[i].id;
    }
    ++count;
  });
  page.total = clamp_count(count);
  return page;
}

Counts counts_of(const PreparedQuery& query, const LeadsSnapshot& snapshot) {
  std::array<std::size_t, 4> tiers{};
  std::array<std::array<std::size_t, 3>, 4> bands{};
  std::size_t all = 0;
  for_each_match(query, snapshot, false, false, [&](std::size_t i) {
    ++all;
    if (const std::uint8_t s = snapshot.standing[i]; s != LeadsSnapshot::unranked) {
      ++tiers[s / 4];
      ++bands[s / 4][s % 4];
    }
  });
  auto bands_of = [&](priority::Tier tier) {
    auto t = static_cast<std::size_t>(tier);
    return Bands{clamp_count(tiers[t]), clamp_count(bands[t][0]), clamp_count(bands[t][1]),
                 clamp_count(bands[t][2])};
  };
  return Counts{clamp_count(all), clamp_count(tiers[0]), bands_of(priority::Tier::active),
                bands_of(priority::Tier::quiet), clamp_count(tiers[3])};
}

}  // namespace plovern_lib::search

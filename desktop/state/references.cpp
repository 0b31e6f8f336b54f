/*
 * Finds the things a message can refer to with "@", and reads the one picked into a Snapshot. A
 * search goes through listing, for one kind or for several at once. Kinds the cloud can search use
 * its cursor; the others are matched here and cut by page_from, whose cursor is the id of the next
 * item. Several of these lists come through recent_value. The ids made while listing strategies
 * ("goals.reach", "mine/goals", "member:" and a user id) are taken apart again in read_strategy,
 * so both sides must keep the same form.
 */
#include "desktop/state/references.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "desktop/cloud/account.h"
#include "desktop/cloud/paging.h"
#include "desktop/remote/assets.h"
#include "desktop/remote/channels.h"
#include "desktop/remote/settings.h"
#include "desktop/remote/strategy.h"
#include "desktop/state/channels.h"
#include "desktop/state/leads.h"
#include "desktop/state/recent.h"
#include "desktop/state/settings.h"
#include "desktop/state/strategy.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"
#include "messages/mentions.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::references::Found);
PLOVERN_JSON_CODEC(plovern_lib::state::references::ReferencePage);

namespace plovern_lib::state {
namespace references {

namespace {

// Takes the text before a line's first space and says whether it is a Markdown mark. "##", "-" and
// "12." are; "#######" is not, since headings stop at six, and neither is "a." nor a lone full
// stop.
bool is_marker(std::string_view word) {
  if (word.empty()) return false;
  if (word.find_first_not_of('#') == std::string_view::npos) return word.size() <= 6;
  if (word == "*" || word == "+" || word == "-" || word == ">") return true;
  if (word.size() < 2 || word.back() != '.') return false;
  return word.substr(0, word.size() - 1).find_first_not_of("0123456789") == std::string_view::npos;
}

// "designSystem" -> "Design system".
std::string segment_words(std::string_view segment) {
  icu::UnicodeString words;
  const auto text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(segment.data(), static_cast<int32_t>(segment.size())));
  // Steps by whole code points, so a letter stored as two UTF-16 units is not split.
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    // Every capital starts a word of its own, so a run of capitals is spread out: "ownURL" becomes
    // "Own u r l".
    if (u_isUUppercase(c)) {
      icu::UnicodeString lower(c);
      words.append(u' ').append(lower.toLower(icu::Locale::getRoot()));
    } else {
      words.append(c);
    }
  }
  if (!words.isEmpty()) {
    // The root locale is used for both changes of case, so titles do not vary with the user's
    // language, as the Turkish i would. Upper-casing can lengthen the letter, hence a replacement
    // of the range and not of one unit.
    const int32_t first = words.moveIndex32(0, 1);
    icu::UnicodeString head(words, 0, first);
    head.toUpper(icu::Locale::getRoot());
    words.replace(0, first, head);
  }
  std::string out;
  words.toUTF8String(out);
  return out;
}

}  // namespace

// The order of the steps matters: links to assets go first, because one may stand before the mark,
// then one leading mark, then the bold signs. "![a](asset:1) ## **Plan**" becomes "## **Plan**",
// then "**Plan**", then "Plan".
std::string clean_idea_line(std::string_view text) {
  std::string line(text);
  // Each round removes one link and so shortens the line, which is why the loop ends. A link
  // without its opening or closing bracket stops it, and the rest of the text stays as it is.
  for (;;) {
    const auto link = line.find("](asset:");
    if (link == std::string::npos) break;
    // Searching backwards finds the bracket nearest to the link, so earlier bracketed text on the
    // line is kept.
    auto open = line.rfind('[', link);
    const auto close = line.find(')', link);
    if (open == std::string::npos || close == std::string::npos) break;
    // An image is a link with an exclamation mark before it; without this step the mark would be
    // left behind in the title.
    if (open > 0 && line[open - 1] == '!') --open;
    line.erase(open, close - open + 1);
  }
  line = std::string(plovern_core::unicode::trim_start(line));
  // Only one mark is taken off: "- 1. Call" becomes "1. Call". A line that is nothing but "#" has
  // no space and stays.
  if (const auto space = line.find(' '); space != std::string::npos && is_marker(std::string_view(line).substr(0, space)))
    line = std::string(plovern_core::unicode::trim_start(std::string_view(line).substr(space + 1)));
  // The search goes on from the place of the removal, since the text behind it has moved up;
  // "****" therefore disappears completely.
  for (auto bold = line.find("**"); bold != std::string::npos; bold = line.find("**", bold)) line.erase(bold, 2);
  return line;
}

// Cleans line by line, because a mark counts only at the start of a line, and leaves the choice of
// the title to title_of_text. The line breaks are put back between the lines, so blank lines
// remain and the number of lines is unchanged.
std::string idea_title_line(std::string_view body) {
  std::string cleaned;
  for (std::size_t start = 0;;) {
    const auto feed = body.find('\n', start);
    std::string_view line = body.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    // A body with Windows line ends leaves a carriage return on each line, which would otherwise
    // end up in the title.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (start > 0) cleaned += '\n';
    cleaned += clean_idea_line(line);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return plovern_core::messages::title_of_text(cleaned);
}

// Turns a path into words, one segment for each full stop: "goals.targetReader" becomes "Goals ›
// Target reader". The path "strategy" means the whole and has a title of its own.
std::string part_title(std::string_view path) {
  if (path == "strategy") return "The strategy";
  std::string out;
  for (std::size_t start = 0;;) {
    const auto dot = path.find('.', start);
    if (start > 0) out += " \u203A ";
    out += segment_words(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

std::string own_part_title(std::string_view path) {
  if (path == "strategy") return "My strategy";
  return "My strategy \u203A " + part_title(path);
}

// The cursor names the first item of the wanted page. With items a, b, c, d and a limit of 2, the
// first page holds a and b with next c, and asking from c gives c and d with no next. If that item
// has gone since, the page is empty and has no next, so paging ends there and does not start over.
ReferencePage page_from(std::vector<Found> items, const std::optional<std::string>& from, std::size_t limit) {
  auto first = items.begin();
  if (from) {
    first = std::ranges::find(items, *from, &Found::id);
    if (first == items.end()) return {};
  }
  ReferencePage page;
  auto last = first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(limit, items.end() - first));
  page.found.assign(std::make_move_iterator(first), std::make_move_iterator(last));
  // Still readable after the move above, because the item at last is the first one that was not
  // moved.
  if (last != items.end()) page.next = last->id;
  return page;
}

}  // namespace references

namespace {

using namespace references;
using plovern_core::json::Json;
using Kind = AttachmentKind;
namespace publications = plovern_core::publications;

// Bounds the requests one refresh makes. Publications beyond these pages cannot be found by
// searching.
constexpr std::size_t publication_pages = 3;

// No text to search for becomes no filter at all, not a filter for the empty text.
std::optional<std::string> search_of(std::string_view query) {
  if (query.empty()) return std::nullopt;
  return std::string(query);
}

template <class T>
Result<Json> json_form(const T& value) {
  // Writing a value as JSON can throw, while callers here work with Results; the exception is
  // turned into an error at this one place.
  try {
    return plovern_core::json::to_json(value);
  } catch (const std::exception& e) {
    return std::unexpected("could not read it: " + std::string(e.what()));
  }
}

// A name that is present but empty is still used: only a missing one falls through to the username
// and then to the platform's id.
std::string channel_title(const plovern_core::channels::Channel& c) {
  return c.display_name ? *c.display_name : c.username ? *c.username : c.platform_id;
}

// Holds only for enumerations whose JSON form is a plain string; another form would throw here,
// outside json_form.
std::string word_of(const auto& enumeration) {
  return plovern_core::json::to_json(enumeration).template get<std::string>();
}

// What a member's role shows.
std::string role_word(cloud::Role role) { return role == cloud::Role::admin ? "admin" : "member"; }

std::string lead_title(const models::leads::Lead& lead) { return lead.name ? *lead.name : lead.linkedin_url; }

// The six cached lists, each fetched for the session given.
Result<std::shared_ptr<const std::vector<publications::Listed>>> recent_publications(AppState& state,
                                                                                   const cloud::OrgSession& s,
                                                                                   std::stop_token stop) {
  return recent_value(
      state, state.recent_publications, s,
      [](const cloud::OrgSession& session, std::stop_token pool) -> Result<std::vector<publications::Listed>> {
        // The pages are gathered before anything is kept, so a failure on a later page fails the
        // whole read and no half list is stored. The token named pool is passed on, not the
        // caller's own, because one fetch can serve several callers.
        std::vector<publications::Listed> all;
        std::optional<std::string> cursor;
        for (std::size_t page = 0; page < publication_pages; ++page) {
          auto read = cloud::list_publications_page(session, std::nullopt, std::nullopt, cursor, pool);
          if (!read) return std::unexpected(std::move(read.error()));
          std::ranges::move(read->publications, std::back_inserter(all));
          if (!read->next) break;
          cursor = std::move(read->next);
        }
        return all;
      },
      stop);
}

auto recent_channels(AppState& state, const cloud::OrgSession& s, std::stop_token stop) {
  return recent_value(state, state.recent_channels, s, &remote::channels::fetch_channels, stop);
}

auto recent_members(AppState& state, const cloud::OrgSession& s, std::stop_token stop) {
  return recent_value(
      state, state.recent_members, s,
      [](const cloud::OrgSession& session, std::stop_token pool) {
        return cloud::fetch_members(*session.client, session.org, pool);
      },
      stop);
}

auto recent_me(AppState& state, const cloud::OrgSession& s, std::stop_token stop) {
  return recent_value(
      state, state.recent_me, s,
      [](const cloud::OrgSession& session, std::stop_token pool) {
        return cloud::forget_session_if_signed_out(
            *session.client, session.token, cloud::fetch_me_for_standing(*session.client, session.token, pool));
      },
      stop);
}

// A published strategy's JSON form, as its cache keeps it.
template <auto fetch>
Result<Json> strategy_form(const cloud::OrgSession& session, std::stop_token stop) {
  // Only the strategy goes into the cache; whatever else the answer carries is dropped here.
  auto read = fetch(session, stop);
  if (!read) return std::unexpected(std::move(read.error()));
  return json_form(read->strategy);
}

auto recent_org_strategy(AppState& state, const cloud::OrgSession& s, std::stop_token stop) {
  return recent_value(state, state.recent_org_strategy, s, &strategy_form<&remote::fetch_org_strategy>, stop);
}

auto recent_own_strategy(AppState& state, const cloud::OrgSession& s, std::stop_token stop) {
  return recent_value(state, state.recent_own_strategy, s, &strategy_form<&remote::fetch_own_strategy>, stop);
}

// The parts of a strategy's JSON form: the whole, each key, and each key of
// a key whose value is an object.
template <class Id, class Title>
void strategy_parts(const Json& form, Id id, Title title, std::vector<Found>& out) {
  // The whole comes first, even when the form is not an object. {"goals":{"reach":1},"voice":"x"}
  // gives "strategy", "goals", "goals.reach" and "voice". The listing stops at the second level,
  // which is as deep as part_at looks.
  out.push_back({Kind::strategy, id("strategy"), title("strategy"), "Strategy"});
  if (!form.is_object()) return;
  for (const auto& [key, value] : form.items()) {
    out.push_back({Kind::strategy, id(key), title(key), "Strategy"});
    if (!value.is_object()) continue;
    for (const auto& [inner, _] : value.items()) {
      const std::string path = key + "." + inner;
      out.push_back({Kind::strategy, id(path), title(path), "Strategy"});
    }
  }
}

Result<ReferencePage> list_strategies(AppState& state, const cloud::OrgSession& session, std::string_view query,
                                      const std::optional<std::string>& from, std::size_t limit,
                                      std::stop_token stop) {
  // All four reads are needed to build the list, so one failure fails it. They are given to
  // all_succeed together, and each takes the stop token it is handed there.
  auto read = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token s) { return recent_org_strategy(state, session, s); },
      [&](std::stop_token s) { return recent_own_strategy(state, session, s); },
      [&](std::stop_token s) { return recent_members(state, session, s); },
      [&](std::stop_token s) { return recent_me(state, session, s); });
  if (!read) return std::unexpected(std::move(read.error()));
  const auto& [org, own, members, me] = *read;
  std::vector<Found> candidates;
  strategy_parts(
      *org, [](std::string_view path) { return std::string(path); },
      [](std::string_view path) { return part_title(path); }, candidates);
  // The "mine" prefix keeps a member's own parts apart from the organisation's, which can have the
  // same paths: "goals" against "mine/goals".
  strategy_parts(
      *own, [](std::string_view path) { return path == "strategy" ? std::string("mine") : "mine/" + std::string(path); },
      [](std::string_view path) { return own_part_title(path); }, candidates);
  // The signed-in member is passed over, because their strategy is already listed as "mine".
  for (const auto& m : *members)
    if (m.userId != me->id) candidates.push_back({Kind::strategy, "member:" + m.userId, m.email + "'s strategy", "Strategy"});
  // Filtered before the page is cut, so a page is filled with matches only; the words are compared
  // with the title as shown.
  std::erase_if(candidates, [&](const Found& f) { return !cloud::matches_words(f.title, query); });
  return page_from(std::move(candidates), from, limit);
}

Result<ReferencePage> listing(AppState& state, Kind kind, std::string_view query,
                              const std::optional<std::string>& from, std::uint32_t limit, std::stop_token stop) {
  // Leads and assets are searched by calls that take the state or its cloud, so they are answered
  // before a session is asked for here.
  if (kind == Kind::lead) {
    search::Query q;
    q.search = search_of(query);
    q.cursor = from;
    q.limit = limit;
    auto page = list_leads(state, q, stop);
    if (!page) return std::unexpected(std::move(page.error()));
    ReferencePage out;
    for (const auto& lead : page->leads) out.found.push_back({Kind::lead, lead.id, lead_title(lead), lead.headline});
    out.next = std::move(page->next);
    return out;
  }
  if (kind == Kind::asset) {
    cloud::AssetFilter filter;
    filter.search = search_of(query);
    auto page = cloud::list_assets_page(state.cloud, filter, from, limit, stop);
    if (!page) return std::unexpected(std::move(page.error()));
    ReferencePage out;
    for (const auto& a : page->assets) out.found.push_back({Kind::asset, a.id, a.name, word_of(a.purpose)});
    out.next = std::move(page->next);
    return out;
  }
  // The settings come from a fixed table, so this kind can be listed without a session.
  if (kind == Kind::setting) {
    std::vector<Found> rows;
    for (const auto& row : setting_rows)
      if (cloud::matches_words(row.title, query))
        rows.push_back({Kind::setting, std::string(row.key), std::string(row.title), "Setting"});
    return page_from(std::move(rows), from, limit);
  }
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  std::vector<Found> items;
  switch (kind) {
    case Kind::idea: {
      cloud::IdeaFilter filter;
      filter.search = search_of(query);
      auto page = cloud::list_ideas_page(*session, filter, from, limit, stop);
      if (!page) return std::unexpected(std::move(page.error()));
      ReferencePage out;
      for (const auto& idea : page->ideas) {
        std::string title = idea_title_line(idea.body);
        std::optional<std::string> tags;
        // The names are joined as "launch, press". An idea without tags keeps no detail at all,
        // not an empty one.
        for (const auto& tag : idea.tags) tags = tags ? *tags + ", " + tag.name : tag.name;
        out.found.push_back({Kind::idea, idea.id, title.empty() ? "Untitled idea" : std::move(title), std::move(tags)});
      }
      out.next = std::move(page->next);
      return out;
    }
    case Kind::publication: {
      auto all = recent_publications(state, *session, stop);
      if (!all) return std::unexpected(std::move(all.error()));
      for (const auto& p : **all) {
        // The whole content is compared, not just the title, so a match may rest on words the row
        // does not show.
        if (!cloud::matches_words(p.content, query)) continue;
        std::string title = plovern_core::messages::title_of_text(p.content);
        items.push_back({Kind::publication, p.id, title.empty() ? "Untitled post" : std::move(title),
                         std::string(cloud::publication_status_label(p.status))});
      }
      break;
    }
    case Kind::channel: {
      auto all = recent_channels(state, *session, stop);
      if (!all) return std::unexpected(std::move(all.error()));
      // The platform's id is searched along with the title, so a channel can be found by either.
      for (const auto& c : **all)
        if (cloud::matches_words(channel_title(c) + " " + c.platform_id, query))
          items.push_back({Kind::channel, c.platform_id, channel_title(c), word_of(c.platform)});
      break;
    }
    case Kind::member: {
      auto all = recent_members(state, *session, stop);
      if (!all) return std::unexpected(std::move(all.error()));
      for (const auto& m : **all)
        if (cloud::matches_words(m.email, query)) items.push_back({Kind::member, m.userId, m.email, role_word(m.role)});
      break;
    }
    case Kind::strategy:
      // Returned directly, because list_strategies cuts its own page; going through page_from
      // again would look for the cursor in an empty list.
      return list_strategies(state, *session, query, from, limit, stop);
    default:
      break;
  }
  return page_from(std::move(items), from, limit);
}

// The phrase of an item that no longer exists.
std::string gone(std::string_view what) { return fmt::format("{} is gone: pick another, or write without it", what); }

using Snapshot = plovern_core::messages::Snapshot;

// The value at `strategy`, a key, or a key, a full stop and a key inside
// it; keys are looked up only in objects.
Result<Json> part_at(const Json& form, std::string_view path) {
  if (path == "strategy") return form;
  // Null goes in as well as out, so a missing first key passes through the second lookup without a
  // check between them.
  auto inside = [](const Json* in, std::string_view key) -> const Json* {
    if (!in || !in->is_object()) return nullptr;
    auto found = in->find(std::string(key));
    return found == in->end() ? nullptr : &*found;
  };
  // Only the first full stop divides the path: "goals.reach" looks for "reach" inside "goals".
  // Without one, the whole path is a single key.
  const auto dot = path.find('.');
  const Json* at = inside(&form, path.substr(0, dot));
  if (dot != std::string_view::npos) at = inside(at, path.substr(dot + 1));
  if (!at) return std::unexpected(gone("that part of the strategy"));
  return *at;
}

Result<Json> setting_data(AppState& state, std::string_view key, std::stop_token stop) {
  // These levels come from a call of their own, so the member's settings are not fetched for them.
  if (key == "importance") {
    auto levels = importance_levels(state, stop);
    if (!levels) return std::unexpected(std::move(levels.error()));
    return json_form(*levels);
  }
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto settings = remote::fetch_member_settings(*session, stop);
  if (!settings) return std::unexpected(std::move(settings.error()));
  const auto& s = *settings;
  Json data = Json::object();
  if (key == "instructions") {
    // An unset value is written as null and not left out, so the snapshot shows that there is
    // none.
    data["instructions"] = s.instructions ? Json(*s.instructions) : Json(nullptr);
  } else if (key == "engine") {
    data["model"] = plovern_core::json::to_json(s.model);
    data["effort"] = plovern_core::json::to_json(s.effort);
  } else if (key == "limits") {
    data["dailyLimit"] = s.daily_limit ? Json(*s.daily_limit) : Json(nullptr);
    data["autoReact"] = s.auto_react;
    data["autoRepost"] = s.auto_repost;
    data["scheduling"] = s.scheduling;
    data["pace"] = write_pace(s.pace);
  } else {
    // Every key not named above ends here, so a new row in setting_rows needs its own branch or it
    // would be read as the time zone.
    data["timeZone"] = s.time_zone;
  }
  return data;
}

// Takes apart the ids that list_strategies makes. The "member:" form is tested first; of the rest,
// "mine" and "mine/..." mean the member's own strategy, and anything else is a path in the
// organisation's.
Result<Snapshot> read_strategy(AppState& state, std::string_view id, std::stop_token stop) {
  if (id.starts_with("member:")) {
    const std::string user(id.substr(7));
    auto session = cloud::require_org_session(state.cloud);
    if (!session) return std::unexpected(std::move(session.error()));
    // The member list is read beside the strategy because the title needs the email, and because a
    // user no longer in it must be reported as gone.
    auto read = tasks::all_succeed<std::string>(
        stop, [&](std::stop_token s) { return remote::fetch_member_strategy(*session, user, s); },
        [&](std::stop_token s) { return cloud::fetch_members(*state.cloud, session->org, s); });
    if (!read) return std::unexpected(std::move(read.error()));
    const auto& [strategy, members] = *read;
    auto member = std::ranges::find(members, user, &cloud::Member::userId);
    if (member == members.end()) return std::unexpected(gone("that member"));
    auto data = json_form(strategy.strategy);
    if (!data) return std::unexpected(std::move(data.error()));
    return Snapshot{std::string(id), member->email + "'s strategy", std::move(*data), 0};
  }
  const bool own = id == "mine" || id.starts_with("mine/");
  // The five characters of "mine/" are cut off, so "mine/goals" looks up "goals". Plain "mine" has
  // no path and becomes "strategy", the name part_at knows for the whole.
  const std::string_view path = id == "mine" ? std::string_view("strategy") : own ? id.substr(5) : id;
  Result<Json> form;
  if (own) {
    auto read = load_own_strategy(state, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    form = json_form(read->strategy);
  } else {
    auto read = load_org_strategy(state, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    form = json_form(read->strategy);
  }
  if (!form) return std::unexpected(std::move(form.error()));
  auto part = part_at(*form, path);
  if (!part) return std::unexpected(std::move(part.error()));
  return Snapshot{std::string(id), own ? own_part_title(path) : part_title(path), std::move(*part), 0};
}

Result<Snapshot> read_item(AppState& state, Kind kind, std::string_view id, std::stop_token stop) {
  // Shared by the kinds whose record is kept as it was read. The time is left at 0 in each
  // Snapshot built here and in read_strategy; read_referenced writes it.
  auto snapshot = [&](std::string title, const auto& record) -> Result<Snapshot> {
    auto data = json_form(record);
    if (!data) return std::unexpected(std::move(data.error()));
    return Snapshot{std::string(id), std::move(title), std::move(*data), 0};
  };
  switch (kind) {
    case Kind::lead: {
      auto leads = fetch_leads_and_candidates(state, stop);
      if (!leads) return std::unexpected(std::move(leads.error()));
      // Looked up in the full list, so a lead removed after it was picked is reported as gone.
      auto lead = std::ranges::find((*leads)->leads, id, &models::leads::Lead::id);
      if (lead == (*leads)->leads.end()) return std::unexpected(gone("that lead"));
      return snapshot(lead_title(*lead), *lead);
    }
    case Kind::asset: {
      auto session = cloud::require_org_session(state.cloud);
      if (!session) return std::unexpected(std::move(session.error()));
      auto asset = remote::assets::fetch_asset(*session, id, stop);
      if (!asset) return std::unexpected(std::move(asset.error()));
      // Two failures are kept apart: the request itself failing above, and a request that
      // succeeded but found no asset.
      if (!*asset) return std::unexpected(std::string("there is no such asset: list_assets gives the library's"));
      return snapshot((*asset)->name, **asset);
    }
    case Kind::channel: {
      auto channels = fetch_channels(state, stop);
      if (!channels) return std::unexpected(std::move(channels.error()));
      auto channel = std::ranges::find(*channels, id, &plovern_core::channels::Channel::platform_id);
      if (channel == channels->end()) return std::unexpected(gone("that channel"));
      return snapshot(channel_title(*channel), *channel);
    }
    case Kind::member: {
      auto session = cloud::require_org_session(state.cloud);
      if (!session) return std::unexpected(std::move(session.error()));
      auto members = cloud::fetch_members(*state.cloud, session->org, stop);
      if (!members) return std::unexpected(std::move(members.error()));
      auto member = std::ranges::find(*members, id, &cloud::Member::userId);
      if (member == members->end()) return std::unexpected(gone("that member"));
      return snapshot(member->email, *member);
    }
    case Kind::setting: {
      // The id is checked against the table first, so setting_data is called only with a key that
      // has a row.
      auto row = std::ranges::find(setting_rows, id, &SettingRow::key);
      if (row == std::end(setting_rows)) return std::unexpected(gone("that setting"));
      auto data = setting_data(state, row->key, stop);
      if (!data) return std::unexpected(std::move(data.error()));
      return Snapshot{std::string(id), std::string(row->title), std::move(*data), 0};
    }
    case Kind::strategy:
      return read_strategy(state, id, stop);
    case Kind::idea:
      // Ideas and publications can be listed above but not read into a Snapshot here; both are
      // answered with an error.
      return std::unexpected(std::string("idea has a shape of its own"));
    case Kind::publication:
      break;
  }
  return std::unexpected(std::string("publication has a shape of its own"));
}

}  // namespace

Result<ReferencePage> list_referable(AppState& state, Kind kind, std::string_view query,
                                     const std::optional<std::string>& from, std::uint32_t limit,
                                     std::stop_token stop) {
  return listing(state, kind, query, from, limit, stop);
}

Result<ReferencePage> search_references(AppState& state, std::string query, std::optional<Kind> kind,
                                        std::optional<std::string> from, std::stop_token stop) {
  const std::string trimmed(plovern_core::unicode::trim(query));
  // Only a search of one kind can be continued: the mixed search below uses no cursor and gives
  // none back.
  if (kind) return list_referable(state, *kind, trimmed, from, 10, stop);
  // With nothing typed, just these two kinds are asked, for at most 10 rows. Any text adds six
  // kinds of 3 rows each, which makes at most 28.
  std::vector<std::pair<Kind, std::uint32_t>> chosen = {{Kind::idea, 5}, {Kind::publication, 5}};
  if (!trimmed.empty())
    for (Kind k : {Kind::lead, Kind::asset, Kind::channel, Kind::member, Kind::setting, Kind::strategy})
      chosen.emplace_back(k, 3);
  std::vector<std::move_only_function<Result<ReferencePage>()>> jobs;
  // The jobs hold the state and the trimmed text by reference, so both must live until wait_all
  // has returned. The kind, the limit and the stop token are copied into each job.
  for (const auto& [k, limit] : chosen)
    jobs.emplace_back([&state, &trimmed, stop, k, limit] {
      return list_referable(state, k, trimmed, std::nullopt, limit, stop);
    });
  auto results = tasks::wait_all(std::move(jobs));
  // The search fails only when every kind failed, and then with the first result's error. The list
  // is never empty, since two kinds are always chosen.
  if (std::ranges::none_of(results, [](const auto& r) { return r.has_value(); }))
    return std::unexpected(std::move(results.front().error()));
  ReferencePage page;
  for (auto& r : results) {
    // One kind failing must not cost the user the others, so it is written to stderr and left out.
    if (!r) {
      std::fprintf(stderr, "\"@\" left out a kind it could not search: %s\n", r.error().c_str());
      continue;
    }
    std::ranges::move(r->found, std::back_inserter(page.found));
  }
  return page;
}

Result<plovern_core::messages::Snapshot> read_referenced(AppState& state, Kind kind, std::string_view id,
                                                         std::int64_t taken_at, std::stop_token stop) {
  auto read = read_item(state, kind, id, stop);
  // The time is the caller's and is set only on a successful read; an error goes back unchanged.
  if (read) read->taken_at = taken_at;
  return read;
}

}  // namespace plovern_lib::state

/*
 * Merges an organisation's strategy and a member's into the brief of one task. make_brief drives
 * it: it copies what is the organisation's for any task, picks pillars, examples and voice through
 * the helpers above it, merges the style in three layers, and adds the parts that depend on the
 * task. Pillars have to be chosen before examples, which are filtered by them. The brief holds
 * copies, so neither strategy changes.
 */
#include "strategy/brief.h"

#include <algorithm>
#include <unordered_set>

#include "unicode/unicode.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(brief_::Task);
PLOVERN_JSON_CODEC(brief_::Author);
PLOVERN_JSON_CODEC(brief_::Brief);
}  // namespace plovern_core::json

namespace plovern_core::strategy::brief {
namespace {

// These overloads give add_up its key for each kind of list. They have to stay above it, because
// the template finds them by ordinary lookup and not through the namespaces of its arguments,
// style or std.
const std::string& key_of(const style::Language& l) {
  return l.code;
}
const std::string& key_of(const style::Preference& p) {
  return p.term;
}
const std::string& key_of(const std::string& s) {
  return s;
}

// The upper's list whole, then the lower's items whose key the upper lacks.
template <class T>
std::vector<T> add_up(const std::vector<T>& upper, const std::vector<T>& lower) {
  std::vector<T> out = upper;
  if (lower.empty()) return out;
  // Holds the upper's keys alone, so two lower items with one key both stay: upper Raseed with
  // lower RASEED, Payroll, payroll gives Raseed, Payroll, payroll.
  std::unordered_set<std::string> keys;
  for (const auto& item : upper) keys.insert(unicode::to_lower(key_of(item)));
  for (const auto& item : lower)
    if (!keys.contains(unicode::to_lower(key_of(item)))) out.push_back(item);
  return out;
}

// Asks whether the upper is set, not whether it is true or non-zero: an upper `false` beats a
// lower `true`.
template <class T>
std::optional<T> either(const std::optional<T>& upper, const std::optional<T>& lower) {
  return upper ? upper : lower;
}

// A member's post takes the picked pillars in the order of the picks, skipping ids the
// organisation lacks, then the member's own. If that leaves nothing, it falls back on the
// organisation's list with its shares.
std::vector<pillars::Pillar> pillars_for(const org::Strategy& org, const member::MemberStrategy& member,
                                         Task task) {
  if (task == Task::org_post) return org.pillars;
  if (task != Task::member_post) return {};
  std::vector<pillars::Pillar> out;
  for (const auto& pick : member.org_pillars) {
    const auto found = std::find_if(org.pillars.begin(), org.pillars.end(),
                                    [&](const pillars::Pillar& p) { return p.id == pick.id; });
    if (found == org.pillars.end()) continue;
    out.push_back(*found);
    // The pick's share replaces the organisation's on the copy, even when the pick has none:
    // growth at 30 picked with 60 becomes 60, and fear at 40 picked without a share ends with
    // none.
    out.back().share = pick.share;
  }
  out.insert(out.end(), member.pillars.begin(), member.pillars.end());
  if (out.empty()) return org.pillars;
  return out;
}

// Takes the member's examples first, then the organisation's, until there are MAX_EXAMPLES. One
// that names a pillar counts only if the brief has that pillar, so the empty list of a comment or
// reply lets through just those that name none.
std::vector<examples::Example> examples_for(const org::Strategy& org, const member::MemberStrategy& member,
                                            Task task, const std::vector<pillars::Pillar>& pillars) {
  std::vector<examples::Example> out;
  const auto consider = [&](const std::vector<examples::Example>& candidates) {
    for (const auto& e : candidates) {
      if (out.size() == MAX_EXAMPLES) return;
      const bool shows_ours = !e.pillar_id || std::any_of(pillars.begin(), pillars.end(), [&](const auto& p) {
        return p.id == *e.pillar_id;
      });
      if (shows_ours) out.push_back(e);
    }
  };
  if (task != Task::org_post) consider(member.examples);
  consider(org.examples);
  return out;
}

// Traits and situations are taken whole from one side, while the tone is chosen scale by scale: a
// member who sets only `serious` gets the organisation's other three.
voice::Voice voice_for(const org::Strategy& org, const member::MemberStrategy& member, Task task) {
  if (task == Task::org_post) return org.voice;
  const auto& m = member.voice;
  const auto& o = org.voice;
  voice::Voice out;
  out.traits = m.traits.empty() ? o.traits : m.traits;
  out.situations = m.situations.empty() ? o.situations : m.situations;
  out.tone.serious = either(m.tone.serious, o.tone.serious);
  out.tone.formal = either(m.tone.formal, o.tone.formal);
  out.tone.respectful = either(m.tone.respectful, o.tone.respectful);
  out.tone.matter_of_fact = either(m.tone.matter_of_fact, o.tone.matter_of_fact);
  return out;
}

}  // namespace

style::Style defaults(Task task) {
  style::Style s;
  if (is_post(task)) return s;
  s.length.comment = 400;
  s.hashtags = 0;
  s.links = style::Links::never;
  s.emoji = style::Emoji::mirror;
  s.mentions = false;
  return s;
}

// Built field by field, so a field added to style::Style is lost in the merge until it has a line
// here.
style::Style merge_style(const style::Style& upper, const style::Style& lower) {
  style::Style out;
  out.languages = add_up(upper.languages, lower.languages);
  out.prefer = add_up(upper.prefer, lower.prefer);
  out.avoid = add_up(upper.avoid, lower.avoid);
  out.emoji = either(upper.emoji, lower.emoji);
  out.hashtags = either(upper.hashtags, lower.hashtags);
  out.own_hashtags = add_up(upper.own_hashtags, lower.own_hashtags);
  out.links = either(upper.links, lower.links);
  out.mentions = either(upper.mentions, lower.mentions);
  out.length.comment = either(upper.length.comment, lower.length.comment);
  out.length.post = either(upper.length.post, lower.length.post);
  out.spelling = either(upper.spelling, lower.spelling);
  out.formatting = either(upper.formatting, lower.formatting);
  return out;
}

Brief make_brief(const org::Strategy& org, const member::MemberStrategy& member, Task task) {
  Brief b;
  b.task = task;
  b.positioning = org.positioning;
  b.audiences = org.audiences;
  b.messaging = org.messaging;
  b.pillars = pillars_for(org, member, task);
  b.examples = examples_for(org, member, task, b.pillars);
  b.voice = voice_for(org, member, task);

  // The conditional yields a temporary, and binding it to a const reference keeps it alive to the
  // end of the function.
  const style::Style& member_style = task == Task::org_post ? style::Style{} : member.style;
  b.style = merge_style(merge_style(org.style, member_style), defaults(task));
  // Defaults lose to a strategy's own setting, such as 3 hashtags, so these two are forced for a
  // comment or reply. Emoji and mentions stay as merged.
  if (!is_post(task)) {
    b.style.hashtags = 0;
    b.style.links = style::Links::never;
  }

  if (is_post(task)) {
    b.goals = org.goals;
    b.channels = org.channels;
    b.design_system = org.design_system;
  }
  if (task != Task::org_post)
    b.author = Author{member.role, member.expertise, member.facts, member.goals, member.instructions};
  return b;
}

}  // namespace plovern_core::strategy::brief

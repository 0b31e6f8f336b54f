/*
 * Runs eight jobs for one lead side by side and packs what they return into one LeadContext. Two
 * jobs have steps of their own: one reads the settings and then the knowledge, the other starts a
 * nested pair of strategy fetches on the stop token it was handed, so that a stop of the outer
 * group is passed on to them. Errors are wrapped as WriteError inside each job, because the group
 * carries a single error type.
 */
#include "desktop/writer/lead_context.h"

#include <algorithm>
#include <variant>

#include "desktop/cloud/requests.h"
#include "desktop/knowledge/store.h"
#include "desktop/remote/lead_history.h"
#include "desktop/remote/notes.h"
#include "desktop/remote/review.h"
#include "desktop/remote/strategy.h"
#include "desktop/result.h"
#include "desktop/skills/mirror.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"

namespace plovern_lib::writer {

namespace brief = plovern_core::strategy::brief;

namespace {

// Turns a plain string error into a WriteError of the message kind and moves the value through
// untouched.
template <class T>
std::expected<T, WriteError> as_message(Result<T> got) {
  if (!got) return std::unexpected(WriteError::message(std::move(got.error())));
  return std::move(*got);
}

// Like as_message for a job with nothing to return: the monostate fills its place among the
// results, where void could not stand.
std::expected<std::monostate, WriteError> as_done(Result<void> got) {
  if (got) return std::monostate{};
  return std::unexpected(WriteError::message(std::move(got.error())));
}

struct Briefed {
  brief::Brief brief;
  std::optional<std::string> strategy_id;
  std::optional<std::string> member_strategy_id;
};

Result<Briefed> make_lead_brief(const cloud::OrgSession& session, plovern_core::proposals::Kind kind,
                                std::stop_token stop) {
  // The group's error type is std::string here, as the fetches give it; the caller wraps it once
  // for the pair.
  auto both = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token s) { return remote::fetch_org_strategy(session, s); },
      [&](std::stop_token s) { return remote::fetch_own_strategy(session, s); });
  if (!both) return std::unexpected(std::move(both.error()));
  auto& [org, own] = *both;
  // Any kind other than reply is briefed as a comment.
  const auto task = kind == plovern_core::proposals::Kind::reply ? brief::Task::reply : brief::Task::comment;
  Briefed out{brief::make_brief(org.strategy, own.strategy, task), std::nullopt, std::nullopt};
  std::erase_if(out.brief.examples, [](const auto& example) { return !example.text; });
  // An id stays empty when its strategy has no version, which is not an error.
  if (org.version) out.strategy_id = org.version->id;
  if (own.version) out.member_strategy_id = own.version->id;
  return out;
}

}  // namespace

std::expected<LeadContext, WriteError> gather_lead_context(const cloud::OrgSession& session,
                                                           const Activity& activity,
                                                           plovern_core::proposals::Kind kind,
                                                           const KnowledgeStore& knowledge,
                                                           const SkillsStore& skills, std::stop_token stop) {
  auto all = tasks::all_succeed<WriteError>(
      stop,
      [&](std::stop_token s) {
        return as_message(remote::fetch_lead_feed(session, activity.lead_id, feed_limit, s));
      },
      [&](std::stop_token s) { return as_message(remote::fetch_lead_notes(session, activity.lead_id, s)); },
      [&](std::stop_token s) {
        return as_message(remote::fetch_lead_past(session, activity.lead_id, activity.id, past_limit, s));
      },
      // The knowledge is brought in step from the member's settings read
      // here, so the two never disagree and are read once.
      [&](std::stop_token s) -> std::expected<remote::MemberSettings, WriteError> {
        auto member = as_message(remote::fetch_member_settings(session, s));
        if (!member) return member;
        // Runs only after the settings have arrived, and hands back the settings it was given to
        // work from, which become this job's result.
        auto read = knowledge::read_knowledge(knowledge, session, std::move(*member), s);
        if (!read) return std::unexpected(WriteError::knowledge(std::move(read.error())));
        return std::move(*read);
      },
      [&](std::stop_token s) { return as_message(make_lead_brief(session, kind, s)); },
      [&](std::stop_token s) { return as_done(skills::mirror_org_skills(skills, session, s)); },
      [&](std::stop_token s) { return as_message(remote::fetch_org_settings(session, s)); },
      [&](std::stop_token s) { return as_message(remote::tags::fetch_tags(session, s)); });
  if (!all) return std::unexpected(std::move(all.error()));
  // The names follow the order of the jobs above, so a job added or moved there must be moved here
  // too; `mirrored` only holds the place of the skills job.
  auto& [feed, notes, past, member, briefed, mirrored, org, tags] = *all;
  // Filled by position, in the order of the struct's fields. The two strategy ids have the same
  // type, so swapping them would still compile.
  return LeadContext{std::move(feed),
                     std::move(notes),
                     std::move(past),
                     std::move(member),
                     std::move(briefed.brief),
                     std::move(briefed.strategy_id),
                     std::move(briefed.member_strategy_id),
                     std::move(org),
                     std::move(tags)};
}

}  // namespace plovern_lib::writer

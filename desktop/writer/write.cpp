/*
 * Carries one leased proposal from its context to a posted outcome. write_leased_proposal gathers
 * the lead's context, fills a Prepared with question, schema and pictures, lets run_attempts ask
 * Claude Code, and hands the result to post_outcome, as an answer or through post_failure. Its
 * return value tells whether an outcome was posted, not whether the answer was good. A stop is
 * checked between the long steps and once more before sending, and yields the stopped error rather
 * than a failure post. The checks, the post-or-reply flag and the ranking shape the schema and
 * later read the answer, so they must stay the same throughout.
 */
#include "desktop/writer/write.h"

#include <fmt/format.h>

#include <utility>

#include "desktop/agent/run.h"
#include "desktop/agent/system_prompt.h"
#include "desktop/cloud/requests.h"
#include "desktop/fetch/images.h"
#include "desktop/knowledge/store.h"
#include "desktop/skills/prompt_section.h"
#include "desktop/writer/answer_schema.h"
#include "desktop/writer/kept_messages.h"
#include "desktop/writer/prompt.h"
#include "desktop/writer/strategy_text.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::writer::Leased);
}  // namespace plovern_core::json

namespace plovern_lib::writer {

namespace json = plovern_core::json;
using plovern_core::proposals::Kind;

// The two prefixed kinds hold a bare reason that needs a lead-in; engine and message texts go out
// as they are.
std::string WriteError::sentence() const {
  switch (kind) {
    case Kind::refused:
      return fmt::format("The suggestions were refused: {}", text);
    case Kind::knowledge:
      return fmt::format("What you keep about yourself: {}", text);
    case Kind::engine:
    case Kind::message:
      break;
  }
  return text;
}

namespace {

// What a dropped write ends with; the writer task never posts or reads it.
WriteError stopped() {
  return WriteError::message(std::string(agent::stopped_text));
}

// Everything a write sends Claude Code and keeps in its transcript, built
// once and used unchanged by every attempt.
struct Prepared {
  agent::Question question;
  std::vector<std::string> image_addresses;
  std::vector<ranking::SelfCheck> checks;
  ranking::Ranking ranking;
  bool is_post = true;
};

// The answered activity is left out because answer_section presents it. It is skipped before the
// cap is tested, so it takes no place: from 45 entries that include it, the first 40 others are
// kept, in the feed's order.
std::vector<Activity> other_activities(const std::vector<Activity>& feed, const std::string& answered) {
  std::vector<Activity> out;
  for (const auto& activity : feed) {
    if (activity.id == answered) continue;
    if (out.size() == max_feed) break;
    out.push_back(activity);
  }
  return out;
}

// The kind decides first: a reply is answered as a comment whether or not the activity has a
// target. Otherwise a target marks the activity as a repost.
prompt::Section answer_section(const Leased& leased) {
  if (leased.proposal.kind == Kind::reply) return prompt::answer_comment_section(leased.activity);
  if (!leased.activity.target) return prompt::answer_post_section(leased.activity);
  return prompt::answer_repost_section(leased.activity);
}

// Fixed rules come first, then the strategy, then the knowledge and skills. Those last two appear
// under the same conditions that turn on read_tools in write_leased_proposal; change one side
// alone and the prompt may speak of files the model has no tools to open.
std::string system_prompt(const LeadContext& context, const knowledge::KnowledgeInventory& kept,
                          const skills::PromptSkills& skills) {
  std::vector<prompt::Section> sections = {prompt::role_text(),          prompt::your_answer_section(),
                                           prompt::language_section(),   prompt::your_pick_section(),
                                           prompt::notes_rule_section(), prompt::truth_section()};
  for (auto& section : prompt::build_strategy_sections(context.brief)) sections.push_back(std::move(section));
  if (!kept.empty()) sections.push_back(agent::knowledge_section(kept));
  if (!skills.entries.empty()) sections.push_back(agent::skills_section(skills));
  return prompt::join_sections(sections);
}

std::string question_text(const LeadContext& context, const Leased& leased) {
  const auto& activity = leased.activity;
  return prompt::join_sections(
      {prompt::lead_section(lead_display_name(activity), activity.lead_url, activity.lead_stage),
       prompt::lead_notes_section(context.notes), prompt::past_proposals_section(context.past),
       prompt::recent_activity_section(other_activities(context.feed, activity.id)), answer_section(leased)});
}

Json transcript_json(const Prepared& prepared, std::vector<Json> attempts) {
  const auto& q = prepared.question;
  Json folders = Json::array();
  for (const auto& folder : q.folders) folders.push_back(folder.string());
  Json tools = q.read_tools ? Json::array({"Read", "Grep", "Glob"}) : Json::array();
  Json list = Json::array();
  for (auto& attempt : attempts) list.push_back(std::move(attempt));
  return Json{{"system", q.system},         {"prompt", q.prompt},        {"images", prepared.image_addresses},
              {"schema", q.schema},         {"tools", std::move(tools)}, {"folders", std::move(folders)},
              {"attempts", std::move(list)}};
}

// The strategy ids come from the same context the prompt was built from, so the answer names the
// strategy it was written with.
Json answer_body(const std::string& lease, const ranking::AnswerContent& content, Json transcript,
                 const LeadContext& context) {
  Json choices = Json::array();
  for (const auto& choice : content.written)
    choices.push_back({{"text", choice.text}, {"reason", choice.reason}});
  return Json{{"lease", lease},
              {"summary", json::to_json(content.checked.summary)},
              {"suggestion", json::to_json(content.checked.suggestion)},
              {"choices", std::move(choices)},
              {"pick", content.pick},
              {"importance", json::to_json(content.importance)},
              {"tagIds", content.applied_tags},
              {"transcript", std::move(transcript)},
              {"strategyId", json::to_json(context.strategy_id)},
              {"memberStrategyId", json::to_json(context.member_strategy_id)}};
}

// The proposal's outcome call, "/proposals/{id}/answer" or ".../fail".
std::expected<void, WriteError> post_outcome(const cloud::OrgSession& session, const Leased& leased,
                                             std::string_view what, const Json& body, std::stop_token stop) {
  // The last gate before the network, so a stop that fires while the body is being built still
  // prevents the post.
  if (stop.stop_requested()) return std::unexpected(stopped());
  try {
    // What cannot go out as JSON text (a string that is not UTF-8) is named
    // here rather than thrown from the request.
    (void)body.dump();
  } catch (const std::exception& e) {
    return std::unexpected(WriteError::message(fmt::format("the answer can't be sent ({})", e.what())));
  }
  auto path = cloud::PathBuilder().word("proposals").id(leased.proposal.id).word(what).build();
  if (!path) return std::unexpected(WriteError::message("there is no such proposal"));
  auto sent = cloud::send_org_request(session, cloud::Method::post, *path, body, stop);
  if (!sent) return std::unexpected(WriteError::message(std::move(sent.error())));
  return {};
}

// Success here means the failure reached the server, so the caller gets no error for a write whose
// failure was reported.
std::expected<void, WriteError> post_failure(const cloud::OrgSession& session, const Leased& leased,
                                             const WriteError& error, Json transcript, std::stop_token stop) {
  const Json body{
      {"lease", leased.lease}, {"error", error.sentence()}, {"transcript", std::move(transcript)}};
  return post_outcome(session, leased, "fail", body, stop);
}

// The attempts: the accepted answer, or the failure to post; each run is
// recorded in `attempts` either way.
std::expected<ranking::AnswerContent, WriteError> run_attempts(const Prepared& prepared,
                                                               const LeadContext& context,
                                                               const WriteSetup& setup,
                                                               std::vector<Json>& attempts,
                                                               std::stop_token stop) {
  std::string last_refusal;
  for (int attempt = 1; attempt <= max_attempts; ++attempt) {
    // New for each attempt, so the byte cap counts per run and the messages of a refused run don't
    // end up in the next record.
    KeptMessages messages(max_kept_message_bytes);
    auto answer = agent::ask_claude_for_json(
        prepared.question, [&messages](const Json& event) { messages.add(event); }, stop, setup.question);
    // Comes before the answer is looked at: a run killed by the stop could otherwise be recorded
    // and posted as an engine failure.
    if (stop.stop_requested()) return std::unexpected(stopped());
    if (!answer) {
      attempts.push_back(build_stored_attempt(std::move(messages).take(), "failed", answer.error()));
      return std::unexpected(WriteError::engine(std::move(answer.error())));
    }
    // An answer passes two checks: it must be readable with the prepared checks and ranking, then
    // its choices must pass the lint against the brief. Either one can leave a refusal. A refused
    // first answer and a good second one give the records "refused" and "accepted".
    auto read =
        ranking::read_writer_answer(std::move(*answer), prepared.checks, prepared.is_post, prepared.ranking);
    std::optional<std::string> refusal;
    if (!read)
      refusal = std::move(read.error());
    else
      refusal = ranking::lint_written_choices(read->written, context.brief);
    if (!refusal) {
      attempts.push_back(build_stored_attempt(std::move(messages).take(), "accepted", std::nullopt));
      return std::move(*read);
    }
    // Goes into the record before the next line moves the text out; the latest refusal becomes the
    // error once the attempts run out.
    attempts.push_back(build_stored_attempt(std::move(messages).take(), "refused", *refusal));
    last_refusal = std::move(*refusal);
  }
  return std::unexpected(WriteError::refused(std::move(last_refusal)));
}

}  // namespace

std::string lead_display_name(const Activity& activity) {
  if (activity.lead_name) return *activity.lead_name;
  // "a/b/" and "a/b" both give "b". Just one trailing slash is removed, so "a/b//" ends in an
  // empty segment and falls back to the whole address.
  std::string_view url = activity.lead_url;
  if (url.ends_with('/')) url.remove_suffix(1);
  const auto slash = url.rfind('/');
  const std::string_view segment = slash == std::string_view::npos ? url : url.substr(slash + 1);
  return segment.empty() ? activity.lead_url : std::string(segment);
}

std::expected<void, WriteError> write_leased_proposal(const cloud::OrgSession& session,
                                                      const KnowledgeStore& knowledge,
                                                      const SkillsStore& skills_store, const Leased& leased,
                                                      const WriteSetup& setup, std::stop_token stop) {
  // A context error is returned without a post, unlike a knowledge error below, which is reported
  // with a null transcript because no run has taken place yet.
  auto context =
      gather_lead_context(session, leased.activity, leased.proposal.kind, knowledge, skills_store, stop);
  if (!context) return std::unexpected(std::move(context.error()));
  if (stop.stop_requested()) return std::unexpected(stopped());

  const auto skills = skills::skills_prompt_section(skills_store);
  auto kept = knowledge::read_knowledge_inventory(knowledge);
  if (!kept)
    return post_failure(session, leased, WriteError::knowledge(std::move(kept.error())), Json(), stop);

  Prepared prepared;
  auto& q = prepared.question;
  for (const auto& folder : knowledge::existing_knowledge_folders(knowledge)) q.folders.emplace_back(folder);
  if (!skills.entries.empty() && !skills.folder.empty()) q.folders.push_back(skills.folder);
  // Reading is switched on if either source has something, so with no knowledge and no skills the
  // model is asked without file tools.
  q.read_tools = !kept->empty() || !skills.entries.empty();
  q.system = system_prompt(*context, *kept, skills);
  q.prompt = question_text(*context, leased);
  q.working_folder = knowledge.folder;
  q.model = context->member_settings.model;
  q.effort = context->member_settings.effort;

  prepared.is_post = leased.proposal.kind != Kind::reply;
  prepared.ranking = {context->tags, context->org_settings.importance};
  prepared.checks = build_self_checks(context->brief, context->notes);
  // Built from the same three values that read_writer_answer gets later; a difference would have
  // the model fill in one shape and the reader expect another.
  q.schema = build_answer_schema(prepared.checks, prepared.is_post, build_ranking_parts(prepared.ranking));

  prepared.image_addresses = fetch::picture_addresses(leased.activity.media, max_images);
  // Without a client or addresses the question goes out with no pictures; addresses that were
  // found still land in the transcript.
  if (setup.http && !prepared.image_addresses.empty())
    q.images = fetch::fetch_post_images(*setup.http, prepared.image_addresses, stop, setup.allow_loopback);
  if (stop.stop_requested()) return std::unexpected(stopped());

  std::vector<Json> attempts;
  auto accepted = run_attempts(prepared, *context, setup, attempts, stop);
  // A stop drops even an accepted answer. run_attempts reports a stop it saw itself; this catches
  // one that fires just after.
  if (stop.stop_requested()) return std::unexpected(stopped());
  Json transcript = transcript_json(prepared, std::move(attempts));
  if (!accepted) return post_failure(session, leased, accepted.error(), std::move(transcript), stop);
  return post_outcome(session, leased, "answer",
                      answer_body(leased.lease, *accepted, std::move(transcript), *context), stop);
}

}  // namespace plovern_lib::writer

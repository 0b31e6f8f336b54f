/*
 * Answers one sent chat message from start to finish. run_chat_task calls run_chat_session and
 * turns whatever comes back, an answer, a compaction or an error sentence, into one message for
 * the chat. Within the session, reads run side by side first; the knowledge inventory and the
 * skills listing are looked at only after they succeed, and the prompt, folders and sandbox
 * settings are built from the results. The turn then resumes the chat's kept session or starts a
 * new one, whose id is saved once it has answered.
 */
#include "desktop/agent/chat_task.h"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/agent/system_prompt.h"
#include "desktop/knowledge/store.h"
#include "desktop/platform/random.h"
#include "desktop/remote/chats.h"
#include "desktop/remote/github.h"
#include "desktop/remote/settings.h"
#include "desktop/remote/worded.h"
#include "desktop/skills/bundled.h"
#include "desktop/skills/mirror.h"
#include "desktop/skills/prompt_section.h"
#include "desktop/skills/sandbox.h"
#include "desktop/tasks/joins.h"
#include "desktop/tasks/pool.h"
#include "json/json.h"

namespace plovern_lib::agent {

namespace fs = std::filesystem;
using plovern_core::github::Repository;
using plovern_core::messages::Role;

namespace {

// What the five reads of a turn gathered.
struct Gathered {
  std::optional<models::chats::Shown> chat;
  remote::MemberSettings settings;
  std::vector<Repository> repositories;
};

// Each job fills at most its own field of got, so the jobs need no lock between them. The jobs
// hold references to got and to the arguments, so none of these may go away before the jobs end.
// One failed read fails the whole gathering.
Result<Gathered> gather(ChatAgent& agent, const cloud::OrgSession& session, std::string_view chat_id,
                        std::stop_token stop) {
  Gathered got;
  using Ok = std::monostate;
  std::vector<tasks::Job<Ok, std::string>> reads;
  reads.emplace_back([&](std::stop_token s) -> Result<Ok> {
    auto shown = remote::fetch_chat_shown(session, chat_id, s);
    if (!shown) return std::unexpected(std::move(shown.error()));
    // A chat that doesn't exist is no error here: the field stays empty, and run_chat_session
    // words the failure.
    got.chat = std::move(*shown);
    return Ok{};
  });
  // The knowledge's read answers the member's settings it brought in step.
  reads.emplace_back([&](std::stop_token s) -> Result<Ok> {
    auto settings = knowledge::read_knowledge(*agent.knowledge, session, s);
    if (!settings) return std::unexpected(std::move(settings.error()));
    got.settings = std::move(*settings);
    return Ok{};
  });
  reads.emplace_back([&](std::stop_token s) -> Result<Ok> {
    auto listed = remote::take_answer(session, remote::github::request_repositories(session, s));
    if (!listed) return std::unexpected(std::move(listed.error()));
    got.repositories = std::move(listed->repositories);
    return Ok{};
  });
  reads.emplace_back([&](std::stop_token s) -> Result<Ok> {
    // Nothing goes into got: the result is left in agent.skills, which run_chat_session lists once
    // all reads have succeeded.
    auto mirrored = skills::mirror_org_skills(*agent.skills, session, s);
    if (!mirrored) return std::unexpected(std::move(mirrored.error()));
    return Ok{};
  });
  auto joined = tasks::all_succeed(std::move(reads), stop);
  if (!joined) return std::unexpected(std::move(joined.error()));
  return got;
}

// The system prompt of the turn.
std::string compose_system_prompt(const Gathered& got, const knowledge::KnowledgeInventory& view,
                                  const skills::PromptSkills& listed) {
  // The order of the prompt is set here: the sections from the instructions and the knowledge,
  // then the skills, then the repositories, which get a section only when there are some.
  auto sections = turn_prompt_sections(got.settings.instructions, view);
  for (auto& section : skills_prompt_sections(listed)) sections.push_back(std::move(section));
  if (!got.repositories.empty()) sections.push_back(repositories_section(got.repositories));
  return assemble_system_prompt(sections);
}

std::vector<fs::path> as_paths(const std::vector<std::string>& folders) {
  return {folders.begin(), folders.end()};
}

}  // namespace

Result<TurnAnswer> run_chat_session(ChatAgent& agent, std::string_view chat_id, std::string_view text,
                                    const std::vector<Image>& images, bool has_files, std::stop_token stop) {
  auto session = cloud::require_org_session(agent.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto got = gather(agent, *session, chat_id, stop);
  if (!got) return std::unexpected(std::move(got.error()));
  if (!got->chat) return std::unexpected(fmt::format("no chat with id {}", chat_id));

  const std::string& device = agent.cloud->device();
  std::optional<std::string> resumable;
  // Claude Code keeps its conversations on the computer that ran them, so an id is usable only
  // where it was made. The names must match exactly: a session kept by "Plovern on other" is
  // passed over on "Plovern on box", and the turn starts a new one.
  if (const auto& kept = got->chat->session; kept && kept->device == device) resumable = kept->id;

  auto view = knowledge::read_knowledge_inventory(*agent.knowledge);
  if (!view) return std::unexpected(std::move(view.error()));
  auto add_dirs = as_paths(knowledge::existing_knowledge_folders(*agent.knowledge));
  auto listed = skills::skills_prompt_section(*agent.skills);
  // This has to come before the folder is added and the prompt composed, so that a chat whose only
  // skill is the GitHub one still gets both.
  if (!got->repositories.empty()) {
    auto github = skills::write_bundled_github_skill(agent.skills->folder);
    if (!github) return std::unexpected(fmt::format("The GitHub skill can't be written: {}", github.error()));
    // A listed skill of the same name wins over the bundled one, so the prompt never gains a
    // second entry under that name.
    const bool named = std::ranges::any_of(listed.entries, [&](const auto& s) { return s.name == github->name; });
    if (!named) listed.entries.push_back(std::move(*github));
  }
  if (!listed.entries.empty()) add_dirs.push_back(listed.folder);
  // Scripts run only inside Claude Code's sandbox, and only when the listing
  // names a folder they may write.
  std::optional<std::string> sandbox;
  if (listed.scratch) {
    std::vector<fs::path> read{agent.knowledge->folder};
    // Copied before the scratch folder joins add_dirs: the sandbox gets that folder as its own
    // argument, apart from the ones to read.
    read.insert(read.end(), add_dirs.begin(), add_dirs.end());
    sandbox = plovern_core::json::dump(skills::build_sandbox_settings(*listed.scratch, read));
    add_dirs.push_back(*listed.scratch);
  }
  auto prompt = compose_system_prompt(*got, *view, listed);
  auto mcp = build_mcp_config();
  if (!mcp) return std::unexpected(std::move(mcp.error()));

  // The parts are only read by the two make functions, never moved from, because a lost
  // conversation makes a second turn out of the same ones.
  TurnParts parts{.work_folder = agent.knowledge->folder,
                  .add_dirs = std::move(add_dirs),
                  .has_knowledge = !view->empty(),
                  .has_skills = !listed.entries.empty(),
                  .has_files = has_files,
                  .system_prompt = std::move(prompt),
                  .text = std::string(text),
                  .images = images,
                  .mcp_config = std::move(*mcp),
                  .model = got->settings.model,
                  .effort = got->settings.effort,
                  .sandbox_settings = std::move(sandbox)};
  if (resumable) {
    auto answered = start_chat_turn(make_chat_turn(parts, *resumable), agent, chat_id, stop);
    if (answered) return std::move(*answered);
    const auto& error = answered.error();
    // Only a failure whose text begins with these words goes on to a new session. "Oops. No
    // conversation found" is reported as it is, since running the message again after another kind
    // of failure could repeat work already done.
    if (error.kind != EngineErrorKind::failed || !error.text.starts_with("No conversation found"))
      return std::unexpected(describe_engine_error(error));
  }
  // The id is chosen here and handed to the run, so it is known for saving without reading it from
  // the output.
  const auto fresh = platform::random_uuid();
  auto answered = start_chat_turn(make_new_chat_turn(parts, fresh), agent, chat_id, stop);
  if (!answered) return std::unexpected(describe_engine_error(answered.error()));
  // Asked for again because a turn can take long, and the sign-in may have changed meanwhile.
  auto again = cloud::require_org_session(agent.cloud);
  if (!again) return std::unexpected(std::move(again.error()));
  // Saved only after an answer, so a failed first run doesn't replace the session the chat had. If
  // the save fails, its error is returned in place of the answer.
  auto saved = remote::save_chat_session(*again, chat_id, models::chats::Session{fresh, device}, stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return std::move(*answered);
}

void run_chat_task(ChatTask task, const std::shared_ptr<ChatAgent>& agent, std::stop_token stop) {
  // A placeholder, since the type needs a value: both the try and the catch replace it.
  Result<TurnAnswer> outcome = std::unexpected(std::string());
  try {
    outcome = run_chat_session(*agent, task.chat_id, task.text, task.images, task.has_files, stop);
  } catch (...) {
    tasks::log_fault();
    // An exception becomes an ordinary error outcome, so it takes the same road to the chat as a
    // failure that was returned.
    outcome = std::unexpected(tasks::fault_sentence(tasks::current_fault_text()));
  }
  remote::MessageToPost last;
  if (!outcome) {
    last.role = Role::error;
    last.text = std::move(outcome.error());
  } else if (auto* answer = std::get_if<TurnText>(&*outcome)) {
    last.role = Role::claude;
    last.text = std::move(answer->text);
  } else {
    auto& compaction = std::get<TurnCompaction>(*outcome);
    last.role = Role::compaction;
    last.text = std::move(compaction.summary);
    last.compacted = plovern_core::messages::Compacted{compaction.before, compaction.after};
  }
  try {
    // Without a session there is nowhere to post, so the outcome is dropped. A failed post is
    // ignored as well: the chat was the only place to report it.
    if (auto session = cloud::require_org_session(agent->cloud))
      (void)remote::post_chat_message(*session, task.chat_id, last, stop);
  } catch (...) {
    tasks::log_fault();
  }
  // task.busy goes with the task: the mark is cleared, then the window told.
}

void start_chat_task(ChatTask task, std::shared_ptr<ChatAgent> agent) {
  // The closure owns the task and with it the busy mark, so dropping it unrun also destroys the
  // mark. It must be mutable for the task to be moved out, and its shared pointer keeps the agent
  // alive until the run ends.
  tasks::submit([task = std::move(task), agent = std::move(agent)](std::stop_token stop) mutable {
    run_chat_task(std::move(task), agent, stop);
  });
}

}  // namespace plovern_lib::agent

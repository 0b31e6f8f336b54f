/*
 * Runs the claude program for one turn and shows its tool calls in the chat while it works.
 * start_chat_turn sorts the events of each output line: answers, notes and compactions decide the
 * outcome, and the rest go through a channel to a writer task, where ToolMessages posts a message
 * when a tool starts and updates it when the result comes. Keys and tokens are taken out of a
 * tool's input before it is posted. The channel must be closed before the writer is waited for, or
 * that wait would never end.
 */
#include "desktop/agent/chat_turn.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <span>

#include "desktop/agent/run.h"
#include "desktop/agent/tool_records.h"
#include "desktop/cloud/secrets.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"

namespace plovern_lib::agent {

namespace fs = std::filesystem;
namespace json = plovern_core::json;

namespace {

// Copies everything, since the caller may build a second turn from the same parts. Knowledge,
// skills or files are each enough to turn on the read tools.
ChatTurn turn_from(const TurnParts& parts, bool resume, std::string session_id) {
  return ChatTurn{.resume = resume,
                  .session_id = std::move(session_id),
                  .work_folder = parts.work_folder,
                  .add_dirs = parts.add_dirs,
                  .read_tools = parts.has_knowledge || parts.has_skills || parts.has_files,
                  .system_prompt = parts.system_prompt,
                  .text = parts.text,
                  .images = parts.images,
                  .mcp_config = parts.mcp_config,
                  .model = parts.model,
                  .effort = parts.effort,
                  .sandbox_settings = parts.sandbox_settings};
}

// The events the turn hands its tool-message writer, first in first out,
// without bound: the turn never waits for the writer.
class EventChannel {
 public:
  void push(StreamEvent event) {
    {
      std::lock_guard hold(lock_);
      queue_.push_back(std::move(event));
    }
    // Notified after the lock is released, so the woken reader doesn't run straight into it.
    ready_.notify_one();
  }
  void close() {
    {
      std::lock_guard hold(lock_);
      // Events already queued stay there: pop still hands them out before it reports the end.
      closed_ = true;
    }
    ready_.notify_one();
  }
  // The next event; none once the channel is closed and empty.
  std::optional<StreamEvent> pop() {
    std::unique_lock hold(lock_);
    // The condition is checked under the lock before sleeping, so a push or close that came
    // earlier isn't missed, and a wakeup without cause goes back to waiting.
    ready_.wait(hold, [&] { return closed_ || !queue_.empty(); });
    // The wait is over, so an empty queue can only mean that the channel is closed.
    if (queue_.empty()) return std::nullopt;
    auto event = std::move(queue_.front());
    queue_.pop_front();
    return event;
  }

 private:
  std::mutex lock_;  // guards queue_ and closed_
  std::condition_variable ready_;
  std::deque<StreamEvent> queue_;
  bool closed_ = false;
};

// Closes the channel however the turn ends.
struct ClosesChannel {
  // Only a reference: the channel has to outlive this guard.
  EventChannel& channel;
  ~ClosesChannel() { channel.close(); }
};

// The tools whose result is read as an idea. Names are matched whole, so a tool missing here gets
// no attachment even if it returns one.
const std::set<std::string_view, std::less<>> idea_tools = {"get_idea", "add_idea", "move_idea", "update_idea"};
const std::set<std::string_view, std::less<>> publication_tools = {
    "get_publication",  "draft_publication",      "update_publication",       "schedule_publication",
    "unschedule_publication", "publish_now", "add_publication_medium", "remove_publication_medium"};

std::optional<plovern_core::messages::Attachment> idea_attachment(std::string_view content, std::int64_t now) {
  // Content that doesn't parse as an idea only costs the message its attachment; it is not an
  // error.
  auto idea = parse_idea(content);
  if (!idea) return std::nullopt;
  return plovern_core::messages::attached::Idea{idea_snapshot(*idea, now)};
}
std::optional<plovern_core::messages::Attachment> publication_attachment(std::string_view content,
                                                                         std::int64_t now) {
  auto publication = parse_publication(content);
  if (!publication) return std::nullopt;
  return plovern_core::messages::attached::Publication{publication_snapshot(*publication, now)};
}

}  // namespace

ChatTurn make_chat_turn(const TurnParts& parts, std::string session_id) {
  // The id must be that of a conversation Claude Code already has on this computer.
  return turn_from(parts, true, std::move(session_id));
}

ChatTurn make_new_chat_turn(const TurnParts& parts, std::string session_id) {
  // Here the caller picks the id, and the run creates the conversation under it.
  return turn_from(parts, false, std::move(session_id));
}

std::vector<std::string> chat_turn_args(const ChatTurn& turn, const fs::path& prompt_file) {
  std::vector<std::string> args{"--print",         "--input-format", "stream-json", "--output-format",
                                "stream-json",     "--verbose",      "--include-partial-messages"};
  for (auto& arg : model_args(turn.model, turn.effort)) args.push_back(std::move(arg));
  // A sandboxed turn needs the tools list even without knowledge, skills or files, because the
  // next line rewrites it.
  auto tools = allowed_tools(turn.read_tools || turn.sandbox_settings.has_value(), turn.add_dirs);
  // Counts on allowed_tools putting the value of --tools second. "Read,Grep,Glob" becomes
  // "Read,Grep,Glob,Bash", so scripts can run only in a turn that also passes sandbox settings.
  if (turn.sandbox_settings) tools[1] = "Read,Grep,Glob,Bash";
  for (auto& arg : tools) args.push_back(std::move(arg));
  // With the strict flag Claude Code uses only the MCP servers of this config and ignores those
  // configured elsewhere on the computer.
  for (const char* arg : {"--strict-mcp-config", "--mcp-config"}) args.emplace_back(arg);
  args.push_back(turn.mcp_config);
  // Allows the tools of the plovern server up front, since nobody can confirm a call during a
  // --print run.
  args.insert(args.end(), {"--allowedTools", "mcp__plovern", "--setting-sources", ""});
  if (turn.sandbox_settings) args.insert(args.end(), {"--settings", *turn.sandbox_settings});
  args.insert(args.end(), {"--system-prompt-file", prompt_file.string()});
  // The same id means different things under the two flags: one continues that conversation, the
  // other names a new one.
  args.push_back(turn.resume ? "--resume" : "--session-id");
  args.push_back(turn.session_id);
  return args;
}

namespace {

// What a record of a tool's input keeps as it was: its plain fields, each
// while it holds what that field reads (a text, a flag, or null), and the
// records nested in it, each kept the same way. Its secrets, and a plain
// field holding anything else, are stored as "(hidden)"; a field the record
// does not have is not stored at all, for its name may be the secret.
struct KeptShape {
  // Hidden whatever they hold, except null, which is kept because it gives nothing away.
  std::span<const std::string_view> secrets;
  std::span<const std::string_view> texts;
  std::span<const std::string_view> flags;
  // Looked at only when nested is set.
  std::string_view nested_name;
  // Points to another constant, so nothing is owned; null means the record has no inner record.
  const KeptShape* nested = nullptr;
};

constexpr std::string_view names_id[] = {"id"};
constexpr std::string_view names_name[] = {"name"};
constexpr std::string_view names_publishes[] = {"publishes"};
constexpr std::string_view names_token[] = {"token"};
constexpr std::string_view names_key[] = {"key"};
constexpr KeptShape token{
    .secrets = names_token, .texts = {}, .flags = {}, .nested_name = {}, .nested = nullptr};
constexpr KeptShape key{.secrets = names_key, .texts = {}, .flags = {}, .nested_name = {}, .nested = nullptr};
constexpr KeptShape new_key{
    .secrets = names_key, .texts = names_name, .flags = {}, .nested_name = {}, .nested = nullptr};
constexpr KeptShape key_change{.secrets = names_key,
                               .texts = names_name,
                               .flags = names_publishes,
                               .nested_name = {},
                               .nested = nullptr};
// For example, {"id":"k1","change":{"name":"Main","key":"abc"}} keeps "k1" and "Main", while "abc"
// is stored as hidden.
constexpr KeptShape changed_key{
    .secrets = {}, .texts = names_id, .flags = {}, .nested_name = "change", .nested = &key_change};

// The tools whose input holds a key or a token.
const KeptShape* secret_shape(std::string_view tool) {
  // A tool that takes a key or token must be listed here, since the input of an unlisted tool is
  // stored as it came.
  if (tool == "set_apify_token" || tool == "set_github_token") return &token;
  if (tool == "set_publora_key") return &key;
  if (tool == "add_publora_key") return &new_key;
  if (tool == "update_publora_key") return &changed_key;
  return nullptr;
}

bool named(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// A value given in place of the record may be the secret itself: all of it
// goes, as does every value in a place the record has no plain field for.
json::Json keep_plain(const KeptShape& shape, json::Json value) {
  const json::Json hidden = cloud::hidden_secret;
  if (!value.is_object()) return hidden;
  json::Json kept = json::Json::object();
  for (auto& [name, item] : value.items()) {
    // The inner value goes through the same rules, so a text given where the inner record belongs
    // is hidden whole.
    if (shape.nested && name == shape.nested_name) {
      kept[name] = keep_plain(*shape.nested, std::move(item));
    } else if (named(shape.secrets, name) || named(shape.texts, name) || named(shape.flags, name)) {
      // The type has to fit the field's list: a name holding "Main" is kept, a name holding 7 is
      // hidden, and a secret passes only as null.
      const bool plain = item.is_null() || (item.is_string() && named(shape.texts, name)) ||
                         (item.is_boolean() && named(shape.flags, name));
      kept[name] = plain ? std::move(item) : hidden;
    }
  }
  return kept;
}

}  // namespace

// The input of a tool without a shape is returned unchanged.
json::Json hide_tool_secrets(std::string_view tool, json::Json input) {
  const KeptShape* shape = secret_shape(tool);
  return shape ? keep_plain(*shape, std::move(input)) : input;
}

// The input is asked first, then the result. An input with "proposalId":"p1" gives p1 whatever the
// content says; otherwise content such as {"id":"p2","choices":[]} gives p2.
std::optional<std::string> tool_call_proposal(const json::Json& input, std::string_view content) {
  if (input.is_object()) {
    auto found = input.find("proposalId");
    if (found != input.end() && found->is_string()) return found->get<std::string>();
  }
  // Parsed without exceptions: text that isn't JSON yields a discarded value, which is no object
  // and so ends in no proposal.
  auto parsed = json::Json::parse(content, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  auto choices = parsed.find("choices");
  auto id = parsed.find("id");
  // An id alone proves little, as other records have one too; the list of choices beside it is
  // what marks a proposal.
  if (choices != parsed.end() && choices->is_array() && id != parsed.end() && id->is_string())
    return id->get<std::string>();
  return std::nullopt;
}

std::optional<plovern_core::messages::Attachment> tool_result_attachment(std::string_view tool,
                                                                         std::string_view content, bool is_error,
                                                                         std::int64_t now) {
  // A failed call's content is not read as a record, even if it would parse.
  if (is_error) return std::nullopt;
  if (idea_tools.contains(tool)) return idea_attachment(content, now);
  if (publication_tools.contains(tool)) return publication_attachment(content, now);
  return std::nullopt;
}

void ToolMessages::take(const StreamEvent& event, std::stop_token stop) {
  if (const auto* use = std::get_if<ToolUse>(&event)) {
    if (auto session = cloud::require_org_session(agent_.cloud)) {
      // Hidden before both uses, so neither the posted message nor the copy kept for the result
      // holds the secret.
      auto input = hide_tool_secrets(use->name, use->input);
      auto made = remote::post_tool_message(*session, chat_id_, use->name, input, stop);
      // Remembered only once the message exists, because its id is needed for the update. If the
      // post failed, the later result finds no entry and is skipped.
      if (made) started_[use->id] = Started{made->id, use->name, std::move(input)};
    }
  } else if (const auto* result = std::get_if<ToolResult>(&event)) {
    auto found = started_.find(result->tool_use_id);
    if (found != started_.end()) {
      // Taken out of the map before the update, so a second result for the same call changes
      // nothing.
      Started call = std::move(found->second);
      started_.erase(found);
      remote::ToolUpdate update{
          .status = result->is_error ? plovern_core::messages::ToolStatus::failed
                                     : plovern_core::messages::ToolStatus::done,
          .output = result->content,
          .proposal_id = tool_call_proposal(call.input, result->content),
          .attachments = {}};
      if (auto attachment = tool_result_attachment(call.name, result->content, result->is_error, agent_.setup.now()))
        update.attachments.push_back(std::move(*attachment));
      // The session is asked for at each event, as the sign-in can change during a turn. The
      // update's failure is ignored: a tool message that stays behind must not end the turn.
      if (auto session = cloud::require_org_session(agent_.cloud))
        (void)remote::update_tool_message(*session, call.message_id, update, stop);
    }
  } else {
    return;  // not a tool event
  }
  // Reached for every tool event, even when nothing could be posted.
  if (agent_.notify_changed) agent_.notify_changed({cloud::Topic::chats});
}

std::expected<TurnAnswer, EngineError> start_chat_turn(const ChatTurn& turn, ChatAgent& agent,
                                                       std::string_view chat_id, std::stop_token stop) {
  const auto& setup = agent.setup;
  auto channel = std::make_shared<EventChannel>();
  // The writer shares the channel and has its own copy of the chat id, but only borrows the agent,
  // so this function may not return while it runs.
  auto writer = tasks::spawn([channel, &agent, chat = std::string(chat_id), stop] {
    ToolMessages messages(agent, chat);
    while (auto event = channel->pop()) messages.take(*event, stop);
  });
  // Wrapped in a lambda so that every early return and exception passes through one place, where
  // the writer is then waited for.
  auto run = [&]() -> std::expected<TurnAnswer, EngineError> {
    // Closes when the lambda is left, which lets the writer finish the queued events and stop.
    ClosesChannel closes{*channel};
    auto folder = setup.prompt_folder ? Result<fs::path>(*setup.prompt_folder) : prompt_folder(setup.data_folder);
    if (!folder) return std::unexpected(EngineError::could_not_start(folder.error()));
    auto prompt = write_prompt_file(turn.system_prompt, *folder);
    if (!prompt) return std::unexpected(EngineError::could_not_start(prompt.error()));
    Invocation invocation{chat_turn_args(turn, prompt->path()), build_user_message_line(turn.text, turn.images),
                          turn.work_folder, setup.claude};
    std::optional<EngineError> error;
    std::optional<std::string> answer;
    std::optional<plovern_core::messages::Compacted> compacted;
    std::optional<std::string> note;
    auto ran = run_claude(
        invocation, setup.limits,
        [&](std::string_view, const LineEvents& events) {
          if (!events) {
            // The callback can't end the run from here, so the error is noted and judged once the
            // program has ended.
            error = events.error();
            return;
          }
          for (const auto& event : *events) {
            // A later event replaces an earlier one of its kind, so the last answer, compaction
            // and note count.
            if (const auto* a = std::get_if<Answer>(&event)) answer = a->text;
            else if (const auto* c = std::get_if<plovern_core::messages::Compacted>(&event)) compacted = *c;
            else if (const auto* n = std::get_if<Note>(&event)) note = n->text;
            else channel->push(event);
          }
        },
        stop);
    // The checks go by rank: a failed run first, then an unreadable line, even if an answer came
    // too, then the answer. A note counts only without an answer and together with a compaction,
    // as its summary.
    if (!ran) return std::unexpected(std::move(ran.error()));
    if (error) return std::unexpected(std::move(*error));
    if (answer) return TurnText{std::move(*answer)};
    if (note && !note->empty() && compacted)
      return TurnCompaction{std::move(*note), compacted->before, compacted->after};
    return std::unexpected(prefer_stderr(EngineError::unreadable("it ended without answering"), *ran));
  };
  std::optional<std::expected<TurnAnswer, EngineError>> outcome;
  std::exception_ptr fault;
  try {
    outcome.emplace(run());
  } catch (...) {
    // Held back rather than thrown on, because the writer has to be waited for first.
    fault = std::current_exception();
  }
  // The writer holds the agent: it ends before the turn does, a fault's way too.
  writer.get();
  // Goes on to run_chat_task, which turns it into the chat's error message.
  if (fault) std::rethrow_exception(fault);
  // Without a fault the emplace has succeeded, so the outcome is there.
  return std::move(*outcome);
}

}  // namespace plovern_lib::agent

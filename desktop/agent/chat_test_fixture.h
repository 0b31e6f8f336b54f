#pragma once

// A signed-in chat "c1" against the stand-in cloud with the stand-in
// `claude`: the five reads of a turn answer (no knowledge, no repositories,
// no skills), tool messages and the last message are stored, and every
// request, busy mark and "chats" notice is recorded.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "desktop/agent/chat_task.h"
#include "desktop/skills/test_skills.h"
#include "desktop/state/knowledge_fixture.h"
#include "testing/fake_claude.h"

namespace plovern_lib::testing {

inline constexpr const char* chat_record = R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})";

inline std::string shown_json(const std::string& session = "null") {
  return std::string(R"({"chat":)") + chat_record + R"(,"messages":[],"session":)" + session + "}";
}

inline std::string stored_message(std::string_view id, std::string_view role) {
  return R"({"id":")" + std::string(id) + R"(","chatId":"c1","role":")" + std::string(role) +
         R"(","text":"t","images":[],"createdAt":5})";
}

// Stream-JSON lines of the stand-in's scripts.
namespace lines {
inline std::string answer(std::string_view text) {
  return plovern_testing::fake::out(R"({"type":"result","is_error":false,"result":)" + Json(text).dump() + "}");
}
inline std::string tool_use(std::string_view id, std::string_view name, std::string_view input) {
  return plovern_testing::fake::out(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":")" +
                                    std::string(id) + R"(","name":")" + std::string(name) +
                                    R"(","input":)" + std::string(input) + "}]}}");
}
inline std::string tool_result(std::string_view id, std::string_view content, bool is_error = false) {
  return plovern_testing::fake::out(R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":")" +
                                    std::string(id) + R"(","content":)" + Json(content).dump() +
                                    R"(,"is_error":)" + (is_error ? "true" : "false") + "}]}}");
}
}  // namespace lines

class ChatTest : public KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    serve_chat_routes();
    std::filesystem::create_directories(folder.path() / "prompts");
    agent = state->agent;
    agent->skills = std::make_shared<SkillsStore>(folder.path() / "skills", folder.path() / "scratch");
    std::filesystem::create_directories(agent->skills->folder);
    agent->notify_changed = [this](const cloud::Topics& topics) {
      for (auto topic : topics)
        if (topic == cloud::Topic::chats) ++chats_told;
    };
    agent->setup.claude = claude.program();
    agent->setup.prompt_folder = folder.path() / "prompts";
    agent->setup.now = [] { return std::int64_t{1'700}; };
  }

  // What a turn reads and writes, each answering as it should.
  void serve_chat_routes() {
    serve_settings({});
    serve_kept({}, {});
    serve("GET", "/v1/orgs/o1/repositories", plovern_testing::Reply::json(200, R"({"repositories":[]})"));
    serve("GET", "/v1/orgs/o1/skills", plovern_testing::Reply::json(200, skills::testing::skills_json({})));
    serve("GET", "/v1/orgs/o1/chats/c1", plovern_testing::Reply::json(200, shown_json()));
    serve("POST", "/v1/orgs/o1/chats/c1/tools", [this](const plovern_testing::Recorded&) {
      return plovern_testing::Reply::json(200, stored_message("tm" + std::to_string(++tools_made), "tool"));
    });
    serve("POST", "/v1/orgs/o1/chats/c1/messages",
          plovern_testing::Reply::json(200, stored_message("m9", "claude")));
    serve("PUT", "/v1/orgs/o1/chats/c1/session", plovern_testing::Reply::json(204, ""));
  }

  // Runs one turn's task to its end, as sending marks and starts it.
  void run_task(std::string text = "Hello", bool has_files = false) {
    ASSERT_TRUE(mark_chat_busy(*agent, "c1"));
    agent::run_chat_task(agent::ChatTask{"c1", std::move(text), {}, has_files, BusyMark(agent, "c1")}, agent);
  }
  // The bodies of the requests with this method and path, parsed.
  std::vector<Json> bodies(std::string_view method, std::string_view path) const {
    std::vector<Json> out;
    for (const auto& r : server.requests())
      if (r.method == method && r.path() == path) out.push_back(Json::parse(r.body));
    return out;
  }
  std::vector<std::string> argv(std::size_t run) const {
    std::vector<std::string> out;
    const auto records = claude.records();
    for (const auto& a : records.at(run)["argv"]) out.push_back(a.get<std::string>());
    return out;
  }
  // The value after `flag` in a run's arguments.
  std::string after(std::size_t run, std::string_view flag) const {
    auto args = argv(run);
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == flag) return args[i + 1];
    return "(absent)";
  }

  plovern_testing::FakeClaude claude;
  std::shared_ptr<ChatAgent> agent;  // the state's
  std::atomic<int> tools_made = 0;
  std::atomic<int> chats_told = 0;
};

}  // namespace plovern_lib::testing

// A chat's heavy paths against the stand-in cloud: 1,000 tool calls through
// the tool-message writer (a created message and its result each, every
// other one a publication read back as its snapshot), and a send carrying
// ten 700 KB images and ten 10 MB files up to the start of its turn, the
// files kept on disk.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "desktop/agent/chat_turn.h"
#include "desktop/platform/base64.h"
#include "desktop/remote/chats.h"
#include "desktop/state/chat_send.h"
#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib;
using plovern_testing::Reply;

constexpr const char* bench_message = R"({"id":"m1","chatId":"c1","role":"tool","text":"t","images":[],"createdAt":5})";
constexpr const char* bench_publication =
    R"({"id":"p1","status":"draft","content":"Hiring is a team sport.","channels":["linkedin-1"],)"
    R"("media":[{"id":"md1","ready":true,"name":"deck.pdf"}],"posts":[],"refIds":[],"tags":[],)"
    R"("scheduledAt":null,"firstComment":null,"ideaId":null,"createdBy":"u1"})";

struct Signed {
  plovern_testing::CloudServer server;
  std::shared_ptr<AppState> state;
};

std::unique_ptr<Signed> signed_in() {
  auto s = std::make_unique<Signed>();
  s->server.on("POST", "/v1/orgs/o1/chats/c1/tools", Reply::json(200, bench_message));
  s->server.on("PUT", "/v1/orgs/o1/messages/m1/tool", Reply::json(204, ""));
  auto store = std::make_unique<cloud::MemorySessionStore>();
  (void)store->save(cloud::Saved{"tok", "o1"});
  auto conn = std::make_shared<cloud::CloudConnection>(
      s->server.url(), [](cloud::LogLevel, std::string_view, std::string_view, const Json&) {});
  s->state = testing::make_test_state(std::make_shared<CloudClient>(conn, "bench", std::move(store)));
  return s;
}

void thousand_tool_calls(benchmark::State& bench) {
  auto s = signed_in();
  for (auto _ : bench) {
    agent::ToolMessages writer(*s->state->agent, "c1");
    for (int i = 0; i < 1000; ++i) {
      const bool publication = i % 2 == 0;
      const std::string id = fmt::format("t{}", i);
      writer.take(agent::ToolUse{id, publication ? "get_publication" : "list_leads", Json::object()});
      writer.take(agent::ToolResult{id, publication ? bench_publication : "[]", false});
    }
  }
}
BENCHMARK(thousand_tool_calls)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stored message as the server answers the post of ten images and ten
// files, their ids given. It is written once: the server's own reading of
// the 133 MB body is no cost of the send.
std::string stored_send() {
  Json files = Json::array();
  Json images = Json::array();
  for (int i = 0; i < 10; ++i) {
    files.push_back({{"id", fmt::format("f{}", i)}, {"name", fmt::format("file{}.bin", i)},
                     {"mediaType", "application/octet-stream"}, {"bytes", 10 << 20}});
    images.push_back({{"id", fmt::format("img{}", i)}, {"mediaType", "image/png"}});
  }
  return Json{{"id", "m1"}, {"chatId", "c1"}, {"role", "user"}, {"text", "Look at these."},
              {"images", images}, {"files", files}, {"createdAt", 5}}.dump();
}

// A message as sent (or posted): ten images of 700 KB and ten files of 10 MB.
template <class Message>
Message ten_images_and_ten_files() {
  Message message;
  message.text = "Look at these.";
  const auto image = platform::encode_base64(std::string(716'800, '\x89'));
  const auto file = platform::encode_base64(std::string(10 << 20, 'f'));
  for (int i = 0; i < 10; ++i) {
    message.images.push_back({"image/png", image});
    message.files.push_back({fmt::format("file{}.bin", i), "application/octet-stream", file});
  }
  return message;
}

void send_ten_images_and_ten_files(benchmark::State& bench) {
  auto s = signed_in();
  s->server.on("GET", "/v1/orgs/o1/chats/c1",
               Reply::json(200, R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[]})"));
  s->server.on("POST", "/v1/orgs/o1/chats/c1/messages", Reply::json(200, stored_send()));
  plovern_lib::testing::TestFolder folder;
  s->state->knowledge->folder = folder.path() / "knowledge";
  // No Claude Code here: each turn ends at once, its error stored.
  s->state->agent->setup.claude = folder.path() / "no-claude";
  const auto message = ten_images_and_ten_files<state::MessageToSend>();
  for (auto _ : bench) {
    // A caller hands over the message it read; the copy is made beforehand.
    bench.PauseTiming();
    auto handed = message;
    bench.ResumeTiming();
    auto sent = state::send_chat_message(*s->state, "c1", std::move(handed));
    if (!sent) bench.SkipWithError(sent.error().c_str());
    bench.PauseTiming();
    while (is_chat_answering(*s->state->agent, "c1")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bench.ResumeTiming();
  }
}
BENCHMARK(send_ten_images_and_ten_files)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: the same message posted alone, with nothing checked, decoded
// or kept and no turn; what the stand-in's reading of the body costs any
// send of it.
void post_the_same_message_alone(benchmark::State& bench) {
  auto s = signed_in();
  s->server.on("POST", "/v1/orgs/o1/chats/c1/messages", Reply::json(200, stored_send()));
  const auto post = ten_images_and_ten_files<remote::MessageToPost>();
  auto session = cloud::require_org_session(s->state->cloud);
  if (!session) bench.SkipWithError(session.error().c_str());
  for (auto _ : bench) {
    auto posted = remote::post_chat_message(*session, "c1", post);
    if (!posted) bench.SkipWithError(posted.error().c_str());
  }
}
BENCHMARK(post_the_same_message_alone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

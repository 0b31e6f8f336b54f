// A chat's heavy paths against the stand-in cloud: 1,000 tool calls through
// the tool-message writer (a created message and its result each, every
// other one a publication read back as its snapshot), and a send carrying
// ten 700 KB images and ten 10 MB files up to the start of its turn, the
// files kept on disk. Each runs against the stand-in cloud and again
// against a lean peer that drops bodies as they arrive, so the stand-in's
// own cost can be told from ours.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <chrono>
#include <thread>
#include <vector>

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


// A lean peer for the send: it reads each request's body in large pieces
// and drops it, then answers from a fixed table. The stand-in cloud keeps
// every body and reads it 4 KB at a time, which for a 133 MB post costs more
// than the whole send; a real server reads at the network's pace.
class LeanPeer {
 public:
  using Answer = std::pair<int, std::string>;
  explicit LeanPeer(std::function<Answer(std::string_view method, std::string_view path)> answer)
      : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    accepting_ = std::thread([this] {
      while (true) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        connections_.emplace_back([this, fd] { serve(fd); });
      }
    });
  }
  ~LeanPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    accepting_.join();
    for (auto& c : connections_) c.join();
  }
  std::string url() const { return fmt::format("http://127.0.0.1:{}", port_); }
  // Requests answered 2xx so far: a run that failed its requests would be
  // quick for the wrong reason.
  int answered() const { return answered_.load(); }

 private:
  void serve(int fd) {
    std::string held;
    std::vector<char> buffer(1 << 20);
    while (true) {
      std::size_t end;
      while ((end = held.find("\r\n\r\n")) == std::string::npos) {
        const auto got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) return (void)::close(fd);
        held.append(buffer.data(), static_cast<std::size_t>(got));
      }
      const std::string head = held.substr(0, end);
      held.erase(0, end + 4);
      const auto method_end = head.find(' ');
      const auto path_end = head.find(' ', method_end + 1);
      std::string path = head.substr(method_end + 1, path_end - method_end - 1);
      if (const auto query = path.find('?'); query != std::string::npos) path.resize(query);
      std::size_t length = 0;
      std::string lower = head;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::stoull(lower.substr(at + 17));
      std::size_t dropped = std::min(length, held.size());
      held.erase(0, dropped);
      while (dropped < length) {
        const auto got = ::read(fd, buffer.data(), std::min(buffer.size(), length - dropped));
        if (got <= 0) return (void)::close(fd);
        dropped += static_cast<std::size_t>(got);
      }
      const auto [status, body] = answer_(head.substr(0, method_end), path);
      if (status < 300) ++answered_;
      const auto reply = fmt::format("HTTP/1.1 {} X\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}",
                                     status, body.size(), body);
      for (std::size_t sent = 0; sent < reply.size();) {
        const auto put = ::write(fd, reply.data() + sent, reply.size() - sent);
        if (put <= 0) return (void)::close(fd);
        sent += static_cast<std::size_t>(put);
      }
    }
  }

  std::function<Answer(std::string_view, std::string_view)> answer_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread accepting_;
  std::vector<std::thread> connections_;
  std::atomic<int> answered_ = 0;
};

struct Signed {
  plovern_testing::CloudServer server;
  std::shared_ptr<AppState> state;
};

// A state signed in to the server at `url`.
std::shared_ptr<AppState> signed_in_to(const std::string& url) {
  auto store = std::make_unique<cloud::MemorySessionStore>();
  (void)store->save(cloud::Saved{"tok", "o1"});
  auto conn = std::make_shared<cloud::CloudConnection>(
      url, [](cloud::LogLevel, std::string_view, std::string_view, const Json&) {});
  return testing::make_test_state(std::make_shared<CloudClient>(conn, "bench", std::move(store)));
}

std::unique_ptr<Signed> signed_in() {
  auto s = std::make_unique<Signed>();
  s->server.on("POST", "/v1/orgs/o1/chats/c1/tools", Reply::json(200, bench_message));
  s->server.on("PUT", "/v1/orgs/o1/messages/m1/tool", Reply::json(204, ""));
  s->state = signed_in_to(s->server.url());
  return s;
}

void write_thousand_tool_calls(AppState& state) {
  agent::ToolMessages writer(*state.agent, "c1");
  for (int i = 0; i < 1000; ++i) {
    const bool publication = i % 2 == 0;
    const std::string id = fmt::format("t{}", i);
    writer.take(agent::ToolUse{id, publication ? "get_publication" : "list_leads", Json::object()});
    writer.take(agent::ToolResult{id, publication ? bench_publication : "[]", false});
  }
}

void thousand_tool_calls(benchmark::State& bench) {
  auto s = signed_in();
  for (auto _ : bench) write_thousand_tool_calls(*s->state);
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

// Times sends of the ten images and ten files, each to the start of its turn.
void time_sends(benchmark::State& bench, AppState& state, const plovern_lib::testing::TestFolder& folder) {
  state.knowledge->folder = folder.path() / "knowledge";
  // No Claude Code here: each turn ends at once, its error stored.
  state.agent->setup.claude = folder.path() / "no-claude";
  const auto message = ten_images_and_ten_files<state::MessageToSend>();
  for (auto _ : bench) {
    // A caller hands over the message it read; the copy is made beforehand.
    bench.PauseTiming();
    auto handed = message;
    bench.ResumeTiming();
    auto sent = state::send_chat_message(state, "c1", std::move(handed));
    // A skipped run may neither pause nor resume its timer again.
    if (!sent) {
      bench.SkipWithError(sent.error().c_str());
      break;
    }
    bench.PauseTiming();
    while (is_chat_answering(*state.agent, "c1")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bench.ResumeTiming();
  }
}

void send_ten_images_and_ten_files(benchmark::State& bench) {
  auto s = signed_in();
  s->server.on("GET", "/v1/orgs/o1/chats/c1",
               Reply::json(200, R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[]})"));
  s->server.on("POST", "/v1/orgs/o1/chats/c1/messages", Reply::json(200, stored_send()));
  plovern_lib::testing::TestFolder folder;
  time_sends(bench, *s->state, folder);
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
  if (!session) {
    bench.SkipWithError(session.error().c_str());
    return;
  }
  for (auto _ : bench) {
    auto posted = remote::post_chat_message(*session, "c1", post);
    if (!posted) bench.SkipWithError(posted.error().c_str());
  }
}
BENCHMARK(post_the_same_message_alone)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lean peer's table: the chat, the message post and the tool messages;
// anything else is a 404.
LeanPeer::Answer lean_table(std::string_view method, std::string_view path, const std::string& stored) {
  if (method == "GET" && path == "/v1/orgs/o1/chats/c1")
    return {200, R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[]})"};
  if (method == "POST" && path == "/v1/orgs/o1/chats/c1/messages") return {200, stored};
  if (method == "POST" && path == "/v1/orgs/o1/chats/c1/tools") return {200, bench_message};
  if (method == "PUT" && path == "/v1/orgs/o1/messages/m1/tool") return {204, ""};
  return {404, R"({"error":"no such route here"})"};
}

// The same 1,000 tool calls against the lean peer: the writer's own cost.
void thousand_tool_calls_to_a_lean_peer(benchmark::State& bench) {
  const std::string stored = stored_send();
  LeanPeer peer([&](std::string_view method, std::string_view path) { return lean_table(method, path, stored); });
  auto state = signed_in_to(peer.url());
  for (auto _ : bench) write_thousand_tool_calls(*state);
  bench.counters["answered_2xx"] = benchmark::Counter(peer.answered(), benchmark::Counter::kAvgIterations);
  state.reset();
}
BENCHMARK(thousand_tool_calls_to_a_lean_peer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same send against the lean peer: what the send itself costs when the
// server reads the body as fast as the loopback carries it.
void send_to_a_lean_peer(benchmark::State& bench) {
  const std::string stored = stored_send();
  LeanPeer peer([&](std::string_view method, std::string_view path) { return lean_table(method, path, stored); });
  auto state = signed_in_to(peer.url());
  plovern_lib::testing::TestFolder folder;
  time_sends(bench, *state, folder);
  bench.counters["answered_2xx"] = benchmark::Counter(peer.answered(), benchmark::Counter::kAvgIterations);
  state.reset();
}
BENCHMARK(send_to_a_lean_peer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Saves sent under an edit key are carried to their end by the HTTP
// client's own thread: a caller that gives up answers at once and leaves,
// while the key stays held until the save has ended; a stop before the save
// is sent sends nothing; the connection's end aborts what is still carried.
// A save whose caller waits is never behind given-up ones or (a JSON save)
// behind uploads, its limit counts from when it was handed over, and past
// the bound of given-up saves the one given up is cut off.

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/requests.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/tasks/keyed_gate.h"
#include "testing/closing_front.h"
#include "testing/eventually.h"

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;
using plovern_lib::testing::eventually;
using plovern_testing::Reply;
using namespace std::chrono_literals;

using Kind = CarriedKind;

struct Save {
  Kind kind = Kind::json;
  std::string path;
  std::string key;
  // A JSON save's limit (an upload's is the client's).
  std::chrono::milliseconds timeout = 20s;
  Secrets secrets = {};
};
// What a save answered: the id its answer holds.
using Saved = std::expected<std::string, CloudError>;

// One save, sent holding its edit key, through the road that logs it.
Saved save_holding(tasks::KeyedGate& gate, CloudConnection& conn, const Save& save, std::stop_token stop,
                   std::function<void(std::uint64_t)> progress = {}) {
  auto held = gate.enter(save.key, {});
  if (save.kind == Kind::json) {
    Json body{{"v", 1}};
    for (const auto& secret : save.secrets) body["secret"] = secret;
    CloudRequest request{body, save.timeout, Method::put, save.path, test_token, save.secrets};
    auto answer = send_cloud_request(conn, request, stop);
    if (!answer) return std::unexpected(answer.error());
    return Json::parse(answer->body).value("id", "");
  }
  auto answer = upload_cloud_json<Thing>(conn, Method::post, save.path, test_token, "application/zip",
                                         std::string(600'000, 'z'), std::move(progress), stop);
  if (!answer) return std::unexpected(answer.error());
  return answer->id;
}

class CarriedWrites : public CloudTest, public ::testing::WithParamInterface<Kind> {
 protected:
  CarriedWrites() {
    Reply held = Reply::json(200, R"({"id":"s1"})");
    held.hold = true;
    server.on(method(), "/held", held);
    // A refusal that quotes what it was sent: the save's secret (an
    // upload carries none) and the session token.
    Reply refused = Reply::refusal(422, "no saving " + std::string(secret) + " for " + test_token);
    refused.hold = true;
    server.on(method(), "/refused", refused);
  }
  Saved save(const std::string& path, std::stop_token stop,
             std::function<void(std::uint64_t)> progress = {}) {
    return save_holding(gate, *conn, Save{GetParam(), path, "idea/i1", 20s, {secret}}, stop,
                        std::move(progress));
  }
  static constexpr const char* secret = "pw-hunter2";
  ~CarriedWrites() override { server.release_held(); }
  const char* method() const { return GetParam() == Kind::json ? "PUT" : "POST"; }
  tasks::KeyedGate gate;
};

TEST_P(CarriedWrites, ACallerThatGivesUpLeavesAtOnceAndTheKeyWaitsForTheSave) {
  std::stop_source stop;
  std::atomic<std::size_t> progress_after_leaving{0};
  std::atomic<bool> left{false};
  auto caller = std::async(std::launch::async, [&] {
    return save("/held", stop.get_token(), [&](std::uint64_t) {
      if (left) ++progress_after_leaving;
    });
  });
  ASSERT_TRUE(server.wait_for_requests(1));
  stop.request_stop();
  // The save is held by the cloud for as long as the test likes: the caller
  // does not wait for it.
  ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
  left = true;
  EXPECT_EQ(caller.get().error(), stopped_error());
  EXPECT_TRUE(gate.held("idea/i1")) << "the key went before the save ended";
  EXPECT_EQ(conn->http().carried(), 1u);

  // The next holder waits for the save's end, then goes on.
  auto next = std::async(std::launch::async, [&] { return gate.enter("idea/i1", {}).has_value(); });
  EXPECT_TRUE(eventually([&] { return gate.waiting() == 1; }));
  server.release_held();
  ASSERT_EQ(next.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(next.get());
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == 0; }));
  EXPECT_EQ(server.count(method(), "/held"), 1u);
  EXPECT_EQ(progress_after_leaving.load(), 0u);
}

TEST_P(CarriedWrites, ACallerThatWaitsGetsTheAnswer) {
  server.release_held();
  auto outcome = save("/held", {});
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome, "s1");
  EXPECT_FALSE(gate.held("idea/i1"));
  EXPECT_EQ(conn->http().carried(), 0u);
  // Its one line, the caller's.
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].event, "api-answered");
  EXPECT_FALSE(lines[0].context.contains("carried"));
}

// The carrier tells that the caller left, once it knows the save goes on,
// and then the save's own end, secrets cut as the caller's line cuts them.
TEST_P(CarriedWrites, ALeftSaveIsToldOnceAsLeftAndOnceAtItsEnd) {
  std::stop_source stop;
  auto caller = std::async(std::launch::async, [&] { return save("/refused", stop.get_token()); });
  ASSERT_TRUE(server.wait_for_requests(1));
  stop.request_stop();
  EXPECT_EQ(caller.get().error(), stopped_error());
  ASSERT_TRUE(eventually([&] { return !log.all().empty(); }));
  auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_EQ(lines[0].event, "api-left");
  EXPECT_EQ(lines[0].level, LogLevel::info);
  EXPECT_EQ(lines[0].message,
            std::string(method()) + " /refused: its caller gave up; the save goes on without it");
  EXPECT_EQ(lines[0].context["method"], method());
  EXPECT_EQ(lines[0].context["path"], "/refused");
  EXPECT_TRUE(lines[0].context["ms"].is_number());

  server.release_held();
  EXPECT_TRUE(eventually([&] { return log.all().size() == 2; }));
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == 0; }));
  lines = log.all();
  ASSERT_EQ(lines.size(), 2u) << log.text();
  EXPECT_EQ(lines[1].event, "api-failed");
  EXPECT_EQ(lines[1].level, LogLevel::warn);
  EXPECT_EQ(lines[1].context["path"], "/refused");
  EXPECT_EQ(lines[1].context["carried"], true);
  EXPECT_EQ(lines[1].context["refused"], "said");
  if (GetParam() == Kind::json) EXPECT_EQ(log.text().find(secret), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find(test_token), std::string::npos) << log.text();
}

// The quit stops the transfers and then the calls: a caller stopped once its
// save is being stopped did not give it up, and the save does not go on, so
// the one line is the caller's stop. The cloud had the save whole, so both
// say it may have been applied, and neither that the server was not reached.
TEST_P(CarriedWrites, AQuitThatStopsTheCallerIsToldAsAStop) {
  std::stop_source stop;
  auto caller = std::async(std::launch::async, [&] { return save("/held", stop.get_token()); });
  ASSERT_TRUE(server.wait_for_requests(1));
  conn->stop_transfers();
  stop.request_stop();
  const auto stopped = caller.get().error();
  EXPECT_EQ(stopped, stopped_error(Sent::some));
  EXPECT_EQ(stopped.text, "Plovern stopped the request after it was sent, so the server may have applied it.");
  EXPECT_TRUE(eventually([&] { return conn->http().carried() == 0; }));
  EXPECT_FALSE(gate.held("idea/i1"));
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_EQ(lines[0].event, "api-failed");
  EXPECT_EQ(lines[0].level, LogLevel::warn);
  EXPECT_EQ(lines[0].message, stopped.text);
  EXPECT_EQ(lines[0].context["stopped"], "after-sending");
  EXPECT_FALSE(lines[0].context.contains("refused"));
  EXPECT_FALSE(lines[0].context.contains("carried"));
}

TEST_P(CarriedWrites, AStopBeforeTheSaveIsSentSendsNothingAndHoldsNoKey) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(save("/held", stop.get_token()).error(), stopped_error());
  EXPECT_FALSE(gate.held("idea/i1"));
  EXPECT_EQ(server.count(method(), "/held"), 0u);
}

// The connection's end (the process's quit) aborts what is carried: it does
// not wait for the cloud, and the key goes.
TEST_P(CarriedWrites, TheConnectionsEndAbortsACarriedSave) {
  std::stop_source stop;
  auto caller = std::async(std::launch::async, [&] { return save("/held", stop.get_token()); });
  ASSERT_TRUE(server.wait_for_requests(1));
  stop.request_stop();
  ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
  ASSERT_TRUE(gate.held("idea/i1"));
  client.reset();
  auto ended = std::async(std::launch::async, [c = std::move(conn)]() mutable { c.reset(); });
  // Far short of the held answer, which the test lets go only at its end.
  ASSERT_EQ(ended.wait_for(30s), std::future_status::ready);
  EXPECT_FALSE(gate.held("idea/i1"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarriedWrites, ::testing::Values(Kind::json, Kind::upload),
                         [](const auto& info) { return info.param == Kind::json ? "Json" : "Upload"; });

// Connections from this process to `port` on 127.0.0.1 that are open on
// the client's side (the stand-in still holds its side of those closed).
// The kernel lists the whole machine's: those of other processes, which may
// name the same port, are told apart by their sockets' inodes.
std::size_t open_connections_to(int port) {
  std::set<std::string> ours;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (target.starts_with("socket:[")) ours.insert(target.substr(8, target.size() - 9));
  }
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);
  const std::string remote_end = fmt::format("0100007F:{:04X}", port);
  std::size_t open = 0;
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    open += state == "01" && remote == remote_end && ours.contains(inode);
  }
  return open;
}

// A port on 127.0.0.1 whose connections the kernel takes but no one ever
// answers: a transfer to it stays on its way and sends none of its request.
struct MuteListener {
  MuteListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      throw std::runtime_error("no mute listener");
    port = ntohs(at.sin_port);
  }
  ~MuteListener() { ::close(fd); }
  // Some connection waits, unanswered, to be taken.
  bool called() const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  int fd = -1;
  int port = 0;
};

HttpSettings long_connecting() {
  HttpSettings settings;
  settings.connect_timeout = 600s;
  return settings;
}

// A caller on a thread of its own, giving up when told.
struct Caller {
  std::stop_source stop;
  std::future<Saved> answer;
};

// A stand-in cloud holding the answers to saves sent at /held/..., and
// answering those sent at /now at once, with callers that wait for their
// saves or give them up. The callers' threads end (the held answers let go)
// before the rest goes.
class CarriedCrowd : public ::testing::Test {
 protected:
  CarriedCrowd() {
    Reply held = Reply::json(200, R"({"id":"held"})");
    held.hold = true;
    for (const char* method : {"PUT", "POST"}) {
      server.on(method, "/now", Reply::json(200, R"({"id":"now"})"));
      for (std::size_t i = 0; i < 2 * HttpClient::carried_at_once; ++i)
        server.on(method, "/held/" + std::to_string(i), held);
    }
  }
  ~CarriedCrowd() override {
    server.release_held();
    for (auto& c : callers)
      if (c.answer.valid()) c.answer.wait();
  }

  // A caller of a save of `kind` to `path`, holding the key `key`.
  Caller& call(Kind kind, std::string path, std::string key, std::chrono::milliseconds timeout = 20s) {
    auto& c = callers.emplace_back();
    c.answer = std::async(std::launch::async, [this, kind, path, key, timeout, stop = c.stop.get_token()] {
      return save_holding(gate, *conn, Save{kind, path, key, timeout}, stop);
    });
    return c;
  }
  // `n` saves of `kind` held by the cloud, at /held/0 on, each of its own
  // key; with `give_up`, their callers have left them.
  void held_saves(Kind kind, std::size_t n, bool give_up) {
    const std::size_t first = callers.size();
    for (std::size_t i = 0; i < n; ++i) call(kind, "/held/" + std::to_string(i), "held/" + std::to_string(i));
    ASSERT_TRUE(server.wait_for_requests(n, 60s));
    if (!give_up) return;
    for (std::size_t i = first; i < callers.size(); ++i) callers[i].stop.request_stop();
    for (std::size_t i = first; i < callers.size(); ++i)
      ASSERT_EQ(callers[i].answer.wait_for(30s), std::future_status::ready);
  }
  HttpClient& http() { return conn->http(); }

  // A thread for each held answer, and for the connections kept alive.
  plovern_testing::CloudServer server{6 * HttpClient::carried_at_once};
  plovern_testing::LogLines log;
  // A connection on its way is never ended by its own limit in a test.
  std::shared_ptr<CloudConnection> conn =
      std::make_shared<CloudConnection>(server.url(), log.hook(), long_connecting());
  tasks::KeyedGate gate;
  std::deque<Caller> callers;  // last: their threads end first
};

// Whether the saves its crowd holds were given up by their callers.
class CarriedCrowdOfUploads : public CarriedCrowd, public ::testing::WithParamInterface<bool> {};

// A save whose caller waits is sent at once and answered as the cloud
// answers it, whatever uploads of other items are held: given up, or still
// awaited (only an upload then waits, behind those of its own kind).
TEST_P(CarriedCrowdOfUploads, ASaveWhoseCallerWaitsIsSentAtOnce) {
  const bool given_up = GetParam();
  held_saves(Kind::upload, HttpClient::carried_at_once, given_up);
  auto& upload = call(Kind::upload, "/now", "fresh/upload");
  auto& json = call(Kind::json, "/now", "fresh/json");
  ASSERT_EQ(json.answer.wait_for(60s), std::future_status::ready) << "the JSON save waits behind uploads";
  EXPECT_EQ(json.answer.get(), "now");
  if (given_up) {
    ASSERT_EQ(upload.answer.wait_for(60s), std::future_status::ready)
        << "the upload waits behind given-up ones";
  } else {
    // It waits for one of its kind to end.
    EXPECT_EQ(server.count("POST", "/now"), 0u);
    server.release_held();
    ASSERT_EQ(upload.answer.wait_for(60s), std::future_status::ready);
  }
  EXPECT_EQ(upload.answer.get(), "now");
  server.release_held();
  EXPECT_TRUE(eventually([&] { return http().carried() == 0; }));
  EXPECT_EQ(server.count("POST", "/now"), 1u);
}

INSTANTIATE_TEST_SUITE_P(HeldUploads, CarriedCrowdOfUploads, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "GivenUp" : "Awaited"; });

// Past the bound of given-up saves, the one given up is cut off: its
// connection goes at once, its key stays until its own limit would have
// ended it, since the cloud has its request.
TEST_F(CarriedCrowd, TheSaveGivenUpPastTheBoundIsCutOffItsKeyKeptUntilItsLimit) {
  held_saves(Kind::upload, HttpClient::carried_at_once, true);
  // Read until it holds: one reading of the kernel's list, made while
  // sockets come and go, is no settled count.
  EXPECT_TRUE(eventually([&] { return open_connections_to(server.port()) == HttpClient::carried_at_once; }))
      << open_connections_to(server.port()) << " open";
  // A limit well past the look below, even on a loaded machine, and short
  // enough for the test to see it pass.
  auto& late = call(Kind::json, "/held/100", "late", 20s);
  ASSERT_TRUE(server.wait_for_requests(HttpClient::carried_at_once + 1, 60s));
  late.stop.request_stop();
  EXPECT_EQ(late.answer.get().error(), stopped_error());
  ASSERT_TRUE(eventually([&] {
    return http().kept_after_cut() == 1 && http().carried() == HttpClient::carried_at_once;
  })) << http().kept_after_cut()
      << " kept, " << http().carried() << " carried";
  EXPECT_TRUE(gate.held("late")) << "its key went though the cloud has its request";
  EXPECT_TRUE(eventually([&] { return open_connections_to(server.port()) == HttpClient::carried_at_once; }));
  // Told as cut off after it went out, which the server may have applied:
  // not as a failure to reach it, and not as going on.
  const auto cut = log.of("api-failed");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].level, LogLevel::warn);
  EXPECT_EQ(cut[0].message,
            "PUT /held/100: its caller gave up, and it was cut off after it was sent, since too many saves "
            "whose callers gave up were still being sent, so the server may have applied it");
  EXPECT_EQ(cut[0].context, (Json{{"method", "PUT"},
                                  {"path", "/held/100"},
                                  {"ms", cut[0].context["ms"]},
                                  {"cut", "after-sending"},
                                  {"carried", true}}));
  EXPECT_TRUE(eventually([&] { return log.of("api-left").size() == HttpClient::carried_at_once; }));
  for (const auto& left : log.of("api-left")) EXPECT_NE(left.context["path"], "/held/100");

  // Its limit passes: the key goes, though the cloud still holds it.
  EXPECT_TRUE(eventually([&] { return !gate.held("late"); }));
  EXPECT_EQ(http().kept_after_cut(), 0u);
  EXPECT_EQ(server.count("PUT", "/held/100"), 1u);
  EXPECT_EQ(log.of("api-failed").size(), 1u);
}

// A save cut off before any of its request went out lets its hold go at
// once: nothing of it can land.
TEST_F(CarriedCrowd, ASaveCutOffBeforeItsRequestWentOutLetsItsHoldGoAtOnce) {
  held_saves(Kind::upload, HttpClient::carried_at_once, true);
  MuteListener mute;
  HttpRequest request;
  request.method = "PUT";
  request.url = fmt::format("https://127.0.0.1:{}/x", mute.port);
  request.body = R"({"v":1})";
  // Far past the test: only the cut can let the hold go.
  request.timeout = 600s;
  auto hold = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = hold;
  // What the carrier tells of it: its end alone, as a cut before sending.
  std::atomic<bool> told_going_on{false};
  std::promise<Exchange> ended;
  LeftTelling telling{[&] { told_going_on = true; }, [&](Exchange e) { ended.set_value(std::move(e)); }};
  auto carried = http().carry(std::move(request), CarriedKind::json, std::nullopt, std::move(hold), {},
                              std::move(telling));
  ASSERT_TRUE(eventually([&] { return mute.called(); }));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(carried.wait(stop.get_token()));
  EXPECT_TRUE(carried.goes_on());
  EXPECT_TRUE(eventually([&] { return watch.expired(); })) << "the hold of a request never sent was kept";
  EXPECT_EQ(http().kept_after_cut(), 0u);
  // Its hold goes first, and it stops being counted just after.
  EXPECT_TRUE(eventually([&] { return http().carried() == HttpClient::carried_at_once; }))
      << http().carried() << " carried";
  auto end = ended.get_future();
  ASSERT_EQ(end.wait_for(30s), std::future_status::ready);
  const Exchange exchange = end.get();
  ASSERT_FALSE(exchange);
  EXPECT_EQ(exchange.error().cut_off, CutOff::before_sending);
  EXPECT_TRUE(exchange.error().text.starts_with("it was not sent")) << exchange.error().text;
  EXPECT_FALSE(told_going_on);
}

// A save's limit counts from when it was handed over: one that waits for
// room past its limit fails as a timeout, unsent, and lets its key go.
TEST_F(CarriedCrowd, ASaveThatWaitsForRoomPastItsLimitFailsUnsent) {
  held_saves(Kind::json, HttpClient::carried_at_once, false);
  auto& late = call(Kind::json, "/now", "late", 1s);
  ASSERT_EQ(late.answer.wait_for(60s), std::future_status::ready) << "its limit began only once sent";
  const auto failed = late.answer.get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, CloudErrorKind::unreachable);
  EXPECT_NE(failed.error().text.find("could not be sent within its 1000 ms"), std::string::npos)
      << failed.error().text;
  EXPECT_FALSE(gate.held("late"));
  EXPECT_EQ(server.count("PUT", "/now"), 0u);
  server.release_held();
  EXPECT_TRUE(eventually([&] { return http().carried() == 0; }));
  EXPECT_EQ(server.count("PUT", "/now"), 0u);
}

// Past what the carrier sends at once, the saves whose callers left before
// they were sent are dropped unsent, their keys free; the ones sent go on,
// their callers gone, each holding its key until its own save ends.
TEST_F(CarriedCrowd, ManySavesWhoseCallersLeftHoldOneThreadAndTheirKeysOnly) {
  const std::size_t sent = HttpClient::carried_at_once, extra = 8;
  auto path = [](std::size_t i) { return "/held/" + std::to_string(i); };
  auto key = [](std::size_t i) { return "held/" + std::to_string(i); };
  for (std::size_t i = 0; i < sent + extra; ++i) call(Kind::json, path(i), key(i));
  ASSERT_TRUE(server.wait_for_requests(sent, 60s));
  EXPECT_TRUE(eventually([&] { return http().carried() == sent + extra; }));
  // Those waiting for room leave first: the room the others free when they
  // leave goes to no one.
  std::set<std::string> arrived;
  for (const auto& r : server.requests()) arrived.insert(r.path());
  ASSERT_EQ(arrived.size(), sent);
  for (const bool unsent : {true, false}) {
    std::vector<std::size_t> leaving;
    for (std::size_t i = 0; i < sent + extra; ++i)
      if (arrived.contains(path(i)) != unsent) leaving.push_back(i);
    for (const std::size_t i : leaving) callers[i].stop.request_stop();
    for (const std::size_t i : leaving) ASSERT_EQ(callers[i].answer.wait_for(30s), std::future_status::ready);
  }
  EXPECT_TRUE(eventually([&] { return http().carried() == sent; }));
  std::size_t keys_held = 0;
  for (std::size_t i = 0; i < sent + extra; ++i) keys_held += gate.held(key(i));
  EXPECT_EQ(keys_held, sent);
  EXPECT_EQ(http().kept_after_cut(), 0u);
  EXPECT_EQ(server.requests().size(), sent);

  server.release_held();
  EXPECT_TRUE(eventually([&] { return http().carried() == 0; }, 60s));
  for (std::size_t i = 0; i < sent + extra; ++i) EXPECT_FALSE(gate.held(key(i))) << i;
  EXPECT_EQ(server.requests().size(), sent);
}

// The room the saves whose callers wait hold frees when the cloud drops them
// all at once: those waiting behind them start then, not at their own limit
// or the carrier's idle minute.
TEST(CarriedRoom, SavesWaitingForRoomStartOnceTheWholeRoomEnds) {
  plovern_testing::ClosingFront::Settings settings;
  settings.answered_per_connection = 0;
  settings.hold = true;
  plovern_testing::ClosingFront front(settings);
  plovern_testing::LogLines log;
  CloudConnection conn(front.url(), log.hook(), long_connecting());
  tasks::KeyedGate gate;
  const std::size_t room = HttpClient::carried_at_once, behind = 6;
  std::vector<std::future<Saved>> callers;
  // A failing check ends the saves rather than waiting out their limits.
  struct StopAtEnd {
    CloudConnection& conn;
    ~StopAtEnd() { conn.stop_transfers(); }
  } stop_at_end{conn};
  for (std::size_t i = 0; i < room + behind; ++i)
    callers.push_back(std::async(std::launch::async, [&, i] {
      return save_holding(gate, conn, Save{Kind::json, "/s/" + std::to_string(i), "s/" + std::to_string(i), 600s},
                          {});
    }));
  ASSERT_TRUE(front.wait_for_arrivals(room, 60s));
  ASSERT_TRUE(eventually([&] { return conn.http().carried() == room + behind; }));
  EXPECT_EQ(front.arrivals().size(), room);
  front.close_held();
  EXPECT_TRUE(front.wait_for_arrivals(room + behind, 30s)) << "only " << front.arrivals().size() << " came";
  front.close_held();
  for (auto& c : callers) {
    ASSERT_EQ(c.wait_for(60s), std::future_status::ready);
    const auto saved = c.get();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), CloudError::unreachable(went_out_sentence)) << saved.error().text;
  }
}

// At the quit a save still waiting for room is ended at once, unsent, and
// its caller and its line say so, however long its own limit.
TEST_F(CarriedCrowd, AtTheQuitASaveWaitingForRoomEndsAtOnceUnsent) {
  held_saves(Kind::json, HttpClient::carried_at_once, false);
  auto& late = call(Kind::json, "/now", "late", 600s);
  ASSERT_TRUE(eventually([&] { return http().carried() == HttpClient::carried_at_once + 1; }));
  conn->stop_transfers();
  late.stop.request_stop();
  ASSERT_EQ(late.answer.wait_for(30s), std::future_status::ready) << "it waited for room that never freed";
  const auto stopped = late.answer.get();
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), stopped_error(Sent::none));
  EXPECT_EQ(stopped.error().text, "Plovern stopped the request before any of it went out, so it was not sent.");
  EXPECT_FALSE(gate.held("late"));
  EXPECT_EQ(server.count("PUT", "/now"), 0u);
  EXPECT_TRUE(eventually([&] {
    for (const auto& line : log.all())
      if (line.context.value("path", "") == "/now")
        return line.event == "api-failed" && line.context.value("stopped", "") == "before-sending";
    return false;
  })) << log.text();
}

// A save waiting for room ends at its own stop even while the room stays
// full, held by saves that are not stopped.
TEST_F(CarriedCrowd, ASaveWaitingForRoomEndsAtItsStopThoughTheRoomStaysFull) {
  auto request_to = [&](std::string path) {
    HttpRequest request;
    request.method = "PUT";
    request.url = server.url() + path;
    request.body = "{}";
    request.timeout = 600s;
    return request;
  };
  std::vector<CarriedExchange> room;
  for (std::size_t i = 0; i < HttpClient::carried_at_once; ++i)
    room.push_back(http().carry(request_to("/held/" + std::to_string(i)), Kind::json, std::nullopt, nullptr, {}));
  ASSERT_TRUE(server.wait_for_requests(HttpClient::carried_at_once, 60s));
  std::stop_source quit;
  auto late = http().carry(request_to("/now"), Kind::json, std::nullopt, nullptr, quit.get_token());
  quit.request_stop();
  auto ended = std::async(std::launch::async, [&] { return late.wait(quit.get_token()); });
  const bool in_time = ended.wait_for(30s) == std::future_status::ready;
  server.release_held();
  ASSERT_TRUE(in_time) << "it waited for room that never freed";
  const auto outcome = ended.get();
  ASSERT_TRUE(outcome);
  ASSERT_FALSE(*outcome);
  EXPECT_TRUE(outcome->error().stopped);
  EXPECT_EQ(outcome->error().sent, Sent::none);
  EXPECT_EQ(server.count("PUT", "/now"), 0u);
  for (auto& r : room) EXPECT_TRUE(r.wait({}));
}

}  // namespace
}  // namespace plovern_lib::cloud

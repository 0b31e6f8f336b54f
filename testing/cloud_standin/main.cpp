// The stand-in cloud server as a program of its own, to try a development
// build by hand: one signed-in account (token "standin", org "o1", Ann its
// only member) on 127.0.0.1, answering every read as an organisation with
// nothing in it would (empty pages, zero counts, default settings), saving
// the member's settings and leasing no proposal to write and no diff to
// read. A write, or a read of one thing by its id, is a readable 404. Prints
// its address, then serves until it is interrupted.
//
//   plovern_cloud_standin             # http://127.0.0.1:<any free port>
//   plovern_cloud_standin --port N    # http://127.0.0.1:N (0: any free port)

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "testing/cloud_server.h"

namespace {

using plovern_testing::Reply;

constexpr const char* me = R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":null})";
constexpr const char* orgs = R"({"orgs":[{"id":"o1","name":"Stand-in org","role":"admin"}]})";
constexpr const char* org_settings =
    R"({"runBudgetCents":100,"postsPerLead":2,"collectComments":false,"importance":{},)"
    R"("mockPublora":true,"secrets":{}})";
constexpr const char* member_settings =
    R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":false,)"
    R"("advanced":false,"timeZone":"UTC","folders":[],)"
    R"("pace":{"pausedUntil":null,"minGapMinutes":10,"maxGapMinutes":20,"mostADay":null,"strikes":0}})";

// What an organisation with nothing in it answers to each read: empty pages,
// zero counts, default settings.
struct Read {
  const char* method;
  const char* path;  // below the org
  const char* body;
};

constexpr Read empty_org_reads[] = {
    {"GET", "/leads/all", R"({"leads":[]})"},
    {"GET", "/leads", R"({"leads":[],"total":0,"next":null})"},
    {"GET", "/leads/find", R"({"lead":null})"},
    {"GET", "/tags", R"({"tags":[]})"},
    {"GET", "/lead-tags", R"({"tags":[]})"},
    {"GET", "/content-tags", R"({"tags":[]})"},
    {"GET", "/runs", R"({"runs":[],"next":null})"},
    {"GET", "/runs/candidates", R"({"leads":[]})"},
    {"GET", "/feed", R"({"activities":[],"next":null})"},
    {"GET", "/feed/counts", R"({"high":0,"medium":0,"low":0})"},
    {"GET", "/review/cards", R"({"cards":[],"next":null})"},
    {"GET", "/review/counts", R"({"high":0,"medium":0,"low":0})"},
    {"GET", "/me/visits",
     R"({"plan":null,"profiles":{"day":{"plovern":0,"own":0},"week":{"plovern":0,"own":0},)"
     R"("month":{"plovern":0,"own":0}},"limits":{"day":null,"week":null,"month":null},)"
     R"("levels":{"day":"calm","week":"calm","month":"calm","worst":"calm"},"byKind":[],"days":[]})"},
    // The one member is the account itself.
    {"GET", "/members",
     R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann","pictureAt":null,)"
     R"("role":"admin","createdAt":1767225600000}]})"},
    {"GET", "/analytics/engagement", R"({"collected":[],"standings":[]})"},
    {"GET", "/analytics/costs", R"({"charges":[],"posted":[],"responded":[]})"},
    {"GET", "/analytics/coverage", R"({"runBudgetCents":100,"runs":[],"checks":[]})"},
    {"GET", "/analytics/usage", R"({"runBudgetCents":100,"runs":[],"researches":[],"lookups":[]})"},
    {"GET", "/knowledge", R"({"files":[],"links":[]})"},
    {"GET", "/skills", R"({"skills":[]})"},
    {"GET", "/strategy", R"({"strategy":{},"version":null})"},
    {"GET", "/strategy/draft", "null"},
    {"GET", "/strategy/versions", R"({"versions":[],"next":null})"},
    {"GET", "/me/strategy", R"({"strategy":{},"version":null})"},
    {"GET", "/me/strategy/draft", "null"},
    {"GET", "/me/strategy/versions", R"({"versions":[],"next":null})"},
    {"GET", "/assets", R"({"assets":[],"next":null})"},
    {"GET", "/blacklist", R"({"blacklisted":[]})"},
    {"GET", "/channels", R"({"channels":[]})"},
    {"GET", "/companies/find", R"({"company":null})"},
    {"GET", "/companies", R"({"companies":[],"total":0,"next":null})"},
    {"GET", "/chats", R"({"chats":[]})"},
    {"GET", "/ideas", R"({"ideas":[],"next":null})"},
    {"GET", "/idea-groups", R"({"groups":[]})"},
    {"GET", "/issues", R"({"issues":[],"next":null})"},
    {"GET", "/issue-labels", R"({"labels":[]})"},
    {"GET", "/profile-views", R"({"leads":[]})"},
    {"GET", "/projects", R"({"projects":[],"next":null})"},
    {"GET", "/proposals/count", R"({"count":0})"},
    {"GET", "/proposals", R"({"proposals":[],"activities":[],"next":null})"},
    {"GET", "/publications", R"({"publications":[],"next":null})"},
    {"GET", "/publora/accounts", R"({"accounts":[]})"},
    {"GET", "/publora/connections", R"({"connections":[]})"},
    {"GET", "/publora/keys", R"({"keys":[]})"},
    {"GET", "/refs", R"({"refs":[],"next":null})"},
    {"GET", "/repositories", R"({"repositories":[]})"},
    {"GET", "/schedules", R"({"schedules":[],"activities":[],"next":null})"},
    {"GET", "/schedules/count", R"({"count":0})"},
    {"GET", "/pulls", R"({"pulls":[],"next":null})"},
    // Reads that go by POST: what a question about no one answers.
    {"POST", "/engaged/comments", R"({"activities":[]})"},
    {"POST", "/stages/preview", R"({"counts":[]})"},
};

// The number a query parameter of the target holds, 0 when it holds none.
long long query_number(std::string_view target, std::string_view name) {
  const auto question = target.find('?');
  std::string_view query =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    if (pair.size() <= name.size() || !pair.starts_with(name) || pair[name.size()] != '=') continue;
    long long value = 0;
    const std::string_view digits = pair.substr(name.size() + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
  }
  return 0;
}

// The period asked for, with nothing published in it.
Reply no_insights(const plovern_testing::Recorded& asked) {
  return Reply::json(200, "{\"after\":" + std::to_string(query_number(asked.target, "after")) +
                              ",\"before\":" + std::to_string(query_number(asked.target, "before")) +
                              R"(,"publications":0,"posts":0,"weeks":[],"bestTimes":[],)"
                              R"("whatWorks":{"formats":[],"tags":[],"lengths":[],"sources":[]},)"
                              R"("top":{"byInteractions":[],"byRate":[]}})");
}

void serve(plovern_testing::CloudServer& server) {
  const std::string org = "/v1/orgs/o1";
  server.on("GET", "/v1/me", Reply::json(200, me));
  server.on("GET", "/v1/orgs", Reply::json(200, orgs));
  server.on("GET", org + "/settings", Reply::json(200, org_settings));
  server.on("GET", org + "/me/settings", Reply::json(200, member_settings));
  // The time zone's save at start: the settings as they stand.
  server.on("PUT", org + "/me/settings", Reply::json(200, member_settings));
  server.on("GET", org + "/insights", no_insights);
  for (const Read& read : empty_org_reads)
    server.on(read.method, org + read.path, Reply::json(200, read.body));
  server.on("GET", org + "/secrets/apify-token", Reply::refusal(404, "No Apify token is saved."));
  // Nothing to write and nothing to diff: the writer and the differ find no lease.
  server.on("POST", org + "/proposals/lease", Reply{.status = 204, .body = ""});
  server.on("POST", org + "/diffs/lease", Reply{.status = 204, .body = ""});
}

// The port of "--port N": 0 (any free port) when absent; none when the
// arguments are not that.
std::optional<int> port_asked(int argc, char** argv) {
  if (argc == 1) return 0;
  if (argc != 3 || std::string_view(argv[1]) != "--port") return std::nullopt;
  const std::string_view text = argv[2];
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535)
    return std::nullopt;
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  const auto port = port_asked(argc, argv);
  if (!port) {
    std::fprintf(stderr,
                 "usage: plovern_cloud_standin [--port N]   (N from 0 to 65535; 0 takes any free port)\n");
    return 2;
  }
  // Block the signals that end it before the server's threads start, so
  // that only sigwait takes them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  std::optional<plovern_testing::CloudServer> server;
  try {
    server.emplace(16, *port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plovern_cloud_standin: %s\n", e.what());
    return 1;
  }
  serve(*server);
  std::printf("%s\n", server->url().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&ending, &signal);
  server->stop();
  return 0;
}

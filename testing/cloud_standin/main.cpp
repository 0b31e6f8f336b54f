// The stand-in cloud server as a program of its own, to try a development
// build by hand: one signed-in account (token "standin", org "o1", Ann its
// only member) on 127.0.0.1, answering every read as an organisation with
// nothing in it would (empty pages, zero counts, default settings), keeping
// the member's settings it is sent (a PUT of some of them saves those, a GET
// answers them as saved) and leasing no proposal to write and no diff to
// read. Any other write, or a read of one thing by its id, is a readable
// 404. Prints its address, then serves until it is interrupted; a request it
// has no route for is told on standard error.
//
//   plovern_cloud_standin             # http://127.0.0.1:<any free port>
//   plovern_cloud_standin --port N    # http://127.0.0.1:N (0: any free port)

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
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

constexpr const char* no_visits =
    R"({"plan":null,"profiles":{"day":{"plovern":0,"own":0},"week":{"plovern":0,"own":0},)"
    R"("month":{"plovern":0,"own":0}},"limits":{"day":null,"week":null,"month":null},)"
    R"("levels":{"day":"calm","week":"calm","month":"calm","worst":"calm"},"byKind":[],"days":[]})";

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
    {"GET", "/me/visits", no_visits},
    // The one member is the account itself.
    {"GET", "/members/u1/visits", no_visits},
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
    // The board every organisation starts with.
    {"GET", "/idea-groups",
     R"({"groups":[{"id":"new","name":"New","position":0,"ideas":0,"createdAt":1767225600000},)"
     R"({"id":"drafting","name":"Drafting","position":1,"ideas":0,"createdAt":1767225600000},)"
     R"({"id":"ready","name":"Ready","position":2,"ideas":0,"createdAt":1767225600000}]})"},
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
    // A lead's activities are the feed's, filtered: none, whoever is asked.
    {"GET", "/leads/*/activities", R"({"activities":[],"next":null})"},
    // Reads that go by POST: what a question about no one answers.
    {"POST", "/engaged/comments", R"({"activities":[]})"},
    {"POST", "/stages/preview", R"({"counts":[]})"},
};

// Reads of one thing by its id ("*", one segment) or of what belongs to it:
// there is nothing to find, and the server says what it did not find.
struct Missing {
  const char* path;  // below the org
  const char* sentence;
};

constexpr Missing missing_reads[] = {
    {"/activities/*", "no such activity"},
    {"/activities/*/raw", "no such activity"},
    {"/activities/*/engagements", "no such activity"},
    {"/activities/*/responses", "no such activity"},
    {"/assets/*", "no such asset"},
    {"/assets/*/file", "no such asset"},
    {"/assets/*/link", "no such asset"},
    {"/channels/*/stats", "no such channel"},
    {"/chats/*", "no such chat"},
    {"/chats/*/messages", "no such chat"},
    {"/companies/*", "no such company"},
    {"/companies/*/raw", "no such company"},
    {"/companies/*/leads", "no such company"},
    {"/diffs/*", "no such diff"},
    {"/diffs/*/files", "no such diff"},
    {"/diffs/*/views", "no such diff"},
    {"/ideas/*", "no such idea"},
    {"/ideas/*/comments", "no such idea"},
    {"/issues/*", "no such issue"},
    {"/issues/*/comments", "no such issue"},
    {"/issues/*/pulls", "no such issue"},
    {"/leads/*", "no such lead"},
    {"/leads/*/companies", "no such lead"},
    {"/leads/*/cost", "no such lead"},
    {"/leads/*/notes", "no such lead"},
    {"/leads/*/stage", "no such lead"},
    {"/members/*/visits", "no such member"},
    {"/projects/*", "no such project"},
    {"/proposals/*", "no such proposal"},
    {"/proposals/*/transcript", "no such proposal"},
    {"/publications/*", "no such publication"},
    {"/publications/*/metrics", "no such publication"},
    {"/refs/*", "no such ref"},
    {"/refs/*/page", "no such ref"},
    {"/repositories/*/pulls/*/annotations", "no such repository"},
    {"/repositories/*/pulls/*/diffs", "no such repository"},
    {"/repositories/*/pulls/*/files", "no such repository"},
    {"/runs/*", "no such run"},
    {"/runs/*/scrapes", "no such run"},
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

// Whether a raw path is the pattern, each "*" standing for one segment.
bool matches(std::string_view pattern, std::string_view path) {
  while (!pattern.empty() && !path.empty()) {
    const auto p_end = std::min(pattern.find('/', 1), pattern.size());
    const auto s_end = std::min(path.find('/', 1), path.size());
    const std::string_view p = pattern.substr(0, p_end), s = path.substr(0, s_end);
    if (p != s && !(p == "/*" && s.size() > 1)) return false;
    pattern.remove_prefix(p_end);
    path.remove_prefix(s_end);
  }
  return pattern.empty() && path.empty();
}

constexpr std::string_view org = "/v1/orgs/o1";

// The member's settings as this run of the stand-in keeps them: each PUT's
// change object sets the keys it holds (the application sends only those it
// changes), and every read answers the whole record as it now is.
class MemberSettings {
 public:
  Reply read() const {
    const std::lock_guard lock(mutex_);
    return Reply::json(200, settings_.dump());
  }
  Reply save(const plovern_testing::Recorded& asked) {
    const auto change = nlohmann::json::parse(asked.body, nullptr, false);
    if (!change.is_object()) return Reply::refusal(400, "the settings' change must be a JSON object");
    const std::lock_guard lock(mutex_);
    for (const auto& [key, value] : change.items()) settings_[key] = value;
    return Reply::json(200, settings_.dump());
  }

 private:
  mutable std::mutex mutex_;
  nlohmann::json settings_ = nlohmann::json::parse(member_settings);
};

// Reads whose path holds an id: those that list what belongs to it, then
// those that find nothing. Anything else no route answers is told on
// standard error, so a trial shows the stand-in's gap.
Reply by_id(const plovern_testing::Recorded& asked) {
  const std::string path = asked.path();
  if (path.starts_with(org)) {
    const std::string_view below = std::string_view(path).substr(org.size());
    for (const Read& read : empty_org_reads)
      if (asked.method == read.method && matches(read.path, below)) return Reply::json(200, read.body);
    for (const Missing& missing : missing_reads)
      if (asked.method == "GET" && matches(missing.path, below)) return Reply::refusal(404, missing.sentence);
  }
  std::fprintf(stderr, "plovern_cloud_standin: no route for %s %s\n", asked.method.c_str(),
               asked.target.c_str());
  return Reply::refusal(404, "the stand-in has no route for " + asked.method + " " + path);
}

// PLOVERN_STANDIN_TAGS=N: the organisation has N tags (110000 answer
// `list_tags` with some 21 MB), to try large answers by hand.
std::optional<std::string> many_tags() {
  const char* asked = std::getenv("PLOVERN_STANDIN_TAGS");
  std::size_t count = 0;
  if (!asked || std::from_chars(asked, asked + std::strlen(asked), count).ec != std::errc{} || count == 0)
    return std::nullopt;
  std::string body = R"({"tags":[)";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (i) body += ',';
    body.append(R"({"id":"tag-)").append(n).append(R"(","name":"Tag )").append(n);
    body.append(R"(","description":"Means )").append(n).append(R"(","priority":null,"createdAt":1700000000})");
  }
  return body + "]}";
}

void serve(plovern_testing::CloudServer& server) {
  const std::string org(::org);
  if (auto tags = many_tags()) {
    Reply reply = Reply::json(200, std::move(*tags));
    // Sent by length, uncompressed: the server's compression of some 17 MB
    // takes tens of seconds.
    reply.cut_at = reply.body.size();
    server.on("GET", org + "/tags", std::move(reply));
  }
  server.on("GET", "/v1/me", Reply::json(200, me));
  server.on("GET", "/v1/orgs", Reply::json(200, orgs));
  server.on("GET", org + "/settings", Reply::json(200, org_settings));
  auto settings = std::make_shared<MemberSettings>();
  server.on("GET", org + "/me/settings",
            [settings](const plovern_testing::Recorded&) { return settings->read(); });
  server.on("PUT", org + "/me/settings",
            [settings](const plovern_testing::Recorded& asked) { return settings->save(asked); });
  server.on("GET", org + "/insights", no_insights);
  for (const Read& read : empty_org_reads)
    if (std::string_view(read.path).find('*') == std::string_view::npos)
      server.on(read.method, org + read.path, Reply::json(200, read.body));
  server.on("GET", org + "/secrets/apify-token", Reply::refusal(404, "No Apify token is saved."));
  // Nothing to write and nothing to diff: the writer and the differ find no lease.
  server.on("POST", org + "/proposals/lease", Reply{.status = 204, .body = ""});
  server.on("POST", org + "/diffs/lease", Reply{.status = 204, .body = ""});
  // Nothing in it changes, so it keeps no feed of changes.
  server.on("GET", org + "/changes", Reply::refusal(404, "the stand-in keeps no feed of changes"));
  server.otherwise(by_id);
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

// The stand-in cloud server as a program of its own, to try a development
// build by hand: one signed-in account (token "standin", org "o1") on
// 127.0.0.1, answering the account's and the settings' reads, an empty leads
// list and no proposal to write; anything else is a readable 404. Prints its
// address, then serves until it is interrupted.
//
//   plovern_cloud_standin        # http://127.0.0.1:<port>

#include <signal.h>

#include <cstdio>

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

void serve(plovern_testing::CloudServer& server) {
  const std::string org = "/v1/orgs/o1";
  server.on("GET", "/v1/me", Reply::json(200, me));
  server.on("GET", "/v1/orgs", Reply::json(200, orgs));
  server.on("GET", org + "/settings", Reply::json(200, org_settings));
  server.on("GET", org + "/me/settings", Reply::json(200, member_settings));
  // The time zone's save at start: the settings as they stand.
  server.on("PUT", org + "/me/settings", Reply::json(200, member_settings));
  server.on("GET", org + "/leads/all", Reply::json(200, R"({"leads":[]})"));
  server.on("GET", org + "/tags", Reply::json(200, R"({"tags":[]})"));
  server.on("GET", org + "/secrets/apify-token", Reply::refusal(404, "No Apify token is saved."));
  server.on("POST", org + "/proposals/lease", Reply{.status = 204, .body = ""});
}

}  // namespace

int main() {
  // Block the signals that end it before the server's threads start, so
  // that only sigwait takes them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  plovern_testing::CloudServer server;
  serve(server);
  std::printf("%s\n", server.url().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&ending, &signal);
  server.stop();
  return 0;
}

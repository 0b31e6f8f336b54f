/*
 * Pairs of JSON literals and one function that loads them into a fake cloud server. Each `served_`
 * text is what that server sends. The `written_` text beside it is the same record once read and
 * written again, with its absent optional keys filled in as null. serve_publications registers the
 * served texts by method and percent-encoded path, so the `org` prefix passed in must already be
 * encoded. A field added to a record needs its key in the written text, at the place where the
 * writer puts it.
 */
#pragma once

// The stand-in cloud's publications, figures and insights for the tests of
// the publication commands and tools: each answer the least its reader
// takes, and each as the window and the agent get it back, every key written.

#include <string>

#include "testing/cloud_server.h"

namespace plovern_lib::testing::publications {

// Stored as "p/1", which reaches the server as p%2F1.
inline constexpr const char* served_publication =
    R"({"id":"p/1","status":"scheduled","content":"Hi","channels":["linkedin-a"],)"
    R"("media":[{"id":"m 1","ready":false}],"posts":[{"platformId":"linkedin-a","status":"failed",)"
    R"("error":"Token expired"}],"refIds":[],"tags":[]})";
// Keys stand in the writer's order, not at the end: `scheduledAt` and `firstComment` come before
// `media`. The nested medium gains four nulls and the failed post a null `postedId`, while empty
// lists stay `[]`.
inline constexpr const char* written_publication =
    R"({"id":"p/1","status":"scheduled","content":"Hi","channels":["linkedin-a"],"scheduledAt":null,)"
    R"("firstComment":null,"media":[{"id":"m 1","assetId":null,"name":null,"kind":null,"mime":null,)"
    R"("ready":false}],"posts":[{"platformId":"linkedin-a","status":"failed","postedId":null,)"
    R"("error":"Token expired"}],"ideaId":null,"refIds":[],"tags":[],"createdBy":null})";

// In a page `media` is a count, here 2, where the whole publication carries a list.
inline constexpr const char* served_page =
    R"({"publications":[{"id":"p/1","status":"partially-published","content":"Hi","channels":[],"media":2,)"
    R"("createdAt":1,"updatedAt":2,"tags":[]}]})";
// The row gains `scheduledAt` and `ideaId`. The null `next` belongs to the page itself, not to the
// row.
inline constexpr const char* written_page =
    R"({"publications":[{"id":"p/1","status":"partially-published","content":"Hi","channels":[],)"
    R"("scheduledAt":null,"media":2,"createdAt":1,"updatedAt":2,"ideaId":null,"tags":[]}],"next":null})";

// Covers both shapes of a post's figures: one with `metrics`, one with only a reason under
// `unmeasured`.
inline constexpr const char* served_metrics =
    R"({"id":"p/1","posts":[{"channel":"linkedin-a","platform":"linkedin","metrics":{"impressions":5,"quotes":null}},)"
    R"({"channel":"twitter-1","platform":"twitter","unmeasured":"unreported"}]})";
// `quotes` was sent as null and `reach` was not sent at all, yet both come out as null: the
// written form does not tell the two apart.
inline constexpr const char* written_metrics =
    R"({"id":"p/1","posts":[{"channel":"linkedin-a","platform":"linkedin","link":null,"metrics":{"impressions":5,)"
    R"("reach":null,"reactions":null,"comments":null,"reposts":null,"quotes":null,"saves":null},"unmeasured":null},)"
    R"({"channel":"twitter-1","platform":"twitter","link":null,"metrics":null,"unmeasured":"unreported"}]})";

// The channel id holds a slash, so its route below has to spell it `mastodon-a%2Fb`.
inline constexpr const char* served_stats =
    R"({"channel":"mastodon-a/b","platform":"mastodon","followers":12})";
inline constexpr const char* written_stats =
    R"({"channel":"mastodon-a/b","platform":"mastodon","followers":12,"totals":null,"unmeasured":null})";

// The window runs from a negative `after` to zero, and the rate is sent as the integer 0.
inline constexpr const char* served_insights =
    R"({"after":-5,"before":0,"publications":1,"posts":2,"weeks":[{"start":"2026-10-26","posts":1,)"
    R"("impressions":0,"interactions":3}],"bestTimes":[{"channel":"linkedin-a","counted":3}],)"
    R"("whatWorks":{"formats":[],"tags":[],"lengths":[],"sources":[{"key":"own","posts":1,"rate":0}]},)"
    R"("top":{"byInteractions":[{"id":"p/1","title":"Hi","at":1,"interactions":3}],"byRate":[]}})";
// The integer rate 0 is written as `0.0`, so a measured zero stays distinct from the null rate of
// the week, which had none.
inline constexpr const char* written_insights =
    R"({"after":-5,"before":0,"publications":1,"posts":2,"weeks":[{"start":"2026-10-26","posts":1,)"
    R"("impressions":0,"interactions":3,"rate":null}],"bestTimes":[{"channel":"linkedin-a","counted":3,)"
    R"("best":null}],"whatWorks":{"formats":[],"tags":[],"lengths":[],"sources":[{"key":"own","posts":1,)"
    R"("rate":0.0}]},"top":{"byInteractions":[{"id":"p/1","title":"Hi","at":1,"interactions":3,)"
    R"("impressions":null,"rate":null}],"byRate":[]}})";

// Word for word the sentence of the same name in publications.h, so a change to either needs the
// other.
inline constexpr const char* no_publication =
    "there is no such publication: list_publications gives the org's";

// Every route of the publications under `org` ("/v1/orgs/o%2E1"): "p/1" is
// known; "gone" answers a readable 404, "bare" a 404 without one, "expired"
// a 401.
inline void serve_publications(plovern_testing::CloudServer& server, const std::string& org) {
  using plovern_testing::Reply;
  // The slash in the id is sent as %2F, which keeps "p/1" one path segment rather than two.
  const std::string p = org + "/publications/p%2F1";
  server.on("GET", org + "/publications", Reply::json(200, served_page));
  server.on("POST", org + "/publications", Reply::json(200, served_publication));
  // PUT answers the same fixed record as GET, so a test sees no trace of its change in the answer.
  for (const char* method : {"GET", "PUT"}) server.on(method, p, Reply::json(200, served_publication));
  for (const char* under : {"/media", "/schedule", "/publish", "/unschedule"})
    server.on("POST", p + under, Reply::json(200, served_publication));
  // Taking one medium off answers the publication that remains, while deleting the publication
  // below answers an empty object. The space in "m 1" travels as %20.
  server.on("DELETE", p + "/media/m%201", Reply::json(200, served_publication));
  server.on("DELETE", p, Reply::json(200, "{}"));
  server.on("GET", p + "/metrics", Reply::json(200, served_metrics));
  server.on("GET", org + "/insights", Reply::json(200, served_insights));
  server.on("GET", org + "/channels/mastodon-a%2Fb/stats", Reply::json(200, served_stats));
  for (const char* method : {"GET", "PUT", "DELETE"})
    server.on(method, org + "/publications/gone", Reply::refusal(404, "no such publication"));
  // The routes under "gone" are listed one by one: of its subpaths only reading metrics and
  // publishing have a refusal here.
  server.on("GET", org + "/publications/gone/metrics", Reply::refusal(404, "no such publication"));
  server.on("POST", org + "/publications/gone/publish", Reply::refusal(404, "no such publication"));
  server.on("GET", org + "/publications/bare", Reply::json(404, ""));
  server.on("GET", org + "/publications/expired", Reply::json(401, "{}"));
  server.on("GET", org + "/channels/zz-1/stats", Reply::refusal(404, "no such channel"));
}

}  // namespace plovern_lib::testing::publications

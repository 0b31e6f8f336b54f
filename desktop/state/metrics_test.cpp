// Publora's figures as the server answers them, read strictly: every record
// closed, each width held, the array form whole, and what the window and the
// agent get back written with every key, an absent figure as null.
#include "desktop/state/metrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;

// Where the fixture's session sends its requests: org o1. The paths below are added to it.
constexpr const char* figures_org = "/v1/orgs/o1";
// What written() gives for a 200 whose body doesn't fit the records. It is compared whole, so a
// row that fails for another reason, such as a refused status, doesn't pass as a shape error.
constexpr const char* shape = "error: the server answered 200 OK in an unexpected shape";

// Turns each read into a function from a reply body to a text, which lets a table of rows drive
// it. A helper queues one reply with `once`, makes one load that uses it up, and writes the
// outcome, so rows don't see each other's replies.
class Figures : public SignedInTest {
 protected:
  // Folds both outcomes into one string. A record is written as a JSON object and starts with `{`,
  // so it can't be mistaken for a failure, which starts with `error: `.
  template <class T>
  static std::string written(const Result<T>& read) {
    return read ? json::to_json(*read).dump() : "error: " + read.error();
  }
  // The period is fixed at -5 to 0, which also puts a negative end and a zero end through the
  // query. The body is free to say something else.
  std::string insights(std::string body) {
    server.once("GET", std::string(figures_org) + "/insights", Reply::json(200, std::move(body)));
    return written(state::load_content_insights(*state, {-5, 0}, {}));
  }
  // The request is for mastodon-1 whatever the body says. Rows whose body names channel `x` are
  // still accepted, so the reader doesn't compare the two.
  std::string stats(std::string body) {
    server.once("GET", std::string(figures_org) + "/channels/mastodon-1/stats",
                Reply::json(200, std::move(body)));
    return written(state::load_channel_stats(*state, "mastodon-1", {}));
  }
  // Like stats(), with publication p1 in the path.
  std::string post_metrics(std::string body) {
    server.once("GET", std::string(figures_org) + "/publications/p1/metrics",
                Reply::json(200, std::move(body)));
    return written(state::load_publication_metrics(*state, "p1", {}));
  }
};

// An Insights answer with `week`, `best_time`, `group` and `ranked` in their
// places.
std::string insights_with(std::string_view week, std::string_view best_time, std::string_view group,
                          std::string_view ranked) {
  // Each argument lands inside the brackets of an array, so an empty one gives `[]` and a record
  // gives an array of one. The views are made into strings first because std::string has no `+`
  // for a string_view before C++26.
  return std::string(R"({"after":-5,"before":0,"publications":1,"posts":2,"weeks":[)") + std::string(week) +
         R"(],"bestTimes":[)" + std::string(best_time) + R"(],"whatWorks":{"formats":[)" +
         std::string(group) + R"(],"tags":[],"lengths":[],"sources":[]},"top":{"byInteractions":[)" +
         std::string(ranked) + R"(],"byRate":[]}})";
}

// A valid record for each of the four places. The rows below swap one of them for a variant, so
// that what is refused can be put down to that one change.
constexpr const char* week =
    R"({"start":"2026-10-26","posts":1,"impressions":10,"interactions":2,"rate":0.2})";
constexpr const char* best =
    R"({"channel":"linkedin-a","counted":12,"best":{"weekday":"tuesday","hour":9,"rate":0.05,"posts":3}})";
constexpr const char* group = R"({"key":"image","posts":4,"rate":0.03})";
constexpr const char* ranked =
    R"({"id":"g7","title":"Hiring","at":1792000000000,"interactions":78,"impressions":1200,"rate":0.038})";

// One case for check_rows: what the server sends and what the caller should get.
struct ReaderRow {
  std::string body;
  std::string answer;  // the record written back, or the error; a trailing "*" compares a prefix
};

// Calls `read` once for each row, in order, and prints the body with a mismatch. The checks are
// EXPECTs, so one bad row doesn't hide the later ones. An answer of `{*` is cut to `{` and means
// only that the body was accepted; the exact text is left to other rows.
void check_rows(const std::vector<ReaderRow>& rows, const std::function<std::string(std::string)>& read) {
  for (const auto& row : rows) {
    const std::string got = read(row.body);
    if (row.answer.ends_with("*"))
      EXPECT_TRUE(got.starts_with(row.answer.substr(0, row.answer.size() - 1))) << row.body << "\n" << got;
    else
      EXPECT_EQ(got, row.answer) << row.body;
  }
}

TEST_F(Figures, InsightsAreReadStrictlyAndWrittenWithEveryKey) {
  // The expected text is this body parsed and dumped again, which gives both sides the same
  // spacing and number format.
  const std::string whole = insights_with(week, best, group, ranked);
  // The refused rows mark the limits. An hour of 200 is read and 256 is not, as in an unsigned
  // 8-bit field; 4294967296 posts is 2^32, one past 32 bits; `4.0` is no integer, and impressions
  // can't be -1, though a time can. A week given as an array needs all five values, with null for
  // an absent rate, while the object form may leave the rate out. `insert(1, ...)` puts a key just
  // after the opening brace: `extra` is unknown there, and `after` is a duplicate. The two
  // `replace` calls add `x` inside `whatWorks` and `top`.
  const std::vector<ReaderRow> rows = {
      {whole, json::Json::parse(whole).dump()},
      {insights_with("", "", "", ""),
       R"({"after":-5,"before":0,"publications":1,"posts":2,"weeks":[],"bestTimes":[],"whatWorks":{"formats":[],"tags":[],"lengths":[],"sources":[]},"top":{"byInteractions":[],"byRate":[]}})"},
      {"  " + whole + "\n", json::Json::parse(whole).dump()},
      // Left out and null: none, written as null.
      {insights_with(R"({"start":"2026-10-26","posts":1,"impressions":10,"interactions":2})", best, group,
                     ranked),
       "{*"},
      {insights_with(week, R"({"channel":"linkedin-a","counted":2})", group, ranked), "{*"},
      {insights_with(week, R"({"channel":"linkedin-a","counted":2,"best":null})", group, ranked), "{*"},
      {insights_with(week, best, group,
                     R"({"id":"g7","title":"T","at":-1,"interactions":0,"impressions":null,"rate":null})"),
       "{*"},
      {insights_with(
           week, R"({"channel":"c","counted":1,"best":{"weekday":"sunday","hour":200,"rate":0,"posts":0}})",
           group, ranked),
       "{*"},
      {insights_with(R"(["2026-10-26",1,10,2,null])", best, group, ranked), "{*"},
      // Refused anywhere: the whole answer fails.
      {insights_with(R"({"start":"2026-10-26","posts":1,"interactions":2})", best, group, ranked), shape},
      {insights_with(R"(["2026-10-26",1,10,2])", best, group, ranked), shape},
      {insights_with(week, best, R"({"key":"image","posts":4,"rate":0.03,"median":0.03})", ranked), shape},
      {insights_with(week, best, group, R"({"id":"g7","at":1,"interactions":0})"), shape},
      {insights_with(
           week, R"({"channel":"c","counted":1,"best":{"weekday":"sunday","hour":256,"rate":0,"posts":0}})",
           group, ranked),
       shape},
      {insights_with(week,
                     R"({"channel":"c","counted":1,"best":{"weekday":"Sunday","hour":1,"rate":0,"posts":0}})",
                     group, ranked),
       shape},
      {insights_with(R"({"start":"2026-10-26","posts":4.0,"impressions":10,"interactions":2})", best, group,
                     ranked),
       shape},
      {insights_with(R"({"start":"2026-10-26","posts":4294967296,"impressions":10,"interactions":2})", best,
                     group, ranked),
       shape},
      {insights_with(R"({"start":"2026-10-26","posts":1,"impressions":-1,"interactions":2})", best, group,
                     ranked),
       shape},
      {insights_with(week, best, group, ranked).insert(1, R"("extra":1,)"), shape},
      {whole + "x", shape},
      // One key more in each closed record.
      {insights_with(R"({"start":"2026-10-26","posts":1,"impressions":10,"interactions":2,"rate":0.2,"x":1})", best,
                     group, ranked),
       shape},
      {insights_with(week, R"({"channel":"c","counted":1,"best":null,"x":1})", group, ranked), shape},
      {insights_with(week, R"({"channel":"c","counted":1,"best":{"weekday":"sunday","hour":1,"rate":0,"posts":0,"x":1}})",
                     group, ranked),
       shape},
      {insights_with(week, best, group, R"({"id":"g7","title":"T","at":1,"interactions":0,"x":1})"), shape},
      {std::string(whole).replace(whole.find(R"("sources":[])"), 12, R"("sources":[],"x":[])"), shape},
      {std::string(whole).replace(whole.find(R"("byRate":[])"), 11, R"("byRate":[],"x":[])"), shape},
      {insights_with(week, best, group, ranked).insert(1, R"("after":1,)"), shape},
  };
  // The body is moved into the queued reply, so the lambda takes it by value and check_rows keeps
  // its own copy for the message.
  check_rows(rows, [this](std::string body) { return insights(std::move(body)); });
  // What the written nulls look like where the answer left them out.
  EXPECT_EQ(
      json::Json::parse(
          insights(insights_with(R"({"start":"2026-10-26","posts":1,"impressions":10,"interactions":2})",
                                 R"({"channel":"c","counted":2})", R"({"key":"k","posts":1,"rate":0})",
                                 R"({"id":"g","title":"T","at":1,"interactions":0})")))
          .dump(),
      R"({"after":-5,"before":0,"publications":1,"posts":2,"weeks":[{"start":"2026-10-26","posts":1,"impressions":10,"interactions":2,"rate":null}],"bestTimes":[{"channel":"c","counted":2,"best":null}],"whatWorks":{"formats":[{"key":"k","posts":1,"rate":0.0}],"tags":[],"lengths":[],"sources":[]},"top":{"byInteractions":[{"id":"g","title":"T","at":1,"interactions":0,"impressions":null,"rate":null}],"byRate":[]}})");
  // Replies are set by path without the query, so a wrong query would still get an answer. The
  // recorded target is where the two ends are checked.
  EXPECT_EQ(server.requests().back().target, std::string(figures_org) + "/insights?after=-5&before=0");
}

// Covers the two reads that name something in their path. Both follow the same rules as the
// insights: optional keys may be missing from an object but are written as null, and an array must
// be complete.
TEST_F(Figures, ChannelStatsAndPublicationMetricsAreReadStrictly) {
  // Followers, totals and unmeasured may each be left out or null; channel and platform have to be
  // there. Platforms and reasons are matched exactly, so `LinkedIn` and `later` fail where
  // `linkedin` and `plan` pass. Totals without quotes and saves come back with both as null. An
  // array needs five values: the one with four is refused although the missing fifth could have
  // been null.
  const std::vector<ReaderRow> stats_rows = {
      {R"({"channel":"mastodon-1","platform":"mastodon","followers":12})",
       R"({"channel":"mastodon-1","platform":"mastodon","followers":12,"totals":null,"unmeasured":null})"},
      {R"({"channel":"mastodon-1","platform":"mastodon","followers":12,"totals":null})",
       R"({"channel":"mastodon-1","platform":"mastodon","followers":12,"totals":null,"unmeasured":null})"},
      {R"({"channel":"twitter-1","platform":"twitter","followers":null,"totals":null,"unmeasured":"unreported"})",
       R"({"channel":"twitter-1","platform":"twitter","followers":null,"totals":null,"unmeasured":"unreported"})"},
      {R"({"channel":"x","platform":"linkedin","unmeasured":"plan"})",
       R"({"channel":"x","platform":"linkedin","followers":null,"totals":null,"unmeasured":"plan"})"},
      {R"({"channel":"x","platform":"linkedin","followers":1,"totals":{"impressions":5,"reach":4,"reactions":3,"comments":2,"reposts":1}})",
       R"({"channel":"x","platform":"linkedin","followers":1,"totals":{"impressions":5,"reach":4,"reactions":3,"comments":2,"reposts":1,"quotes":null,"saves":null},"unmeasured":null})"},
      {R"(["x","linkedin",null,null,"unavailable"])",
       R"({"channel":"x","platform":"linkedin","followers":null,"totals":null,"unmeasured":"unavailable"})"},
      {R"(["x","linkedin",null,null])", shape},
      {R"({"channel":"x","platform":"linkedin","totals":{"impressions":5,"views":1}})", shape},
      {R"({"channel":"x","platform":"LinkedIn"})", shape},
      {R"({"channel":"x","platform":"myspace"})", shape},
      {R"({"channel":"x","platform":"linkedin","unmeasured":"later"})", shape},
      {R"({"channel":"x","platform":"linkedin","followers":-1})", shape},
      {R"({"channel":"x","platform":"linkedin","followers":1.0})", shape},
      {R"({"platform":"linkedin"})", shape},
      {R"({"channel":"x","platform":"linkedin","unmeasured":null,"extra":null})", shape},
  };
  // Every row asks for the same channel again, and each gets the reply queued for it, not the
  // figures of the row before.
  check_rows(stats_rows, [this](std::string body) { return stats(std::move(body)); });

  // Zero and null stay apart: impressions of 0 are written as 0 and absent quotes as null. In
  // array form the seven metrics go by position, so `[1,2,3,4,5,6,7]` gives impressions 1 and
  // reach 2, up to quotes 6 and saves 7, and six values are refused. The last row repeats `id`,
  // which fails even though both values would be valid alone.
  const std::vector<ReaderRow> metrics_rows = {
      {R"({"id":"p1","posts":[]})", R"({"id":"p1","posts":[]})"},
      {R"({"id":"p1","posts":[{"channel":"linkedin-a","platform":"linkedin","link":"https://l/1","metrics":{"impressions":0,"reach":0,"reactions":1,"comments":0,"reposts":0,"quotes":null,"saves":null}}]})",
       R"({"id":"p1","posts":[{"channel":"linkedin-a","platform":"linkedin","link":"https://l/1","metrics":{"impressions":0,"reach":0,"reactions":1,"comments":0,"reposts":0,"quotes":null,"saves":null},"unmeasured":null}]})"},
      {R"({"id":"p1","posts":[{"channel":"mastodon-a","platform":"mastodon","unmeasured":"not-out"}]})",
       R"({"id":"p1","posts":[{"channel":"mastodon-a","platform":"mastodon","link":null,"metrics":null,"unmeasured":"not-out"}]})"},
      {R"(["p1",[["c","bluesky",null,[1,2,3,4,5,6,7],null]]])",
       R"({"id":"p1","posts":[{"channel":"c","platform":"bluesky","link":null,"metrics":{"impressions":1,"reach":2,"reactions":3,"comments":4,"reposts":5,"quotes":6,"saves":7},"unmeasured":null}]})"},
      {R"(["p1",[["c","bluesky",null,[1,2,3,4,5,6],null]]])", shape},
      {R"({"posts":[]})", shape},
      {R"({"id":"p1"})", shape},
      {R"({"id":"p1","posts":[{"channel":"c"}]})", shape},
      {R"({"id":"p1","posts":[{"channel":"c","platform":"Bluesky"}]})", shape},
      {R"({"id":"p1","posts":[{"channel":"c","platform":"bluesky","unmeasured":"never"}]})", shape},
      {R"({"id":"p1","posts":[{"channel":"c","platform":"bluesky","metrics":{"likes":1}}]})", shape},
      {R"({"id":"p1","posts":[],"channels":[]})", shape},
      {R"({"id":"p1","posts":[{"channel":"c","platform":"bluesky","unmeasured":"plan","x":null}]})", shape},
      {R"({"id":"p1","posts":[],"id":"p2"})", shape},
  };
  check_rows(metrics_rows, [this](std::string body) { return post_metrics(std::move(body)); });
  // 15 stats rows and 14 metrics rows make 29 requests, one each: a body that can't be read is not
  // asked for a second time.
  EXPECT_EQ(server.requests().size(), stats_rows.size() + metrics_rows.size());
}

// Follows what surrounds the reading of a body: the sentences for a 404, two equal reads at once,
// and a 401. The 401 comes last because it ends the session that the other steps need.
TEST_F(Figures, NotFoundSignedOutAndSharedReads) {
  // The slash is sent as `%2F`, which keeps `a/b` one segment of the path. The server's own `nope`
  // doesn't reach the caller; the sentence from metrics.h takes its place.
  server.on("GET", std::string(figures_org) + "/channels/a%2Fb/stats", Reply::refusal(404, "nope"));
  EXPECT_EQ(written(state::load_channel_stats(*state, "a/b", {})),
            "error: there is no such channel: list_channels gives the org's");
  // The space goes out as `%20`, and the 404 becomes the sentence about publications.
  server.on("GET", std::string(figures_org) + "/publications/x%20y/metrics", Reply::refusal(404, "nope"));
  EXPECT_EQ(written(state::load_publication_metrics(*state, "x y", {})),
            "error: there is no such publication: list_publications gives the org's");
  // No reply is set for this channel, and the caller still gets the no-such-channel sentence.
  EXPECT_EQ(written(state::load_channel_stats(*state, ".", {})),
            "error: there is no such channel: list_channels gives the org's");

  // Two identical reads at once: one request, the same figures for both.
  const std::string body = insights_with(week, best, group, ranked);
  // `hold` keeps the answer back until release_held(), which leaves the first read waiting while
  // the second is started.
  server.on("GET", std::string(figures_org) + "/insights", Reply{.status = 200, .body = body, .hold = true});
  // The server's list already holds the requests made above, so the wait below counts on from
  // here.
  const std::size_t before = server.requests().size();
  // launch::async gives the read a thread of its own. With the default policy it could be put off
  // until get(), and the wait for its request would then never see it.
  auto first = std::async(std::launch::async, [&] {
    return state::load_content_insights(*state, {1, 2}, {});
  });
  // Waits until the first request has arrived, so that the second read starts after it and not at
  // the same moment.
  ASSERT_TRUE(server.wait_for_requests(before + 1));
  auto second = std::async(std::launch::async, [&] {
    return state::load_content_insights(*state, {1, 2}, {});
  });
  // Has to come before the two get() calls: they wait for reads that can't finish while the answer
  // is held.
  server.release_held();
  auto a = first.get();
  auto b = second.get();
  // Stops the test here if either read failed, since the next line dereferences both.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);

  // This `once` reply is used ahead of the standing 200 set above for the same path.
  server.once("GET", std::string(figures_org) + "/insights", Reply::json(401, "{}"));
  EXPECT_EQ(written(state::load_content_insights(*state, {3, 4}, {})),
            "error: You're signed out. Sign in again.");
  // The 401 did more than fail the read: the stored session is gone too.
  EXPECT_EQ(session_text(), std::nullopt);
}

}  // namespace
}  // namespace plovern_lib::testing

// The publication and metrics commands against the stand-in cloud: what each
// reads, sends and tells the window, and what the page gets back.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/remote/publication_test_data.h"
#include "desktop/remote/test_cards.h"
#include "desktop/shell/managed_state.h"

namespace plovern_lib::testing {
namespace {

using cards::dotted_org;
using cards::DottedOrgTest;

// Calls the publication and metrics commands one row at a time and compares three things for each:
// the answer, the HTTP requests the server received, and the events the window was told. The
// fixture fixes the clock and has the server answer for one organisation's publications. All rows
// share that server and that window, so each row is judged by what was added since it began.
// Arguments that are refused must send nothing and tell the window nothing.
class PublicationCommands : public DottedOrgTest {
 protected:
  void SetUp() override {
    DottedOrgTest::SetUp();
    managed.manage(state);
    // Holds the time still at the value the schedule rows start from: a time equal to it is
    // refused as passed, and one 60000 later is accepted. With a running clock both rows would
    // depend on the day of the run.
    state->clocks.system = [] { return cards::utc(2026, 10, 20, 12); };
    publications::serve_publications(server, dotted_org);
  }
  ManagedState managed;
};

// One call and everything that should come of it. An empty requests list is a check too: the
// command must answer or refuse without reaching the server.
struct PublicationCommandRow {
  const char* command;
  Json args;
  std::vector<std::string> requests;  // "METHOD target body", in order
  bool told;                          // "publications" after it
  std::string answer;                 // a trailing "*" compares a prefix
};

// Three kinds of row recur. A good call sends one request, and the window is told only if the call
// changes something. A call for "gone" still sends its request, but the window is not told, and
// deleting it answers false where the others give an error. Refused arguments are caught before
// any request. check_publication stands apart: it answers without asking the server, so "Hi"
// against YouTube's 5000 leaves 4998.
TEST_F(PublicationCommands, EachSendsWhatItsOperationSends) {
  using namespace publications;
  const std::string o = dotted_org;
  // Ids are percent-encoded in the path, so the "p/1" of the rows arrives as p%2F1 and does not
  // split into two segments.
  const std::string p = o + "/publications/p%2F1";
  // The end of an update's body when only content, or nothing, was given: fields left out are sent
  // as null. An empty firstComment is different and goes out as "", as one row below shows.
  const std::string nulls = R"("channels":null,"firstComment":null,"refIds":null,"tagIds":null})";
  const std::string no_such = std::string("error: ") + no_publication;
  // Builds the expected refusal up to the parser's own words, which the "*" leaves open. For
  // "publications" and "span" it gives "error: invalid args `span` for command `publications`: *".
  const auto refused = [](const char* command, const char* key) {
    return std::string("error: invalid args `") + key + "` for command `" + command + "`: *";
  };
  // A span may be an object with after and before or an array of the two, so [9,3] becomes
  // after=9&before=3, and its order is not checked. One member too few or too many, a fraction, or
  // a number beyond the signed 64-bit range is refused. "publications" takes its three keys as
  // missing or null alike, while content_insights must have its span. A draft needs channels, and
  // lists left out go as [], but an explicit null for refIds is refused.
  const std::vector<PublicationCommandRow> rows = {
      {"publications", Json::object(), {"GET " + o + "/publications"}, false, written_page},
      {"publications",
       {{"status", nullptr}, {"span", nullptr}, {"from", nullptr}},
       {"GET " + o + "/publications"},
       false,
       written_page},
      {"publications",
       {{"status", "partially-published"}, {"span", {{"after", -5}, {"before", 0}}}, {"from", "c/1"}},
       {"GET " + o + "/publications?status=partially-published&after=-5&before=0&from=c%2F1"},
       false,
       written_page},
      {"publications",
       {{"span", Json::array({9, 3})}},
       {"GET " + o + "/publications?after=9&before=3"},
       false,
       written_page},
      {"publications", {{"status", "Draft"}}, {}, false, refused("publications", "status")},
      {"publications", {{"status", ""}}, {}, false, refused("publications", "status")},
      {"publications", {{"span", {{"after", 1}}}}, {}, false, refused("publications", "span")},
      {"publications",
       {{"span", {{"after", 1}, {"before", 2}, {"to", 3}}}},
       {},
       false,
       refused("publications", "span")},
      {"publications", {{"span", Json::array({1})}}, {}, false, refused("publications", "span")},
      {"publications", {{"span", Json::array({1, 2, 3})}}, {}, false, refused("publications", "span")},
      {"publication", {{"id", "p/1"}}, {"GET " + p}, false, written_publication},
      {"publication", {{"id", "gone"}}, {"GET " + o + "/publications/gone"}, false, no_such},
      {"publication",
       Json::object(),
       {},
       false,
       "error: invalid args `id` for command `publication`: command publication missing required key id"},
      {"draft_publication",
       {{"draft", {{"content", "Hi"}, {"channels", {"linkedin-a"}}}}},
       {"POST " + o +
        R"(/publications {"content":"Hi","channels":["linkedin-a"],"firstComment":null,"ideaId":null,"refIds":[],"tagIds":[],"assetIds":[]})"},
       true,
       written_publication},
      {"draft_publication",
       {{"draft", {{"content", "Hi"}}}},
       {},
       false,
       refused("draft_publication", "draft")},
      {"draft_publication",
       {{"draft", {{"content", "Hi"}, {"channels", Json::array()}, {"refIds", nullptr}}}},
       {},
       false,
       refused("draft_publication", "draft")},
      {"update_publication",
       {{"id", "p/1"}, {"change", Json::object()}},
       {"PUT " + p + R"( {"content":null,)" + nulls},
       true,
       written_publication},
      {"update_publication",
       {{"id", "p/1"}, {"change", {{"content", "New"}, {"firstComment", ""}}}},
       {"PUT " + p + R"( {"content":"New","channels":null,"firstComment":"","refIds":null,"tagIds":null})"},
       true,
       written_publication},
      {"update_publication",
       {{"id", "p/1"}, {"change", {{"scheduledAt", 1}}}},
       {},
       false,
       refused("update_publication", "change")},
      {"update_publication",
       {{"id", "gone"}, {"change", Json::object()}},
       {"PUT " + o + R"(/publications/gone {"content":null,)" + nulls},
       false,
       no_such},
      {"delete_publication", {{"id", "p/1"}}, {"DELETE " + p}, true, "true"},
      {"delete_publication", {{"id", "gone"}}, {"DELETE " + o + "/publications/gone"}, false, "false"},
      {"add_publication_medium",
       {{"id", "p/1"}, {"assetId", "a 1"}},
       {"POST " + p + R"(/media {"assetId":"a 1"})"},
       true,
       written_publication},
      {"remove_publication_medium",
       {{"id", "p/1"}, {"mediaId", "m 1"}},
       {"DELETE " + p + "/media/m%201"},
       true,
       written_publication},
      {"schedule_publication",
       {{"id", "p/1"}, {"at", cards::utc(2026, 10, 20, 12) + 60'000}},
       {"POST " + p + "/schedule {\"at\":" + std::to_string(cards::utc(2026, 10, 20, 12) + 60'000) + "}"},
       true,
       written_publication},
      {"schedule_publication",
       {{"id", "p/1"}, {"at", cards::utc(2026, 10, 20, 12)}},
       {},
       false,
       "error: That time has passed: pick one ahead"},
      {"schedule_publication",
       {{"id", "p/1"}, {"at", 1.5}},
       {},
       false,
       refused("schedule_publication", "at")},
      {"publish_now", {{"id", "p/1"}}, {"POST " + p + "/publish {}"}, true, written_publication},
      {"unschedule_publication",
       {{"id", "p/1"}},
       {"POST " + p + "/unschedule {}"},
       true,
       written_publication},
      {"check_publication", {{"asked", Json::object()}}, {}, false, R"({"problems":[],"room":[]})"},
      {"check_publication",
       {{"asked", {{"content", "Hi"}, {"channels", {"youtube-1"}}}}},
       {},
       false,
       R"({"problems":[{"platform":"youtube","says":"YouTube needs an image or a video"}],"room":[{"platform":"youtube","takes":5000,"left":4998}]})"},
      {"check_publication", {{"asked", {{"text", "Hi"}}}}, {}, false, refused("check_publication", "asked")},
      {"publication_metrics", {{"id", "p/1"}}, {"GET " + p + "/metrics"}, false, written_metrics},
      {"publication_metrics", {{"id", "gone"}}, {"GET " + o + "/publications/gone/metrics"}, false, no_such},
      {"channel_stats",
       {{"channel", "mastodon-a/b"}},
       {"GET " + o + "/channels/mastodon-a%2Fb/stats"},
       false,
       written_stats},
      {"channel_stats",
       {{"channel", "zz-1"}},
       {"GET " + o + "/channels/zz-1/stats"},
       false,
       "error: there is no such channel: list_channels gives the org's"},
      {"content_insights",
       {{"span", {{"after", -5}, {"before", 0}}}},
       {"GET " + o + "/insights?after=-5&before=0"},
       false,
       written_insights},
      {"content_insights",
       {{"span", Json::array({-5, 0})}},
       {"GET " + o + "/insights?after=-5&before=0"},
       false,
       written_insights},
      {"content_insights",
       {{"span", Json::array({5, -5})}},
       {"GET " + o + "/insights?after=5&before=-5"},
       false,
       written_insights},
      {"content_insights",
       {{"span", {{"after", 1.5}, {"before", 0}}}},
       {},
       false,
       refused("content_insights", "span")},
      {"content_insights",
       {{"span", {{"after", 1}, {"before", 2}, {"limit", 3}}}},
       {},
       false,
       refused("content_insights", "span")},
      {"content_insights",
       {{"span", {{"after", 1}, {"before", 18446744073709551615ull}}}},
       {},
       false,
       refused("content_insights", "span")},
      {"content_insights", {{"span", "last month"}}, {}, false, refused("content_insights", "span")},
      {"content_insights",
       Json::object(),
       {},
       false,
       "error: invalid args `span` for command `content_insights`: command content_insights missing required "
       "key span"},
  };
  for (const auto& row : rows) {
    // Both counts are taken before the call, so requests and events from earlier rows are not
    // charged to this one.
    const std::size_t before = server.requests().size();
    const std::size_t told_before = window().size();
    const std::string got = shown(call_command(managed, row.command, row.args));
    // The "*" is cut off before the comparison, so it never has to appear in the answer itself.
    if (row.answer.ends_with("*"))
      EXPECT_TRUE(got.starts_with(row.answer.substr(0, row.answer.size() - 1)))
          << row.command << " " << row.args.dump() << "\n"
          << got;
    else
      EXPECT_EQ(got, row.answer) << row.command << " " << row.args.dump();
    // Uses the raw target, so the encoding is part of what is compared: "m 1" must arrive as
    // m%201. A body is added only if there is one, which tells a bare "GET target" from a publish
    // that sends {}.
    std::vector<std::string> sent;
    for (const auto& r : server.requests_since(before))
      sent.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    EXPECT_EQ(sent, row.requests) << row.command << " " << row.args.dump();
    // Kept in a local so that both iterators below belong to the same vector.
    const auto all_told = window();
    const std::vector<std::string> told(all_told.begin() + static_cast<std::ptrdiff_t>(told_before),
                                        all_told.end());
    // A change must tell the window exactly once: a second event fails the row just as a missing
    // one does, and so does any event after a read or a refusal.
    EXPECT_EQ(told, row.told ? std::vector<std::string>{R"(monitor-changed ["publications"])"}
                             : std::vector<std::string>{})
        << row.command << " " << row.args.dump();
  }
}

}  // namespace
}  // namespace plovern_lib::testing

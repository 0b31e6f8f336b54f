// The chunked lead changes against the stand-in cloud: one table over adding,
// giving, archiving, unarchiving, removing and blocking, from no entry to
// several chunks with a remainder and a failing middle chunk.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <atomic>

#include "desktop/leads/paste.h"
#include "desktop/state/leads.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

// Both the registered handlers and the expected request lines are built from this prefix, so a
// change's `path` holds only what follows it.
constexpr const char* org = "/v1/orgs/o1";

// One change of the table: how it is called, where its chunks go, what one
// chunk's body holds and how the server answers it.
struct Change {
  // Shown in failure traces, and also compared by the tests: "add" and "block" report their totals
  // differently from the other changes.
  const char* name;
  const char* method;
  const char* path;
  std::function<std::string(AppState&, const std::vector<std::string>&)> run;  // the total, or "error: …"
  std::function<Json(const std::vector<std::string>&)> body;
  // Builds the 200 reply from the parsed request, so the counts it returns follow the size of the
  // chunk that was sent.
  std::function<std::string(const Json& body)> answer;
  // One run gives these messages once, however many chunks it took, and gives them for an empty
  // list too.
  std::vector<std::string> told;  // on success
  const char* verb;
};

// Folds a count or a failure into one string, so every change can be compared with a plain
// expected text.
std::string shown_count(const Result<std::uint64_t>& r) {
  return r ? std::to_string(*r) : "error: " + r.error();
}

// Joins with newlines between the items and none at the end, so a chunk's text matches byte for
// byte; an empty list gives an empty string.
std::string lines(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "\n" : "") + items[i];
  return out;
}

// Id-based bodies carry a `leads` array, while add and block carry pasted text. The text is
// counted with the same splitter the paste code offers, so both kinds give the number of entries
// in the chunk.
std::size_t entries_of(const Json& body) {
  if (body.contains("leads")) return body["leads"].size();
  const std::string text = body["text"];
  return search::split_pasted_profiles(text).size();
}

std::string lead_json(std::string_view id) {
  return fmt::format(R"({{"id":"{}","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/{}","createdAt":1,)"
                     R"("tagIds":[],"companyTagIds":[]}})",
                     id, id);
}

// The order is part of the contract: later tests pick changes by index, such as 2 for archive and
// 4 for remove. The list is static because the server handlers keep references to its elements.
const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"add", "POST", "/leads",
       [](AppState& s, const std::vector<std::string>& items) {
         // The result reads "leads rejected". Every chunk is answered with one lead and one
         // rejected entry, so 1201 items in three chunks give "3 3".
         auto added = state::post_new_leads(s, lines(items), {models::leads::Seen{"p0", {}, {}, {}, {}}});
         if (!added) return "error: " + added.error();
         return std::to_string(added->leads.size()) + " " + std::to_string(added->rejected.size());
       },
       [](const std::vector<std::string>& chunk) {
         // The details go along with every chunk, not just the first, and an unset detail is
         // written as null rather than left out.
         return Json{{"text", lines(chunk)},
                     {"details", Json::array({{{"profile", "p0"},
                                               {"name", nullptr},
                                               {"headline", nullptr},
                                               {"location", nullptr},
                                               {"pictureUrl", nullptr}}})}};
       },
       [](const Json& body) {
         // The returned lead takes its id from the chunk's first entry, so different chunks yield
         // different leads. Taking `front()` relies on a request never being sent for an empty
         // list.
         const std::string text = body["text"];
         const auto first = search::split_pasted_profiles(text).front();
         return R"({"leads":[)" + lead_json(first) + R"(],"rejected":["x"],"blacklisted":[],"more":1})";
       },
       {"monitor-changed [\"leads\"]"}, "added"},
      {"assign", "PUT", "/leads/owner",
       [](AppState& s, const std::vector<std::string>& items) {
         // The new owner "u9" must match the one in the expected body below.
         return shown_count(state::give_leads_to_member(s, items, "u9"));
       },
       [](const std::vector<std::string>& chunk) { return Json{{"leads", chunk}, {"owner", "u9"}}; },
       [](const Json& body) { return fmt::format(R"({{"assigned":{},"extra":true}})", entries_of(body)); },
       {"monitor-changed [\"leads\"]"}, "given"},
      {"archive", "POST", "/leads/archive",
       [](AppState& s, const std::vector<std::string>& items) {
         return shown_count(state::send_archive_leads(s, items));
       },
       [](const std::vector<std::string>& chunk) { return Json{{"leads", chunk}}; },
       [](const Json& body) { return fmt::format(R"({{"archived":{},"skipped":0}})", entries_of(body)); },
       {"monitor-changed [\"leads\",\"activities\"]"}, "archived"},
      {"unarchive", "POST", "/leads/unarchive",
       [](AppState& s, const std::vector<std::string>& items) {
         return shown_count(state::send_unarchive_leads(s, items));
       },
       [](const std::vector<std::string>& chunk) { return Json{{"leads", chunk}}; },
       [](const Json& body) { return fmt::format(R"({{"a":{},"b":0}})", entries_of(body)); },
       {"monitor-changed [\"leads\",\"activities\"]"}, "unarchived"},
      {"remove", "POST", "/leads/remove",
       [](AppState& s, const std::vector<std::string>& items) {
         return shown_count(state::send_remove_leads(s, items));
       },
       [](const std::vector<std::string>& chunk) { return Json{{"leads", chunk}}; },
       [](const Json& body) { return fmt::format(R"({{"removed":{}}})", entries_of(body)); },
       {"monitor-changed [\"leads\",\"activities\"]"}, "removed"},
      {"block", "POST", "/blacklist",
       [](AppState& s, const std::vector<std::string>& items) {
         // The result reads "blocked removed": the length of the joined blocked list, then the sum
         // of the removed leads. For 1201 entries that is "3 1201".
         auto blocked = state::block_profiles(s, lines(items));
         if (!blocked) return "error: " + blocked.error();
         return std::to_string(blocked->blocked.size()) + " " + std::to_string(blocked->removed_leads);
       },
       [](const std::vector<std::string>& chunk) { return Json{{"text", lines(chunk)}}; },
       [](const Json& body) {
         // Each chunk answers with the same blocked entry, and the expected total counts it once
         // per chunk, so repeats across chunks are not merged.
         return fmt::format(
             R"({{"blacklisted":[{{"id":"b","linkedinUrl":"https://www.linkedin.com/in/b","createdAt":3}}],)"
             R"("rejected":[],"removedLeads":{}}})",
             entries_of(body));
       },
       {"monitor-changed [\"leads\"]"}, "blocked"},
  };
  return all;
}

// Numbered from l0 and all distinct, so a chunk that was skipped, repeated or cut at the wrong
// place shows up in the body comparison.
std::vector<std::string> items(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(fmt::format("l{}", i));
  return out;
}

// Registers a standing handler for every change once, then lets each table row start over through
// `fresh`, so many rows share one server and one signed-in state.
class LeadChanges : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    for (const auto& change : changes()) serve(change);
  }
  // A fresh row: a kept snapshot, nothing told, counters from zero, and the
  // requests counted from here.
  void fresh(std::size_t failing_chunk = 0) {
    // The snapshot has to be present before the run; otherwise finding it gone afterwards would
    // prove nothing.
    auto snapshot = std::make_shared<search::LeadsSnapshot>();
    snapshot->org = "o1";
    snapshot->token = "tok";
    {
      std::lock_guard lock(state->leads.lock);
      state->leads.snapshot = std::move(snapshot);
    }
    {
      std::lock_guard lock(mutex);
      told.clear();
    }
    answered = 0;
    most_in_flight = 0;
    // Zero means no failure, because the handler numbers the chunks from 1.
    failing = failing_chunk;
    // The server's log keeps growing through the test, so the row remembers where its own part
    // begins instead of clearing the log.
    offset = server.requests().size();
  }
  std::vector<Recorded> row_requests() const {
    auto all = server.requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(offset), all.end()};
  }
  bool snapshot_kept() {
    std::lock_guard lock(state->leads.lock);
    return state->leads.snapshot != nullptr;
  }
  // Answers each chunk by the change's rule, the `failing`th of a row (from
  // 1) with a 503; records the most requests ever in flight at once.
  void serve(const Change& change) {
    // The handler holds `change` by reference and outlives this call, which works only because the
    // elements come from the static list.
    server.on(change.method, std::string(org) + change.path, [this, &change](const Recorded& r) {
      const int now = ++in_flight;
      int seen = most_in_flight.load();
      // Raises the maximum without a lock. A failed exchange reloads `seen`, so the loop ends once
      // this value is stored or another handler has stored one at least as high.
      while (now > seen && !most_in_flight.compare_exchange_weak(seen, now)) {
      }
      const std::size_t nth = ++answered;
      // The 503 carries no sentence of its own, so the error the tests expect is the client's
      // general one.
      Reply reply = nth == failing ? Reply::json(503, "{}") : Reply::json(200, change.answer(Json::parse(r.body)));
      // Counted down before the reply is returned, so a next chunk sent after this answer cannot
      // appear to overlap with it.
      --in_flight;
      return reply;
    });
  }
  // Atomic, as are the counters below, because handlers may run on server threads while the test
  // thread resets and reads them. This one is not reset by `fresh`, since it returns to zero after
  // each answer.
  std::atomic<int> in_flight{0};
  std::atomic<int> most_in_flight{0};
  std::atomic<std::size_t> answered{0};
  std::atomic<std::size_t> failing{0};
  // Plain, because only the test's own calls to `fresh` and `row_requests` touch it.
  std::size_t offset = 0;
};

TEST_F(LeadChanges, SendChunksOfFiveHundredStrictlyInTurn) {
  struct Size {
    std::size_t n;
    std::vector<std::size_t> chunks;
  };
  // The sizes sit around the limit: 500 still fits one chunk, 501 leaves a chunk of one, and 1201
  // splits into 500, 500 and 201. An empty list sends no request at all.
  const std::vector<Size> sizes = {{0, {}}, {1, {1}}, {500, {500}}, {501, {500, 1}}, {1201, {500, 500, 201}}};
  for (const auto& change : changes()) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(fmt::format("{} of {}", change.name, size.n));
      fresh();
      const auto given = items(size.n);
      const std::string got = change.run(*state, given);
      const auto requests = row_requests();
      // Asserted rather than expected, because the loop below indexes the expected chunks by
      // request.
      ASSERT_EQ(requests.size(), size.chunks.size());
      // Start of the current chunk within the given items. For 1201 it moves through 0, 500 and
      // 1000, so order and completeness are checked along with size.
      std::size_t at = 0;
      for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method + " " + requests[i].target,
                  std::string(change.method) + " " + org + change.path);
        const std::vector<std::string> chunk(given.begin() + static_cast<std::ptrdiff_t>(at),
                                             given.begin() + static_cast<std::ptrdiff_t>(at + size.chunks[i]));
        // Compared as text, so the keys' order counts.
        EXPECT_EQ(requests[i].body, change.body(chunk).dump());
        at += size.chunks[i];
      }
      // At most one rather than exactly one, because the empty row leaves the maximum at zero.
      EXPECT_LE(most_in_flight.load(), 1);
      const std::size_t n_chunks = size.chunks.size();
      const std::string name = change.name;
      // Add and block report list lengths that grow by one per chunk; the others report the number
      // of entries. For 501 items this gives "2 2", "2 501" and "501".
      const std::string total = name == "add"     ? fmt::format("{} {}", n_chunks, n_chunks)
                                : name == "block" ? fmt::format("{} {}", n_chunks, size.n)
                                                  : std::to_string(size.n);
      EXPECT_EQ(got, total);
      EXPECT_EQ(window(), change.told);
      // The kept leads are dropped after every successful run, including the empty one that sent
      // nothing.
      EXPECT_FALSE(snapshot_kept());
    }
  }
}

TEST_F(LeadChanges, AFailingMiddleChunkStopsTheWalkAndTellsNothing) {
  for (const auto& change : changes()) {
    SCOPED_TRACE(change.name);
    // Of the chunks of 500, 500 and 201, the first succeeds and the second gets the 503. The third
    // is never sent, hence two requests.
    fresh(2);
    const std::string got = change.run(*state, items(1201));
    EXPECT_EQ(row_requests().size(), 2u);
    const std::string name = change.name;
    // What the first chunk achieved, in each change's own count: one lead or blocked entry from
    // the answer for add and block, 500 for the rest.
    const std::string done = name == "add" || name == "block" ? "1" : "500";
    EXPECT_EQ(got, fmt::format("error: Plovern's server failed (503). Try again. ({} {} before that stay {}.)", done,
                               change.verb, change.verb));
    EXPECT_TRUE(window().empty());
    // The first chunk did change leads on the server, so the snapshot is dropped even though the
    // window hears nothing.
    EXPECT_FALSE(snapshot_kept());
  }
}

TEST_F(LeadChanges, AFailingFirstChunkAnswersItsSentenceAlone) {
  fresh(1);
  // Three items make one chunk, so nothing succeeded before the failure and the sentence has no
  // count in brackets. The snapshot goes all the same.
  EXPECT_EQ(changes()[2].run(*state, items(3)), "error: Plovern's server failed (503). Try again.");
  EXPECT_FALSE(snapshot_kept());
  EXPECT_TRUE(window().empty());
}

TEST_F(LeadChanges, SignedOutSendsNothingAndTellsNothing) {
  keep_session("{}");
  for (const auto& change : changes()) {
    EXPECT_EQ(change.run(*state, items(2)), std::string("error: ") + signed_out) << change.name;
    // An empty list fails here although it succeeds when signed in, so the session has to be
    // checked before the list is found empty.
    EXPECT_EQ(change.run(*state, {}), std::string("error: ") + signed_out) << change.name;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
}

TEST_F(LeadChanges, AnswersOfAnotherShapeFail) {
  const std::string o = org;
  struct Row {
    const char* body;
    std::size_t change;  // in changes()
  };
  // The rows cover a negative, a fractional and a text count, an array in place of an object, a
  // missing expected field, and text trailing after valid JSON.
  for (const auto& row : std::vector<Row>{{R"({"removed":-1})", 4},
                                          {R"({"removed":1.5})", 4},
                                          {R"([1])", 4},
                                          {R"({"a":"1"})", 3},
                                          {R"({"other":1})", 1},
                                          {R"({"assigned":1} x)", 1},
                                          {R"({"leads":[],"rejected":[]})", 0},
                                          {R"({"blacklisted":[],"rejected":[]})", 5}}) {
    const auto& change = changes()[row.change];
    SCOPED_TRACE(std::string(change.name) + " " + row.body);
    fresh();
    // The one-time answer is used ahead of the standing handler, so only this request sees the odd
    // body.
    server.once(change.method, o + change.path, Reply::json(200, row.body));
    EXPECT_EQ(change.run(*state, items(1)), "error: the server answered 200 OK in an unexpected shape");
  }
}

TEST_F(LeadChanges, RemoveOneIsTrueOnlyForACountOfOne) {
  const std::string o = org;
  // Counts under other names are accepted too, and an object without any count is a successful
  // false rather than an error.
  for (const auto& [answer, removed] : std::vector<std::pair<const char*, bool>>{
           {R"({"removed":1})", true},
           {R"({"removed":0})", false},
           {R"({"removed":2})", false},
           {R"({"a":1,"b":0})", true},
           {R"({})", false}}) {
    fresh();
    server.once("POST", o + "/leads/remove", Reply::json(200, answer));
    // The slash in the id must reach the server unchanged, which works because the id travels in
    // the body and not in the path.
    auto got = state::remove_one_lead(*state, "l/1");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, removed) << answer;
    EXPECT_EQ(server.requests().back().body, R"({"leads":["l/1"]})");
  }
}

TEST_F(LeadChanges, CountSumsSaturate) {
  // Plain unsigned addition of these two counts would wrap around to 4; the total has to stay at
  // the largest value instead.
  server.once("POST", std::string(org) + "/leads/archive", Reply::json(200, R"({"a":18446744073709551615,"b":5})"));
  auto got = state::send_archive_leads(*state, {"a"});
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, 18446744073709551615ull);
}

TEST_F(LeadChanges, UnblockingTellsActivitiesWhetherOrNotItMatched) {
  const std::string o = org;
  // The one-time answers are used in order: the first call gets the 200, the second the refusal.
  // The first body is not JSON, so success must not depend on reading it.
  server.once("DELETE", o + "/blacklist", Reply::json(200, "anything"));
  server.once("DELETE", o + "/blacklist", Reply::refusal(404, "not blocked"));
  EXPECT_EQ(state::unblock_profile(*state, "linkedin.com/in/a b?x=1&y"), true);
  // A 404 refusal becomes a successful false, not an error, and an empty profile is still sent.
  EXPECT_EQ(state::unblock_profile(*state, ""), false);
  // The ampersand and question mark are escaped, so the whole text stays one `profile` value
  // instead of splitting into further parameters.
  EXPECT_EQ(sent(),
            (std::vector<std::string>{"DELETE " + o + "/blacklist?profile=linkedin%2Ecom%2Fin%2Fa%20b%3Fx%3D1%26y",
                                      "DELETE " + o + "/blacklist?profile="}));
  EXPECT_EQ(window(),
            (std::vector<std::string>{"monitor-changed [\"activities\"]", "monitor-changed [\"activities\"]"}));
}

}  // namespace
}  // namespace plovern_lib::testing

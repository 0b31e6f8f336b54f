// The window's "@" search against the stand-in cloud: its arguments, and
// the page it answers.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// Calls search_references with different arguments and compares the complete answer, found entries
// and error sentences alike. Ideas and publications are given empty pages, so a blank search over
// them finds nothing, while settings are found without a route being registered for them here. The
// last test takes the chosen org away to see a search fail after its arguments were accepted. This
// text closes the sentence for an unknown kind, and two rows share it.
constexpr const char* eight = "expected one of `idea`, `publication`, `lead`, `asset`, `channel`, `member`, `setting`, `strategy`";

// Adds to the signed-in state the two empty listings and a short way to call the one command under
// test.
class SearchReferencesCommand : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    managed.manage(state);
    // An empty page with no next, so a search without a kind ends with nothing found and no
    // further page.
    server.on("GET", "/v1/orgs/o1/ideas", Reply::json(200, R"({"ideas":[],"next":null})"));
    server.on("GET", "/v1/orgs/o1/publications", Reply::json(200, R"({"publications":[],"next":null})"));
  }
  // Fixes the command's name so that the tests pass only arguments. The value is taken by copy and
  // moved on.
  std::string search(Json args) { return shown(call_command(managed, "search_references", std::move(args))); }
  ManagedState managed;
};

// A null kind or from acts like a missing one. Kinds must match exactly, so "Lead" and "leads" are
// both refused.
TEST_F(SearchReferencesCommand, Arguments) {
  const std::string refused = "error: invalid args `kind` for command `search_references`: ";
  // In the settings rows "Import" finds "Importance levels", and from "limits" starts the page at
  // that entry itself, followed by time-zone.
  struct Row {
    Json args;
    std::string shown;
  } rows[] = {
      {{{"query", ""}}, R"({"found":[],"next":null})"},
      {{{"query", ""}, {"kind", nullptr}, {"from", nullptr}}, R"({"found":[],"next":null})"},
      {{{"query", "Import"}, {"kind", "setting"}},
       R"({"found":[{"kind":"setting","id":"importance","title":"Importance levels","detail":"Setting"}],"next":null})"},
      {{{"query", " "}, {"kind", "setting"}, {"from", "limits"}},
       R"({"found":[{"kind":"setting","id":"limits","title":"Daily limits and pace","detail":"Setting"},)"
       R"({"kind":"setting","id":"time-zone","title":"Time zone","detail":"Setting"}],"next":null})"},
      {{{"query", "x"}, {"kind", "Lead"}}, refused + "unknown variant `Lead`, " + eight},
      {{{"query", "x"}, {"kind", "leads"}}, refused + "unknown variant `leads`, " + eight},
      {{{"query", "x"}, {"kind", 2}}, refused + "invalid type: integer `2`, expected a string"},
      {Json::object(), "error: invalid args `query` for command `search_references`: command search_references "
                       "missing required key query"},
      {{{"query", 5}}, "error: invalid args `query` for command `search_references`: invalid type: integer `5`, "
                       "expected a string"},
      {{{"query", ""}, {"kind", "setting"}, {"from", 1}},
       "error: invalid args `from` for command `search_references`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& row : rows) {
    // Rows have no name, so a failure prints its arguments to show which one broke.
    SCOPED_TRACE(row.args.dump());
    EXPECT_EQ(search(row.args), row.shown);
  }
}

TEST_F(SearchReferencesCommand, AFailingSearchIsItsSentence) {
  // Clears the org but keeps the session, so the user stays signed in with no org chosen.
  cloud->with_session([](std::optional<cloud::Saved>& s) { s->org.reset(); });
  // The query is readable, so the sentence carries no "invalid args" part.
  EXPECT_EQ(search({{"query", " "}}), "error: Choose the org you work in first.");
}

}  // namespace
}  // namespace plovern_lib::testing

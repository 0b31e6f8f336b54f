/*
 * Checks the paths, bodies and answers of the note calls against a test server, and the messages
 * they give the window. The tests start with the fixture's session in org o1; the second one
 * replaces it near its end to see the calls fail while signed out. Ids with a slash or a dot show
 * how they are escaped.
 */
#include "desktop/state/notes.h"

#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::SignedInTest;

// The spaces in the text must survive, and `extra` is a key the reader doesn't know: it is
// accepted and dropped, as the listing shows.
constexpr const char* note = R"({"id":"n1","leadId":"l/1","text":"  Short.  ","createdAt":7,"extra":[1]})";

class Notes : public SignedInTest {};

TEST_F(Notes, Listing) {
  server.once("GET", "/v1/orgs/o1/leads/l%2F1/notes", Reply::json(200, R"({"notes":[]})"));
  EXPECT_TRUE(state::lead_notes(*state, "l/1").value().empty());
  server.once("GET", "/v1/orgs/o1/leads/l%2F1/notes",
              Reply::json(200, std::string(R"({"notes":[)") + note + "]}"));
  EXPECT_EQ(json::to_text(state::lead_notes(*state, "l/1").value()),
            R"([{"id":"n1","leadId":"l/1","text":"  Short.  ","createdAt":7}])");
  // The first body lacks `notes`, the second has a note without `createdAt`. One such note fails
  // the whole list.
  for (const char* bad : {R"({"nodes":[]})", R"({"notes":[{"id":"n","leadId":"l","text":"t"}]})"}) {
    server.once("GET", "/v1/orgs/o1/leads/l%2F1/notes", Reply::json(200, bad));
    EXPECT_EQ(state::lead_notes(*state, "l/1").error(), "the server answered 200 OK in an unexpected shape");
  }
  server.once("GET", "/v1/orgs/o1/leads/l%2F1/notes", Reply::refusal(404, "No such lead."));
  EXPECT_EQ(state::lead_notes(*state, "l/1").error(), "No such lead.");
  EXPECT_TRUE(window().empty());
}

TEST_F(Notes, TextsGoUntrimmedAndChangesTellTheLeads) {
  server.on("POST", "/v1/orgs/o1/leads/l%2F1/notes", Reply::json(201, note));
  server.on("PUT", "/v1/orgs/o1/notes/n%2E1", Reply::json(200, note));
  // The `once` reply serves the first removal and the standing 404 the second, which gives true
  // and then false.
  server.once("DELETE", "/v1/orgs/o1/notes/n1", Reply::json(204, ""));
  server.on("DELETE", "/v1/orgs/o1/notes/n1", Reply::refusal(404, "No such note."));
  EXPECT_EQ(state::send_new_note(*state, "l/1", "  Short.  ").value().created_at, 7);
  EXPECT_EQ(server.requests().back().body, R"({"text":"  Short.  "})");
  EXPECT_TRUE(state::send_new_note(*state, "l/1", ""));
  EXPECT_EQ(server.requests().back().body, R"({"text":""})");
  EXPECT_TRUE(state::send_note_change(*state, "n.1", " x\n"));
  EXPECT_EQ(server.requests().back().body, R"({"text":" x\n"})");
  EXPECT_TRUE(state::send_remove_note(*state, "n1").value());
  EXPECT_FALSE(state::send_remove_note(*state, "n1").value());
  // Two new notes, one change and two removals, the one that found nothing included.
  EXPECT_EQ(window(), std::vector<std::string>(5, R"(monitor-changed ["leads"])"));

  server.on("PUT", "/v1/orgs/o1/notes/n2", Reply::refusal(400, "Too long."));
  EXPECT_EQ(state::send_note_change(*state, "n2", "t").error(), "Too long.");
  EXPECT_EQ(window().size(), 5u);

  keep_session("");
  // With the session replaced, the four calls must fail without a request, so the count is taken
  // first.
  const auto before = server.requests().size();
  EXPECT_EQ(state::send_new_note(*state, "l", "t").error(), testing::signed_out);
  EXPECT_EQ(state::send_note_change(*state, "n", "t").error(), testing::signed_out);
  EXPECT_EQ(state::send_remove_note(*state, "n").error(), testing::signed_out);
  EXPECT_EQ(state::lead_notes(*state, "l").error(), testing::signed_out);
  EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace plovern_lib

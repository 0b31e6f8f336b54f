// What the final schema refuses and what it keeps, on a migrated database.

#include <gtest/gtest.h>

#include "desktop/db/db_test_support.h"

namespace plovern_lib::db {
namespace {

using testing::TestDatabase;

// One row in each of the linked tables, every row after those whose ids it names, since foreign
// keys are enforced when they are inserted. The cases lean on the values: 'x1' makes a second
// activity a repeat, /in/ada makes a second lead a duplicate, and C1 already holds the pick of P1.
// The UPDATE cases need the rows too, because an UPDATE that meets no row checks nothing and would
// succeed.
const char* const rows = R"sql(
INSERT INTO leads (id, linkedin_url, created_at) VALUES ('L1', 'https://www.linkedin.com/in/ada', 1);
INSERT INTO runs (id, trigger, status, started_at, finished_at) VALUES ('R1', 'manual', 'succeeded', 1, 2);
INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at)
  VALUES ('S1', 'R1', 'L1', 'posts', 'succeeded', 1, 1, 1, 2);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at)
  VALUES ('A1', 'L1', 'S1', 'post', 'x1', 'u', '{}', 1);
INSERT INTO proposals (id, activity_id, kind, created_at, updated_at) VALUES ('P1', 'A1', 'comment', 1, 1);
INSERT INTO engagements (id, activity_id, part, text, linkedin_urn, source, made_at, created_at)
  VALUES ('E1', 'A1', 'comment', 'Well said', 'urn:li:comment:1', 'schedule', 1, 1);
INSERT INTO chats (id, created_at, updated_at) VALUES ('CH', 1, 1);
INSERT INTO messages (id, chat_id, role, text, created_at, proposal_id) VALUES ('M1', 'CH', 'user', 'hi', 1, 'P1');
INSERT INTO message_images VALUES ('I1', 'M1', 0, 'image/png', x'89');
INSERT INTO choices VALUES ('C1', 'P1', 1, 'one', 'r', 1);
INSERT INTO transcripts VALUES ('P1', '{}', 1);
)sql";

// Tries each statement against the same starting rows and compares only whether it went through.
// Any error counts as a refusal, a misspelt column too, so a refused case tells most when an
// accepted one differs from it in a single point: the slot '2026-01-01T08:00' passes and
// '2026-01-01 08:00' does not.
TEST(Schema, RefusesWhatItsChecksForbid) {
  struct Case {
    std::string name;
    std::string sql;
    bool accepted;
  };
  // Several cases are pairs around one rule. A schedule with no status given counts as open, so a
  // 'sending' one beside it for the same reaction is refused and a 'cancelled' one is not. Two
  // tags with priority 0 collide, while three that leave it out do not. A reaction is told apart
  // by its profile address when it has one, so 'Bo' and 'Bo B.' at the same address collide, and
  // otherwise by its name. Each case starts from the same rows, so ids such as 'R2' and 'T1' can
  // be used again.
  const Case cases[] = {
      {"a lead outside /in/",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('L2', 'https://www.linkedin.com/company/x', "
       "1)",
       false},
      {"a lead of /in/ alone",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('L2', 'https://www.linkedin.com/in/', 1)",
       false},
      {"a lead pasted twice",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('L2', 'https://www.linkedin.com/in/ada', 1)",
       false},
      {"a manual run with a slot",
       "INSERT INTO runs (id, trigger, slot, started_at) VALUES ('R2', 'manual', '2026-01-01T08:00', 1)",
       false},
      {"a scheduled run with its slot",
       "INSERT INTO runs (id, trigger, slot, started_at) VALUES ('R2', 'scheduled', '2026-01-01T08:00', 1)",
       true},
      {"a slot of another form",
       "INSERT INTO runs (id, trigger, slot, started_at) VALUES ('R2', 'scheduled', '2026-01-01 08:00', 1)",
       false},
      {"a running run that finished",
       "INSERT INTO runs (id, trigger, status, started_at, finished_at) VALUES ('R2', 'manual', 'running', "
       "1, 2)",
       false},
      {"a second pick", "INSERT INTO choices VALUES ('C2', 'P1', 2, 'two', 'r', 1)", false},
      {"a second choice without a pick", "INSERT INTO choices VALUES ('C2', 'P1', 2, 'two', 'r', 0)", true},
      {"a fourth position", "INSERT INTO choices VALUES ('C2', 'P1', 4, 'two', 'r', 0)", false},
      {"a comment schedule without text",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) VALUES ('S1', 'P1', "
       "'comment', 1, 1, 1)",
       false},
      {"a done schedule without its engagement",
       "INSERT INTO schedules (id, proposal_id, part, reaction, due_at, status, created_at, updated_at) "
       "VALUES ('S1', 'P1', 'reaction', 'like', 1, 'done', 1, 1)",
       false},
      {"a second open reaction",
       "INSERT INTO schedules (id, proposal_id, part, reaction, due_at, created_at, updated_at) VALUES "
       "('S1', 'P1', 'reaction', 'like', 1, 1, 1); INSERT INTO schedules (id, proposal_id, part, reaction, "
       "due_at, status, created_at, updated_at) VALUES ('S2', 'P1', 'reaction', 'love', 1, 'sending', 1, 1)",
       false},
      {"a cancelled reaction beside an open one",
       "INSERT INTO schedules (id, proposal_id, part, reaction, due_at, created_at, updated_at) VALUES "
       "('S1', 'P1', 'reaction', 'like', 1, 1, 1); INSERT INTO schedules (id, proposal_id, part, reaction, "
       "due_at, status, created_at, updated_at) VALUES ('S2', 'P1', 'reaction', 'love', 1, 'cancelled', 1, "
       "1)",
       true},
      {"a scheduled repost without its URN",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, created_at) VALUES ('E2', 'A1', "
       "'repost', 'schedule', 1, 1)",
       false},
      {"a scheduled reaction without a URN",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, created_at) VALUES ('E2', "
       "'A1', 'reaction', 'like', 'schedule', 1, 1)",
       true},
      {"a repost seen by the extension without a URN",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, created_at) VALUES ('E2', 'A1', "
       "'repost', 'extension', 1, 1)",
       true},
      {"an undone comment",
       "INSERT INTO engagements (id, activity_id, part, text, source, made_at, undone_at, created_at) VALUES "
       "('E2', 'A1', 'comment', 'x', 'manual', 1, 2, 1)",
       false},
      {"tags differing only in case",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('T1', 'Job post', 'd', 1, "
       "1), ('T2', 'job post', 'd', 1, 1)",
       false},
      {"tags sharing a priority",
       "INSERT INTO tags (id, name, description, created_at, updated_at, priority) VALUES ('T1', 'a', 'd', "
       "1, 1, 0), ('T2', 'b', 'd', 1, 1, 0)",
       false},
      {"tags without priority",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('T1', 'a', 'd', 1, 1), "
       "('T2', 'b', 'd', 1, 1), ('T3', 'c', 'd', 1, 1)",
       true},
      {"a reaction by the same profile twice",
       "INSERT INTO responses (id, engagement_id, part, by_name, by_url, made_at, created_at) VALUES ('X1', "
       "'E1', 'reaction', 'Bo', 'https://www.linkedin.com/in/bo', 1, 1), ('X2', 'E1', 'reaction', 'Bo B.', "
       "'https://www.linkedin.com/in/bo', 1, 1)",
       false},
      {"a reaction by the same name twice without a profile",
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) VALUES ('X1', 'E1', "
       "'reaction', 'Bo', 1, 1), ('X2', 'E1', 'reaction', 'Bo', 1, 1)",
       false},
      {"reactions by two people",
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) VALUES ('X1', 'E1', "
       "'reaction', 'Bo', 1, 1), ('X2', 'E1', 'reaction', 'Cy', 1, 1)",
       true},
      {"a count without counted_at", "UPDATE activities SET reaction_count = 3", false},
      {"all ten counts at once",
       "UPDATE activities SET counted_at = 1, reaction_count = 1, comment_count = 1, share_count = 1, "
       "like_count = 1, celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0, "
       "funny_count = 0",
       true},
      {"all ten counts null", "UPDATE activities SET counted_at = NULL, reaction_count = NULL", true},
      {"a negative count",
       "UPDATE activities SET counted_at = 1, reaction_count = -1, comment_count = 1, share_count = 1, "
       "like_count = 1, celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0, "
       "funny_count = 0",
       false},
      {"a ref posted without precision",
       "INSERT INTO refs (id, urn, url, posted_at, page_url, created_at, updated_at) VALUES ('F1', "
       "'urn:li:activity:1', 'u', 5, 'p', 1, 1)",
       false},
      {"a ref URN of another form",
       "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) VALUES ('F1', 'urn:li:activity:x', "
       "'u', 'p', 1, 1)",
       false},
      {"a ref's media not an array",
       "INSERT INTO refs (id, urn, url, media, page_url, created_at, updated_at) VALUES ('F1', "
       "'urn:li:activity:1', 'u', '{}', 'p', 1, 1)",
       false},
      {"an unknown setting", "INSERT INTO settings VALUES ('mcp-token', 'x')", false},
      {"an unknown model", "INSERT INTO settings VALUES ('model', 'gpt')", false},
      {"a known effort", "INSERT INTO settings VALUES ('effort', 'xhigh')", true},
      {"a run budget with a sign", "INSERT INTO settings VALUES ('run-budget', '+5')", false},
      {"an empty run budget", "INSERT INTO settings VALUES ('run-budget', '')", false},
      {"a run budget of digits", "INSERT INTO settings VALUES ('run-budget', '250')", true},
      {"a text where an integer goes", "UPDATE activities SET created_at = 'soon'", false},
      {"a snooze at 0", "UPDATE activities SET snoozed_until = 0", false},
      {"an empty note", "INSERT INTO notes VALUES ('N1', 'L1', '', 1)", false},
      {"a tool message without its input",
       "INSERT INTO messages (id, chat_id, role, text, tool_status, created_at) VALUES ('M2', 'CH', 'tool', "
       "'get_logs', 'done', 1)",
       false},
      {"a tool output on a user message", "UPDATE messages SET tool_output = 'x'", false},
      {"a page title without its address", "UPDATE messages SET page_title = 'x'", false},
      {"a failed proposal without its error", "UPDATE proposals SET status = 'failed'", false},
      {"a suggestion on a reply",
       "UPDATE proposals SET kind = 'reply', suggested_reaction = 'like', suggested_action = 'none', "
       "suggestion_reason = 'r'",
       false},
      {"a reaction with a text and a time",
       "INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, text, target_url, raw, "
       "created_at) VALUES ('A2', 'L1', 'S1', 'reaction', 'x2', 'u', 't', 't', '{}', 1)",
       false},
      {"a comment without its target",
       "INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at) VALUES "
       "('A2', 'L1', 'S1', 'comment', 'x2', 'u', '{}', 1)",
       false},
      {"raw that is not JSON", "UPDATE activities SET raw = '{'", false},
      {"an activity found again",
       "INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at) VALUES "
       "('A2', 'L1', 'S1', 'post', 'x1', 'u', '{}', 1)",
       false},
  };
  TestDatabase db;
  // Takes every script in turn, since migrate_to passes no fresh schema. The number must follow
  // schema_version, or the test goes on checking an older schema once a migration is added.
  db.migrate_to(58);
  db.exec("PRAGMA foreign_keys = 1");
  // Committed before the first BEGIN, so each rollback comes back to these rows. A failed insert
  // is reported by the helper, whose ASSERT leaves only the helper, and the loop still runs.
  db.exec(rows);
  // Without the rollback, the C2 of the accepted choice without a pick would stay, and the fourth
  // position could then be refused for its repeated id instead of its position.
  for (const auto& c : cases) {
    // Each case in a transaction of its own, rolled back after.
    db.exec("BEGIN");
    // Called on the connection itself, since db.exec would report every refused statement as a
    // failure.
    auto r = db.conn.exec(c.sql);
    // A refused constraint undoes its own statement and leaves the transaction open, so there is
    // still one to roll back. In a case of two INSERTs this also takes away the first, if it went
    // through.
    db.exec("ROLLBACK");
    // EXPECT and not ASSERT, so one run names every case that differs. SQLite's message is added
    // only when the statement was refused; an unexpected success has none.
    EXPECT_EQ(r.has_value(), c.accepted) << c.name << (r ? "" : ": " + r.error().message);
  }
}

// Deletes the proposal first and the chat second, as the first check needs the message still
// there: with no message the inner SELECT has no row, coalesce never runs, and the text would be
// 0|0|NULL.
TEST(Schema, DeletesCascadeAsDeclared) {
  TestDatabase db;
  db.migrate_to(58);
  // The deletes reach other tables only with enforcement on; without it the first query would
  // answer 1|1|P1.
  db.exec("PRAGMA foreign_keys = 1");
  db.exec(rows);
  db.exec("DELETE FROM proposals WHERE id = 'P1'");
  // The choice and the transcript go with their proposal, while the message stays and only loses
  // its link, which coalesce shows as 'none'.
  EXPECT_EQ(db.query("SELECT (SELECT count(*) FROM choices), (SELECT count(*) FROM transcripts), "
                     "(SELECT coalesce(proposal_id, 'none') FROM messages)"),
            "0|0|none");
  db.exec("DELETE FROM chats WHERE id = 'CH'");
  // I1 names the message and not the chat, so its going shows the delete passing through two
  // levels.
  EXPECT_EQ(db.query("SELECT (SELECT count(*) FROM messages), (SELECT count(*) FROM message_images)"), "0|0");
  // No ref exists yet, and a query with no rows gives the empty text, so the next answer comes
  // from F1 alone.
  EXPECT_EQ(db.query("SELECT media FROM refs"), "");
  db.exec(
      "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) VALUES ('F1', 'urn:li:share:12', "
      "'u', 'p', 1, 1)");
  // The INSERT left media out, and it reads as an empty JSON array, not NULL. An object in its
  // place is refused, as the '{}' case of the other test shows.
  EXPECT_EQ(db.query("SELECT media FROM refs"), "[]");
}

}  // namespace
}  // namespace plovern_lib::db

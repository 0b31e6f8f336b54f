/*
 * Checks how stored rows become JSON records, down to key order and number form, and which text a
 * bad row fails with. Rows reach the code under test in two ways. Seeded runs plain SQL on a
 * migrated database and reads one row back through refetch_rows, so the values have passed through
 * SQLite and the final schema. ListRow feeds hand-built columns straight to row_to_json, which
 * allows missing, mistyped and repeated columns. Records are compared as whole strings, so a
 * moved, renamed or extra key fails a case just as a wrong value does. The remaining tests check
 * utf8_fault and the number of keys per table.
 */
#include "desktop/backup/moved_rows.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/backup/copy_reader.h"
#include "desktop/db/db_test_support.h"

namespace plovern_lib::backup {
namespace {

using plovern_core::json::Json;

// A final-schema database seeded with plain SQL, and a knowledge folder.
struct Seeded : db::testing::TestDatabase {
  // Built from the inherited `folder`, which is ready by then because a base class is constructed
  // before the members of the derived one.
  std::filesystem::path knowledge = folder.path() / "knowledge";
  Seeded() {
    // The tables must exist before a test calls exec with its INSERT statements.
    migrate_to(db::schema_version);
    // Creates both levels at once. An ofstream does not create folders, so without `links` the
    // saved page of a test would silently not be written and its record would carry null data.
    std::filesystem::create_directories(knowledge / "links");
  }
  // The record of the row with this key, or its failure.
  std::string record(MovedTable table, const std::string& key) {
    // Goes through the same refetch path as the backup code, with a list of one key, so the SELECT
    // and the column rules are tested together.
    auto rows = refetch_rows(conn, knowledge, table, {key});
    // Failures come back as text instead of stopping the test. A record starts with `{`, so
    // neither this prefix nor "rows: " can be mistaken for one, and the failed comparison prints
    // the reason.
    if (!rows) return "error: " + rows.error();
    if (rows->size() != 1) return "rows: " + std::to_string(rows->size());
    return (*rows)[0].record.dump();
  }
};

// Rows of a table without the schema's checks, for values the final schema
// refuses but an older database may hold.
class ListRow final : public RowView {
 public:
  // The name is owned but the cell is not: the `bytes` of a text or blob cell point at memory held
  // elsewhere, which must outlive the row. String literals always do.
  struct Column {
    std::string name;
    Cell cell;
  };
  // Takes the list by value, so a caller can pass a temporary or keep its own copy. Copying a
  // column copies its name, while its cell still views the same bytes.
  explicit ListRow(std::vector<Column> columns) : columns_(std::move(columns)) {}
  int size() const override { return static_cast<int>(columns_.size()); }
  // The view points into `columns_` and is good only as long as this row lives. The position is
  // not checked; it must be from 0 to size() - 1.
  std::string_view name(int c) const override { return columns_[static_cast<std::size_t>(c)].name; }
  Cell cell(int c) const override { return columns_[static_cast<std::size_t>(c)].cell; }

 private:
  std::vector<Column> columns_;
};

// Keeps a view of `t`, not a copy, so never pass a string that dies before the row is read.
Cell text(std::string_view t) {
  return Cell{Storage::text, 0, 0, t};
}
Cell integer(std::int64_t i) {
  return Cell{Storage::integer, i, 0, {}};
}
// A default Cell already has the null storage class; its zero numbers and empty bytes carry no
// meaning.
Cell null() {
  return Cell{};
}

// Covers the tables from leads to activity tags, pairing full rows with sparse ones so that absent
// values are seen to come out as explicit nulls, not as left-out keys.
TEST(MovedRows, EachRecordCarriesItsColumnsInOrder) {
  Seeded db;
  // An INSERT without a column list needs one value per column in schema order, so a column added
  // to such a table breaks these lines until a value is added. Schema order is not record order:
  // in l1 the 10 is the creation time and comes out after the 20 of `lookedUpAt`.
  db.exec(R"(
    INSERT INTO leads VALUES ('l1','https://www.linkedin.com/in/ann','Ann',10,NULL,'https://p/ann.jpg','CTO','Oslo',20);
    INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2','https://www.linkedin.com/in/bo',11);
    INSERT INTO blocklist VALUES ('b1','https://www.linkedin.com/in/x',12);
    INSERT INTO tags VALUES ('t1','Job post','Hiring news',13,14,0);
    INSERT INTO notes VALUES ('n1','l1','Likes sailing',15);
    INSERT INTO runs VALUES ('r1','scheduled','2026-10-10T08:00','succeeded',16,17,2,'{"quiet":1,"fresh":1,"active":0,"dormant":0}');
    INSERT INTO runs (id, trigger, status, started_at) VALUES ('r2','manual','running',18);
    INSERT INTO scrapes VALUES ('s1','r1','l1','posts','succeeded','apify-1',3,2,NULL,19,20,2,'fresh');
    INSERT INTO usage VALUES ('u1','r1','comments',5,3,100,42,0.25,21);
    INSERT INTO researches VALUES ('q1','https://www.linkedin.com/in/ann',1,10,0,7,NULL,22);
    INSERT INTO researches VALUES ('q2','https://www.linkedin.com/in/bo',0,0,5,0,1.5,23);
    INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, target_url, raw, created_at)
      VALUES ('a1','l1','s1','reaction','x1','https://li/x1','https://li/p',' {"b":1,"a":[true]} ',24);
    INSERT INTO activity_tags VALUES ('a1','t1');
  )");
  // `key` is what refetch_rows looks up and `record` the exact compact dump expected for it.
  struct Case {
    MovedTable table;
    std::string key;
    std::string record;
  };
  // The values show the column rules at work. A cost inserted as 2 comes out as 2.0; `details`
  // turns 1 and 0 into true and false, while the tag's `priority` of 0 stays a number. The `raw`
  // text is parsed and written anew, so its outer spaces vanish but "b" still stands before "a".
  // An activity tag has no id of its own and is fetched by both ids joined with a colon, "a1:t1".
  const Case cases[] = {
      {MovedTable::leads, "l1",
       R"({"id":"l1","linkedinUrl":"https://www.linkedin.com/in/ann","name":"Ann","pictureUrl":"https://p/ann.jpg",)"
       R"("headline":"CTO","location":"Oslo","lookedUpAt":20,"createdAt":10,"removedAt":null})"},
      {MovedTable::leads, "l2",
       R"({"id":"l2","linkedinUrl":"https://www.linkedin.com/in/bo","name":null,"pictureUrl":null,)"
       R"("headline":null,"location":null,"lookedUpAt":null,"createdAt":11,"removedAt":null})"},
      {MovedTable::blocklist, "b1",
       R"({"id":"b1","linkedinUrl":"https://www.linkedin.com/in/x","createdAt":12})"},
      {MovedTable::tags, "t1",
       R"({"id":"t1","name":"Job post","description":"Hiring news","priority":0,"createdAt":13,"updatedAt":14})"},
      {MovedTable::notes, "n1", R"({"id":"n1","leadId":"l1","text":"Likes sailing","createdAt":15})"},
      {MovedTable::runs, "r1",
       R"({"id":"r1","trigger":"scheduled","slot":"2026-10-10T08:00","status":"succeeded","planned":2,)"
       R"("plannedTiers":{"quiet":1,"fresh":1,"active":0,"dormant":0},"startedAt":16,"finishedAt":17})"},
      {MovedTable::runs, "r2",
       R"({"id":"r2","trigger":"manual","slot":null,"status":"running","planned":null,"plannedTiers":null,)"
       R"("startedAt":18,"finishedAt":null})"},
      {MovedTable::scrapes, "s1",
       R"({"id":"s1","runId":"r1","leadId":"l1","source":"posts","status":"succeeded","apifyRunId":"apify-1",)"
       R"("found":3,"added":2,"error":null,"costUsd":2.0,"tier":"fresh","startedAt":19,"finishedAt":20})"},
      {MovedTable::usage, "u1",
       R"({"id":"u1","runId":"r1","source":"comments","leads":5,"active":3,"budget":100,"returned":42,)"
       R"("costUsd":0.25,"createdAt":21})"},
      {MovedTable::researches, "q1",
       R"({"id":"q1","profileUrl":"https://www.linkedin.com/in/ann","details":true,"posts":10,"comments":0,)"
       R"("returned":7,"costUsd":null,"createdAt":22})"},
      {MovedTable::researches, "q2",
       R"({"id":"q2","profileUrl":"https://www.linkedin.com/in/bo","details":false,"posts":0,"comments":5,)"
       R"("returned":0,"costUsd":1.5,"createdAt":23})"},
      {MovedTable::activities, "a1",
       R"({"id":"a1","leadId":"l1","scrapeId":"s1","kind":"reaction","externalId":"x1","url":"https://li/x1",)"
       R"("text":null,"occurredAt":null,"targetUrl":"https://li/p","targetText":null,"targetAuthor":null,)"
       R"("targetAuthorPicture":null,"targetAuthorUrl":null,"raw":{"b":1,"a":[true]},"shareId":null,)"
       R"("threadId":null,"countedAt":null,"reactionCount":null,"commentCount":null,"shareCount":null,)"
       R"("likeCount":null,"celebrateCount":null,"supportCount":null,"loveCount":null,"insightfulCount":null,)"
       R"("funnyCount":null,"summary":null,"importance":null,"settledAt":null,"snoozedUntil":null,"createdAt":24})"},
      {MovedTable::activity_tags, "a1:t1", R"({"activityId":"a1","tagId":"t1"})"},
  };
  // EXPECT lets the remaining cases run after a mismatch; the table name tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(db.record(c.table, c.key), c.record) << table_name(c.table);
}

// Covers the remaining tables, among them those with embedded JSON, a blob, or a page kept on disk
// beside the database.
TEST(MovedRows, RecordsOfProposalsEngagementsRefsChatsAndLinks) {
  Seeded db;
  // The first rows are there for the later ones to refer to. Engagement e2 has no case of its own
  // either, but schedule h1 and response o1 name it.
  db.exec(R"(
    INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1','https://www.linkedin.com/in/ann',1);
    INSERT INTO runs (id, trigger, status, started_at) VALUES ('r1','manual','running',1);
    INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at) VALUES ('s1','r1','l1','posts','running',1);
    INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at)
      VALUES ('a1','l1','s1','post','x1','u','{}',1), ('a2','l1','s1','post','x2','u','{}',1);
    INSERT INTO proposals VALUES ('p1','a1','comment','written',NULL,'like','none','Short and kind',2,3);
    INSERT INTO proposals (id, activity_id, kind, status, created_at, updated_at) VALUES ('p2','a2','reply','writing',4,5);
    INSERT INTO choices VALUES ('c1','p1',1,'Well said','Warm',1);
    INSERT INTO choices VALUES ('c2','p1',2,'Agreed','Brief',0);
    INSERT INTO transcripts VALUES ('p1','{"z":1,"a":2}',6);
    INSERT INTO engagements VALUES ('e1','a1','reaction','love',NULL,NULL,'manual',7,NULL,8);
    INSERT INTO engagements VALUES ('e2','a1','comment',NULL,'Nice','urn:li:comment:1','schedule',9,NULL,10);
    INSERT INTO schedules VALUES ('h1','p1','comment',NULL,'Nice',11,'done','e2',NULL,12,13);
    INSERT INTO responses VALUES ('o1','e2','reply',NULL,'Thanks','urn:li:comment:2','Bo','https://www.linkedin.com/in/bo',14,15);
    INSERT INTO profile_views VALUES ('v1','l1',16,60000,NULL,17);
    INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) VALUES ('f1','urn:li:activity:1','https://li/1','https://li/feed',18,19);
    INSERT INTO refs VALUES ('f2','urn:li:share:2','https://li/2','Cy','https://li/cy','https://p/cy','Founder','Liked by Bo','Hello',
      '[{"kind":"image","url":"https://i","alt":""}]',3,1,0,20,86400000,'https://li/feed',21,22,'Keep');
    INSERT INTO chats VALUES ('k1',NULL,NULL,23,24);
    INSERT INTO messages (id, chat_id, role, text, created_at) VALUES ('m1','k1','user','Hi',25);
    INSERT INTO messages (id, chat_id, role, text, tool_input, tool_status, created_at)
      VALUES ('m2','k1','tool','get_leads','{"limit":5}','running',26);
    INSERT INTO message_images VALUES ('i1','m1',0,'image/png',x'00010203040506070809');
    INSERT INTO links VALUES ('k1','https://ex.com/a','A page','k1.md',27,28);
    INSERT INTO links VALUES ('k2','https://ex.com/b',NULL,'k2.md',29,30);
    INSERT INTO links VALUES ('k3','https://ex.com/c',NULL,'../secret',31,32);
  )");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // record is read. No page is written for k2, which makes its `data` null without failing the
  // row.
  std::ofstream(db.knowledge / "links" / "k1.md") << "# A";
  std::ofstream(db.folder.path() / "secret") << "not for the cloud";
  struct Case {
    MovedTable table;
    std::string key;
    std::string record;
  };
  // Base64 turns 3 bytes into 4 characters. The image's 10 bytes give three full groups and one
  // byte left over, hence 16 characters ending in "=="; the page "# A" is exactly 3 bytes and
  // becomes "IyBB" without padding. `pick` becomes a boolean, while `position` stays a number.
  // Reference f1 names no media and still gets an empty list, not null. Transcripts are fetched by
  // their proposal's id.
  const Case cases[] = {
      {MovedTable::proposals, "p1",
       R"({"id":"p1","activityId":"a1","kind":"comment","status":"written","error":null,"suggestedReaction":"like",)"
       R"("suggestedAction":"none","suggestionReason":"Short and kind","createdAt":2,"updatedAt":3})"},
      {MovedTable::proposals, "p2",
       R"({"id":"p2","activityId":"a2","kind":"reply","status":"writing","error":null,"suggestedReaction":null,)"
       R"("suggestedAction":null,"suggestionReason":null,"createdAt":4,"updatedAt":5})"},
      {MovedTable::choices, "c1",
       R"({"id":"c1","proposalId":"p1","position":1,"text":"Well said","reason":"Warm","pick":true})"},
      {MovedTable::choices, "c2",
       R"({"id":"c2","proposalId":"p1","position":2,"text":"Agreed","reason":"Brief","pick":false})"},
      {MovedTable::transcripts, "p1", R"({"proposalId":"p1","body":{"z":1,"a":2},"createdAt":6})"},
      {MovedTable::engagements, "e1",
       R"({"id":"e1","activityId":"a1","part":"reaction","reaction":"love","text":null,"linkedinUrn":null,)"
       R"("source":"manual","madeAt":7,"undoneAt":null,"createdAt":8})"},
      {MovedTable::schedules, "h1",
       R"({"id":"h1","proposalId":"p1","part":"comment","reaction":null,"text":"Nice","dueAt":11,"status":"done",)"
       R"("engagementId":"e2","error":null,"createdAt":12,"updatedAt":13})"},
      {MovedTable::responses, "o1",
       R"({"id":"o1","engagementId":"e2","part":"reply","reaction":null,"text":"Thanks",)"
       R"("linkedinUrn":"urn:li:comment:2","byName":"Bo","byUrl":"https://www.linkedin.com/in/bo","madeAt":14,)"
       R"("createdAt":15})"},
      {MovedTable::profile_views, "v1",
       R"({"id":"v1","leadId":"l1","viewedAt":16,"precision":60000,"headline":null,"createdAt":17})"},
      {MovedTable::refs, "f1",
       R"({"id":"f1","urn":"urn:li:activity:1","url":"https://li/1","authorName":null,"authorUrl":null,)"
       R"("authorPictureUrl":null,"authorHeadline":null,"context":null,"text":null,"media":[],"reactions":null,)"
       R"("comments":null,"reposts":null,"postedAt":null,"precision":null,"pageUrl":"https://li/feed","note":null,)"
       R"("createdAt":18,"updatedAt":19})"},
      {MovedTable::refs, "f2",
       R"({"id":"f2","urn":"urn:li:share:2","url":"https://li/2","authorName":"Cy","authorUrl":"https://li/cy",)"
       R"("authorPictureUrl":"https://p/cy","authorHeadline":"Founder","context":"Liked by Bo","text":"Hello",)"
       R"("media":[{"kind":"image","url":"https://i","alt":""}],"reactions":3,"comments":1,"reposts":0,)"
       R"("postedAt":20,"precision":86400000,"pageUrl":"https://li/feed","note":"Keep","createdAt":21,"updatedAt":22})"},
      {MovedTable::chats, "k1", R"({"id":"k1","title":null,"sessionId":null,"createdAt":23,"updatedAt":24})"},
      {MovedTable::messages, "m1",
       R"({"id":"m1","chatId":"k1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,"toolOutput":null,)"
       R"("proposalId":null,"pageTitle":null,"pageUrl":null,"createdAt":25})"},
      {MovedTable::messages, "m2",
       R"({"id":"m2","chatId":"k1","role":"tool","text":"get_leads","toolInput":{"limit":5},"toolStatus":"running",)"
       R"("toolOutput":null,"proposalId":null,"pageTitle":null,"pageUrl":null,"createdAt":26})"},
      {MovedTable::message_images, "i1",
       R"({"id":"i1","messageId":"m1","position":0,"mediaType":"image/png","data":"AAECAwQFBgcICQ=="})"},
      {MovedTable::links, "k1",
       R"({"id":"k1","url":"https://ex.com/a","title":"A page","file":"k1.md","fetchedAt":27,"createdAt":28,)"
       R"("data":"IyBB"})"},
      {MovedTable::links, "k2",
       R"({"id":"k2","url":"https://ex.com/b","title":null,"file":"k2.md","fetchedAt":29,"createdAt":30,"data":null})"},
      {MovedTable::links, "k3",
       R"({"id":"k3","url":"https://ex.com/c","title":null,"file":"../secret","fetchedAt":31,"createdAt":32,)"
       R"("data":null})"},
  };
  // Several cases share a table here, and k1 is both a chat and a link, so the message needs the
  // table and the key.
  for (const auto& c : cases)
    EXPECT_EQ(db.record(c.table, c.key), c.record) << table_name(c.table) << " " << c.key;
}

// Broken JSON text costs only its own value, unlike a missing column, which fails the whole row.
TEST(MovedRows, JsonTextThatDoesNotParseIsSentAsNull) {
  // An older database kept these columns without a check.
  ListRow run({{"key", text("r")},
               {"id", text("r")},
               {"trigger", text("manual")},
               {"slot", null()},
               {"status", text("failed")},
               {"started_at", integer(1)},
               {"finished_at", integer(2)},
               {"planned", null()},
               {"planned_tiers", text("{not json")}});
  // The knowledge folder may be empty here, since a run has no saved page.
  auto record = row_to_json({}, MovedTable::runs, run);
  ASSERT_TRUE(record) << record.error();
  EXPECT_TRUE((*record)["plannedTiers"].is_null());
  ListRow ref({{"key", text("f")},
               {"ID", text("f")},
               {"urn", text("u")},
               {"url", text("u")},
               {"page_url", text("p")},
               {"created_at", integer(1)},
               {"updated_at", integer(2)},
               {"media", text("[oops")}});
  // Columns are read in record order, so the search stops at `author_name`, right after `url`. The
  // broken `media` text further on is never reached.
  auto refs = row_to_json({}, MovedTable::refs, ref);
  // Missing optional columns are still columns the row must have.
  ASSERT_FALSE(refs);
  // The text gives the column's database name, not its camelCase key, and no index, as there is no
  // position to report.
  EXPECT_EQ(refs.error(), "Invalid column name: author_name");
}

// Each row is filled just far enough to reach its bad column. Reading follows record order, so
// later columns may be absent: the run has no `slot`, yet its `trigger` is reported first.
TEST(MovedRows, TheFirstColumnThatCannotBeReadFailsTheRow) {
  // A named string, because the cell in the table below only views its bytes. It ends in the first
  // byte of a two-byte character.
  std::string bad_utf8 = "Ann\xC3";
  struct Case {
    MovedTable table;
    std::vector<ListRow::Column> columns;
    std::string error;
  };
  // Indexes count from 0 and include the leading `key`, so `id` is 1. Words from a fixed set must
  // match exactly: "Manual" fails and is reported by its storage class, Text. Nothing is
  // converted, so 1.0 is no integer, 7 no text, and text no blob; a title may be null but not a
  // blob. In the note's failure the first 3 is the byte within "Ann\xC3" and the second the
  // column's position; they are equal by chance.
  const Case cases[] = {
      {MovedTable::runs,
       {{"key", text("r")}, {"id", text("r")}, {"trigger", text("Manual")}, {"status", null()}},
       "Invalid column type Text at index: 2, name: trigger"},
      {MovedTable::scrapes,
       {{"key", text("s")},
        {"id", text("s")},
        {"run_id", text("r")},
        {"lead_id", text("l")},
        {"source", null()}},
       "Invalid column type Null at index: 4, name: source"},
      {MovedTable::engagements,
       {{"key", text("e")},
        {"id", text("e")},
        {"activity_id", text("a")},
        {"part", text("reaction")},
        {"reaction", text("like")},
        {"text", null()},
        {"linkedin_urn", null()},
        {"source", text("Manual")}},
       "Invalid column type Text at index: 7, name: source"},
      {MovedTable::proposals,
       {{"key", text("p")},
        {"id", text("p")},
        {"activity_id", text("a")},
        {"kind", text("comment")},
        {"status", text("cancelled")},
        {"error", null()},
        {"suggested_reaction", text("Like")}},
       "Invalid column type Text at index: 6, name: suggested_reaction"},
      {MovedTable::leads, {{"key", text("l")}, {"id", text("l")}}, "Invalid column name: linkedin_url"},
      {MovedTable::leads,
       {{"key", text("l")}, {"id", integer(7)}},
       "Invalid column type Integer at index: 1, name: id"},
      {MovedTable::notes,
       {{"key", text("n")}, {"id", text("n")}, {"lead_id", text("l")}, {"text", text(bad_utf8)}},
       "incomplete utf-8 byte sequence from index 3 at index 3"},
      {MovedTable::usage,
       {{"key", text("u")},
        {"id", text("u")},
        {"run_id", text("r")},
        {"source", text("posts")},
        {"leads", Cell{Storage::real, 0, 1.0, {}}}},
       "Invalid column type Real at index: 4, name: leads"},
      {MovedTable::message_images,
       {{"key", text("i")},
        {"id", text("i")},
        {"message_id", text("m")},
        {"position", integer(0)},
        {"media_type", text("image/png")},
        {"data", text("abc")}},
       "Invalid column type Text at index: 5, name: data"},
      {MovedTable::chats,
       {{"key", text("k")}, {"id", text("k")}, {"title", Cell{Storage::blob, 0, 0, "x"}}},
       "Invalid column type Blob at index: 2, name: title"},
  };
  for (const auto& c : cases) {
    auto record = row_to_json({}, c.table, ListRow(c.columns));
    // ASSERT, since there is no error to read if the row was accepted.
    ASSERT_FALSE(record) << table_name(c.table);
    EXPECT_EQ(record.error(), c.error);
  }
}

// Mixes odd column spellings with unusual but acceptable numbers in a row that must still be read.
TEST(MovedRows, ColumnsAreFoundIgnoringAsciiCaseAndNumbersKeepTheirRules) {
  ListRow usage({{"key", text("u")},
                 {"ID", text("u")},
                 {"Run_Id", text("r")},
                 {"source", text("reactions")},
                 {"leads", integer(1)},
                 {"active", integer(1)},
                 {"budget", integer(9)},
                 {"returned", integer(9)},
                 {"cost_usd", Cell{Storage::real, 0, std::numeric_limits<double>::infinity(), {}}},
                 {"created_at", integer(-5)},
                 {"id", text("second")}});
  // The row holds "ID" first and "id" last. The first match wins even though the later one is
  // spelled exactly, so the record's id is "u" and not "second".
  auto record = row_to_json({}, MovedTable::usage, usage);
  ASSERT_TRUE(record) << record.error();
  // JSON has no infinity, so the cost is written as null. A negative time passes unchanged.
  EXPECT_EQ(record->dump(),
            R"({"id":"u","runId":"r","source":"reactions","leads":1,"active":1,"budget":9,"returned":9,)"
            R"("costUsd":null,"createdAt":-5})");
}


// Indexes count bytes, not characters. "Invalid" means a wrong byte was met, "incomplete" that the
// text ended in the middle of a character.
TEST(MovedRows, Utf8FaultsAreDescribed) {
  EXPECT_EQ(utf8_fault("plain"), std::nullopt);
  // Mixes characters of one, two, three and four bytes.
  EXPECT_EQ(utf8_fault("Zoë 日本 🎉"), std::nullopt);
  EXPECT_EQ(utf8_fault("ab\xff"), "invalid utf-8 sequence of 1 bytes from index 2");
  // The first two bytes are a good start of a three-byte character and "x" breaks it, so the fault
  // spans 2 bytes.
  EXPECT_EQ(utf8_fault("\xe6\x97x"), "invalid utf-8 sequence of 2 bytes from index 0");
  // This would encode a surrogate. After 0xED the second byte may be at most 0x9F, so the fault is
  // found after 1 byte.
  EXPECT_EQ(utf8_fault("\xed\xa0\x80"), "invalid utf-8 sequence of 1 bytes from index 0");
  // An overlong form of zero; 0xC0 can never start a character.
  EXPECT_EQ(utf8_fault("\xc0\x80"), "invalid utf-8 sequence of 1 bytes from index 0");
  // Three bytes of a four-byte character, then the end. The count starts at the lead byte, after
  // the "x".
  EXPECT_EQ(utf8_fault("x\xf0\x9f\x8e"), "incomplete utf-8 byte sequence from index 1");
}

}  // namespace
}  // namespace plovern_lib::backup

namespace plovern_lib::backup {
namespace {
TEST(MovedRows, EachTableHasItsNumberOfKeys) {
  // Indexed by the numeric value of MovedTable, so the order must follow the enum: a table added
  // in the middle needs its count at the same place, and the list must reach the highest value.
  // The counts are of record keys, not columns; the 7 for links includes `data`, which is read
  // from disk.
  const std::size_t counts[] = {9, 3, 6, 4, 8, 13, 9, 8, 31, 2, 10, 6, 3, 10, 11, 10, 6, 19, 5, 11, 5, 7, 0};
  for (const auto& t : moved_tables)
    EXPECT_EQ(record_keys(t.table).size(), counts[static_cast<std::size_t>(t.table)]) << t.name;
}
}  // namespace
}  // namespace plovern_lib::backup

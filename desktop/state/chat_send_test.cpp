// Sending a chat message against the stand-in cloud and the stand-in
// `claude`: the refusals in the order they are checked, with nothing stored,
// and the text the agent is given for each thing a message carries.
#include "desktop/state/chat_send.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "desktop/agent/chat_test_fixture.h"
#include "desktop/platform/base64.h"
#include "desktop/remote/content_test_data.h"
#include "desktop/remote/test_cards.h"
#include "testing/text.h"

namespace plovern_lib::testing {
namespace {

using plovern_core::messages::AttachmentKind;
using plovern_core::messages::AttachmentRef;
using plovern_testing::Reply;
using state::MessageToSend;

// The stored message as the server answers a post: ids for the images and
// files, the files' sizes counted.
Reply stored_from(const plovern_testing::Recorded& r) {
  // Answers from the posted body itself, so a test sees its own text, proposal and attachments
  // come back. The message id is fixed at m1, which is also the folder name the files test looks
  // under.
  const auto body = Json::parse(r.body);
  Json images = Json::array();
  // Image ids count from one and file ids from zero: two images become img1 and img2, two files f0
  // and f1.
  for (std::size_t i = 0; i < body["images"].size(); ++i)
    images.push_back({{"id", "img" + std::to_string(i + 1)}, {"mediaType", body["images"][i]["mediaType"]}});
  Json files = Json::array();
  for (std::size_t i = 0; i < body["files"].size(); ++i) {
    const auto& f = body["files"][i];
    // The size is counted from the decoded bytes; data that does not decode is given as 0 bytes
    // instead of failing the reply.
    const auto bytes = platform::decode_base64(f["data"].get<std::string>());
    files.push_back({{"id", "f" + std::to_string(i)}, {"name", f["name"]}, {"mediaType", f["mediaType"]},
                     {"bytes", bytes ? bytes->size() : 0}});
  }
  Json stored = {{"id", "m1"},          {"chatId", "c1"},        {"role", body["role"]},
                 {"text", body["text"]}, {"proposalId", body["proposalId"]}, {"images", images},
                 {"files", files},       {"attachments", body["attachments"]}, {"createdAt", 5}};
  return Reply::json(200, stored.dump());
}

// Carries text as well, since a message without any is refused before its proposal is looked at.
MessageToSend with_proposal(std::string id) {
  MessageToSend m;
  m.text = "Hi";
  m.proposal_id = std::move(id);
  return m;
}

// The smallest message that passes the checks, as long as the text is not blank; tests add to it
// what they are about.
MessageToSend saying(std::string text) {
  MessageToSend m;
  m.text = std::move(text);
  return m;
}

// Shared by the image tests, which also check that the agent gets this base64 unchanged.
constexpr const char* gif_data = "R0lGODlhAQABAAAAACw=";

// Sends to chat c1 against a server that accepts the post and a `claude` that answers "ok". A test
// that needs another outcome serves the same path again or sets a new script.
class SendMessage : public ChatTest {
 protected:
  // The base set-up comes first, as serve and claude belong to the fixture it prepares.
  void SetUp() override {
    ChatTest::SetUp();
    serve("POST", "/v1/orgs/o1/chats/c1/messages", &stored_from);
    claude.script({lines::answer("ok")});
  }
  // Waits for the turn the send started to end.
  void wait_for_turn() {
    // Polls, since the turn runs in the background; a turn that hangs fails the test after 60
    // seconds instead of blocking the run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (is_chat_answering(*agent, "c1") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // ASSERT returns from the function it stands in, which must therefore return void. It ends
    // this wait only, not the test that called it.
    ASSERT_FALSE(is_chat_answering(*agent, "c1"));
  }
  // The text the agent was given for the message sent.
  std::string agent_text(MessageToSend message) {
    // Goes through the whole path: sends, waits for the turn, then reads the prompt from what
    // `claude` was given on its standard input. The wait matters twice, as the record must be
    // there and the chat must be free for the next send.
    auto stored = state::send_chat_message(*state, "c1", std::move(message));
    // error() is read only when the expectation fails, so a successful result is not asked for its
    // error.
    EXPECT_TRUE(stored) << stored.error();
    wait_for_turn();
    const auto records = claude.records();
    // Gives the comparison a readable text to fail on, where back() on an empty list would be
    // undefined.
    if (records.empty()) return "(no turn)";
    // The input is read as one JSON message whose first content part is the text; images follow
    // from index 1.
    const auto line = Json::parse(records.back()["stdin"].get<std::string>());
    return line["message"]["content"][0]["text"].get<std::string>();
  }
  // Counts posts of a message alone, so the loads made before one do not show up here.
  std::size_t posted() const { return server.count("POST", "/v1/orgs/o1/chats/c1/messages"); }
};

// Each row breaks one rule, and some break a later one as well, to show which check comes first.
// Whatever the refusal, nothing may be posted, no turn started and no chat change told.
TEST_F(SendMessage, RefusalsInTheirOrderStoreNothing) {
  // Starts from a message that would be accepted, so the refusal comes from the change a row
  // makes.
  auto with = [](auto change) {
    MessageToSend m = saying("Hi");
    change(m);
    return m;
  };
  // One more than the ten that are allowed, for references here and for images below.
  const std::vector<AttachmentRef> eleven(11, AttachmentRef{AttachmentKind::idea, "i1"});
  const std::vector<models::images::Sent> eleven_images(11, models::images::Sent{"image/gif", gif_data});
  const uploads::FileToSend file{"a.pdf", "application/pdf", "JVBERg=="};
  struct Row {
    const char* name;
    MessageToSend message;
    std::string sentence;
    std::optional<std::size_t> reads;  // requests made before it refused; loads at once may stop early
  };
  // The blank text also carries an image and the eleven references come with eleven files, yet the
  // earlier rule's sentence is expected. Files are numbered from one in the sentences and their
  // names trimmed: the third, " ../x ", is reported as "file 3, ../x".
  const std::vector<Row> rows = {
      {"white space only, even with images",
       with([&](auto& m) { m.text = " \n\u3000"; m.images = {{"image/gif", gif_data}}; }), "write something to send", 0},
      {"eleven references before the files",
       with([&](auto& m) { m.attachments = eleven; m.files = std::vector(11, file); }),
       "a message references at most 10 things", 0},
      {"eleven files", with([&](auto& m) { m.files = std::vector(11, file); }), "a message carries at most 10 files",
       0},
      {"the third file first to fail",
       with([&](auto& m) { m.files = {file, file, {" ../x ", "text/plain", "eA=="}}; }),
       "file 3, ../x, names a folder or nothing", 0},
      {"a file without its padding", with([&](auto& m) { m.files = {{"a.txt", "text/plain", "eA"}}; }),
       "file 1, a.txt, is not valid base64", 0},
      {"an unknown proposal", with([&](auto& m) { m.proposal_id = "p9"; }), "no proposal with id p9", std::nullopt},
      {"a gone idea", with([&](auto& m) { m.attachments = {{AttachmentKind::idea, "i9"}}; }),
       "that idea is gone: open another, or write without it", std::nullopt},
      {"eleven images after the loads", with([&](auto& m) { m.images = eleven_images; }),
       "a message carries at most 10 images", std::nullopt},
      {"an image of another type", with([&](auto& m) { m.images = {{"image/svg+xml", gif_data}}; }),
       "image 1 is image/svg+xml: send a JPEG, PNG, GIF or WebP", std::nullopt},
  };
  // Refusals with 404 must come out as the sentences about a missing proposal or idea, not as the
  // server's own words.
  serve("GET", "/v1/orgs/o1/proposals/p9", Reply::refusal(404, "No such proposal."));
  serve("GET", "/v1/orgs/o1/ideas/i9", Reply::refusal(404, "No such idea."));
  for (const auto& row : rows) {
    // Requests add up over the rows, so each row is measured from where the one before it stopped.
    const auto before = server.requests().size();
    auto sent = state::send_chat_message(*state, "c1", row.message);
    ASSERT_FALSE(sent) << row.name;
    EXPECT_EQ(sent.error(), row.sentence) << row.name;
    // Rows refused before the loads must have made no request at all; for the others the number is
    // left open.
    if (row.reads) {
      EXPECT_EQ(server.requests_since(before).size(), *row.reads) << row.name;
    }
  }
  // Checked once after the loop, as one stray post or turn from any row would show here.
  EXPECT_EQ(posted(), 0u);
  EXPECT_TRUE(claude.records().empty());
  EXPECT_EQ(chats_told.load(), 0);
}

// A missing chat is only noted while loading, so a load that really fails is reported in its
// place.
TEST_F(SendMessage, AnUnknownChatOnlyOnceTheLoadsPassed) {
  serve("GET", "/v1/orgs/o1/chats/c1", Reply::refusal(404, "No such chat."));
  EXPECT_EQ(state::send_chat_message(*state, "c1", saying("Hi")).error(), "no chat with id c1");
  // Both the chat and the proposal are missing here, and the proposal's error wins.
  EXPECT_EQ(state::send_chat_message(*state, "c1", with_proposal("p9")).error(),
            "no proposal with id p9");
  EXPECT_EQ(posted(), 0u);
}

TEST_F(SendMessage, SignedOutAndStillAnswering) {
  // Marks the chat by hand, as a running turn would, without starting one.
  ASSERT_TRUE(mark_chat_busy(*agent, "c1"));
  EXPECT_EQ(state::send_chat_message(*state, "c1", saying("Hi")).error(),
            "Plovern is still answering your last message");
  // The session is still good at this point, so no request means the busy check came before the
  // loads.
  EXPECT_TRUE(server.requests().empty());
  {
    // No task owns the mark set above, so nothing would clear it. The lock is the one that guards
    // the agent's shared state.
    std::lock_guard hold(agent->lock);
    agent->busy_chats.clear();
  }
  // Replaces the kept session with an empty object, which must read as signed out without asking
  // the server.
  keep_session("{}");
  EXPECT_EQ(state::send_chat_message(*state, "c1", saying("Hi")).error(), signed_out);
  EXPECT_TRUE(server.requests().empty());
}

// Each way the post can fail must give its own sentence and leave the chat free for another try.
TEST_F(SendMessage, APostTheServerRefusesStartsNoTurn) {
  struct Row {
    const char* name;
    Reply reply;
    std::string sentence;
  };
  // The 401 has to come last: it ends the session, and any row after it would be refused as signed
  // out before posting.
  const Row rows[] = {
      {"a refusal", Reply::refusal(409, "The chat moved on."), "The chat moved on."},
      {"a server failure", Reply::json(500, "{}"), "Plovern's server failed (500). Try again."},
      {"an answer of another shape", Reply::json(200, "[]"), "the server answered 200 OK in an unexpected shape"},
      {"signed out", Reply::json(401, "{}"), signed_out},
  };
  for (const auto& row : rows) {
    serve("POST", "/v1/orgs/o1/chats/c1/messages", row.reply);
    EXPECT_EQ(state::send_chat_message(*state, "c1", saying("Hi")).error(), row.sentence) << row.name;
    // The busy mark is set only after a successful post, so a failed one has nothing to clear.
    EXPECT_FALSE(is_chat_answering(*agent, "c1")) << row.name;
  }
  EXPECT_TRUE(claude.records().empty());
  // The body went as JSON, with the member's token.
  const auto posts = bodies("POST", "/v1/orgs/o1/chats/c1/messages");
  // One post for each of the four rows: a failed post is not tried again.
  EXPECT_EQ(posts.size(), 4u);
  const auto last = server.requests().back();
  EXPECT_EQ(last.header("Content-Type"), "application/json");
  EXPECT_EQ(last.header("Authorization"), "Bearer tok-signed-in");
  // The member was signed out: the session is gone, and nothing more is sent.
  const auto sent = server.requests().size();
  EXPECT_EQ(state::send_chat_message(*state, "c1", saying("Hi")).error(), signed_out);
  EXPECT_EQ(server.requests().size(), sent);
}

// The check for blank text trims, but the outer spaces and the line end must reach both the server
// and the agent.
TEST_F(SendMessage, TextAloneIsTheStoredText) {
  EXPECT_EQ(agent_text(saying("  Hello there \n")), "  Hello there \n");
  const auto body = bodies("POST", "/v1/orgs/o1/chats/c1/messages").at(0);
  // Compared as a whole string, so the order of the keys counts, and so do the nulls and empty
  // lists sent for what the message lacks.
  EXPECT_EQ(body.dump(),
            R"({"role":"user","text":"  Hello there \n","proposalId":null,"page":null,"images":[],"files":[],)"
            R"("attachments":[],"compacted":null})");
  EXPECT_EQ(chats_told.load(), 1);  // the turn's last message
  // This one event is the send's own notice, given after the turn was started.
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["chats"])"});
}

// The parts must come in a fixed order, the text, then the page, then the images, with a blank
// line between them.
TEST_F(SendMessage, ImagesAndAPage) {
  MessageToSend message = saying("See these.");
  // The first type is written in capitals with a parameter, to show that it is brought down to
  // plain image/gif.
  message.images = {{"IMAGE/GIF; x=1", gif_data}, {"image/gif", gif_data}};
  message.page = page::Page{.url = "https://a.io/p", .title = "A page", .html = "<p>x</p>", .text = "x", .links = {}};
  const auto text = agent_text(message);
  // The page gets its id during the send, so the expected text can only be built afterwards, from
  // the page last added to the queue.
  const auto page_id = state->pages.queue.back()->id;
  EXPECT_EQ(text, "See these.\n\n(The page I have open in Chrome: \"A page\", https://a.io/p; read it with the page "
                  "tools, page id " + page_id +
                      ".)\n\nThe images I sent with this message, in order, by id (to save one as a ref: add_refs, "
                      "a file's `imageId`): 1. img1 (image/gif); 2. img2 (image/gif)");
  // The canonical type goes to the server and the agent; the base64 as sent.
  const auto records = claude.records();
  const auto line = Json::parse(records.back()["stdin"].get<std::string>());
  EXPECT_EQ(line["message"]["content"][1]["source"]["media_type"], "image/gif");
  EXPECT_EQ(line["message"]["content"][1]["source"]["data"], gif_data);
}

// Three files, each for a different part of the list: a name with outer spaces, a size in
// megabytes and a document whose text cannot be read.
TEST_F(SendMessage, FilesWithTheirSizesAndTextNotes) {
  MessageToSend message = saying("Read file:0 and file:1.");
  // 1536 bytes are 1.5 KB and are shown as 2 KB; 1 << 20 bytes are shown as 1.0 MB.
  message.files = {{" notes.pdf ", "application/pdf", platform::encode_base64(std::string(1536, 'p'))},
                   {"big.bin", "application/octet-stream", platform::encode_base64(std::string(1 << 20, 'b'))},
                   {"broken.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                    platform::encode_base64("not a zip")}};
  const auto text = agent_text(message);
  // Files are kept under the chat's id and then the stored message's id, here c1 and m1.
  const auto kept = folder.path() / "knowledge" / "chats" / "c1" / "m1";
  const std::string head = "Read file:0 and file:1.\n\nThe files I sent, which my message names by place (file:0, "
                           "file:1\u2026); read each with Read:\n";
  // Fatal, because the next line cuts the text at the length of this head and would compare the
  // wrong part.
  ASSERT_TRUE(text.starts_with(head)) << text;
  const auto lines = text.substr(head.size());
  // The name as sent, spaces and all: only the check trims it.
  EXPECT_TRUE(lines.starts_with("- file:0 \" notes.pdf \" (application/pdf, 2 KB): " + (kept / " notes.pdf ").string() +
                                "\n- file:1 \"big.bin\" (application/octet-stream, 1.0 MB): " +
                                (kept / "big.bin").string() + "\n- file:2 \"broken.docx\" ("))
      << lines;
  // A document that cannot be read does not stop the send: the file is still listed, with a note.
  // The reason's wording is left open.
  EXPECT_NE(lines.find("; its text could not be taken out: "), std::string::npos) << lines;
  // The file on disk holds the decoded bytes, not the base64, which would be about a third longer.
  EXPECT_EQ(read_text(kept / "big.bin").size(), 1u << 20);
  EXPECT_EQ(after(0, "--tools"), "Read,Grep,Glob");
}

// One idea is referenced, and its snapshot must go two ways: into the agent's text and into the
// attachments posted to the server.
TEST_F(SendMessage, ReferencesAndAProposal) {
  serve("GET", "/v1/orgs/o1/ideas/i1",
        Reply::json(200, content::idea_json("i1", "Why we hire slowly")));
  MessageToSend message = saying("Use @[Why](idea:i1).");
  message.attachments = {{AttachmentKind::idea, "i1"}};
  const auto text = agent_text(message);
  // Only the start is compared, up to the opening of the JSON block; the idea's fields are checked
  // on the posted copy below.
  EXPECT_TRUE(text.starts_with("Use @[Why](idea:i1).\n\nThe idea I referenced as idea:i1, as it stands now:\n```json\n"))
      << text;
  const auto stored = bodies("POST", "/v1/orgs/o1/chats/c1/messages").at(0)["attachments"];
  // Fatal, so that the first element is not read from an empty list.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["kind"], "idea");
  EXPECT_EQ(stored[0]["body"], "Why we hire slowly");
}

// Compares the agent's whole text for a proposal and for each kind but idea and publication.
// Fields missing from the replies served here, such as a lead's location, are expected as null.
TEST_F(SendMessage, AProposalAndEachSnapshotKind) {
  const std::string org = "/v1/orgs/o1";
  // The proposal's text is put together from p1, the activity a1 it names and the notes on that
  // activity's lead, l1.
  serve("GET", org + "/proposals/p1",
        Reply::json(200, R"({"id":"p1","activityId":"a1","kind":"reply","status":"written","choices":[],)"
                         R"("suggestion":null,"error":null,"createdAt":1,"updatedAt":2})"));
  serve("GET", org + "/activities/a1", Reply::json(200, cards::card_activity_json("a1", "comment")));
  serve("GET", org + "/leads/l1/notes",
        Reply::json(200, R"({"notes":[{"id":"n1","leadId":"l1","text":"Met at the fair","createdAt":3}]})"));
  serve("GET", org + "/leads/all",
        Reply::json(200, R"({"leads":[{"id":"l1","ownerId":"u1","linkedinUrl":"https://li/l1","name":"Dana",)"
                         R"("headline":"Founder","createdAt":1}]})"));
  serve("GET", org + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  serve("GET", org + "/tags", Reply::json(200, R"({"tags":[]})"));
  serve("GET", org + "/assets/a1", Reply::json(200, content::asset_json("a1")));
  // Has no display name, so the snapshot's title falls back to the user name, acme.
  serve("GET", org + "/channels",
        Reply::json(200, R"({"channels":[{"platform":"bluesky","platformId":"bluesky-3","username":"acme"}]})"));
  // Has both a name and an email; the snapshot is expected to be titled by the email.
  serve("GET", org + "/members",
        Reply::json(200, R"({"members":[{"userId":"u2","email":"dana@acme.test","name":"Dana","pictureAt":null,)"
                         R"("role":"admin","createdAt":1}]})"));
  // Only the part named after the slash is taken: mine/role gives "Founder", not the whole
  // strategy.
  serve("GET", org + "/me/strategy", Reply::json(200, R"({"strategy":{"role":"Founder"},"version":null})"));
  serve("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"m1@x.io","name":"Ann","pictureAt":null})"));
  // Fixed, as the snapshots carry it as takenAt and the texts are compared whole.
  state->clocks.system = [] { return std::int64_t{1'795'348'800'000}; };
  struct Row {
    const char* name;
    MessageToSend message;
    std::string text;  // what the agent is given, whole
  };
  auto referencing = [](AttachmentKind kind, std::string id) {
    MessageToSend m = saying("About this.");
    m.attachments = {{kind, std::move(id)}};
    return m;
  };
  // The expected texts are raw strings, so their indentation and line breaks are part of the
  // comparison and must not be reformatted.
  const Row rows[] = {
      {"a proposal", with_proposal("p1"), R"(Hi

The proposal I mean (id p1), with the activity it answers and my notes about the lead:
```json
{
  "proposal": {
    "id": "p1",
    "activityId": "a1",
    "kind": "reply",
    "status": "written",
    "choices": [],
    "suggestion": null,
    "error": null,
    "createdAt": 1,
    "updatedAt": 2
  },
  "activity": {
    "id": "a1",
    "leadId": "l1",
    "leadName": null,
    "leadUrl": "https://in/l1",
    "leadPicture": null,
    "leadStage": null,
    "leadTags": [],
    "kind": "comment",
    "url": "https://p/1",
    "text": null,
    "occurredAt": null,
    "target": null,
    "media": {
      "images": [],
      "card": null
    },
    "summary": null,
    "importance": null,
    "tags": [],
    "engagement": null,
    "createdAt": 5,
    "settledAt": null,
    "snoozedUntil": null,
    "archivedAt": null,
    "proposalId": null,
    "proposalStatus": null
  },
  "leadNotes": [
    {
      "id": "n1",
      "leadId": "l1",
      "text": "Met at the fair",
      "createdAt": 3
    }
  ]
}
```)"},
      {"a lead", referencing(AttachmentKind::lead, "l1"), R"(About this.

The lead I referenced as lead:l1, as it stands now:
```json
{
  "kind": "lead",
  "id": "l1",
  "title": "Dana",
  "data": {
    "id": "l1",
    "ownerId": "u1",
    "linkedinUrl": "https://li/l1",
    "name": "Dana",
    "pictureUrl": null,
    "headline": "Founder",
    "location": null,
    "createdAt": 1,
    "removedAt": null,
    "archivedAt": null,
    "tagIds": [],
    "companyTagIds": [],
    "stage": null
  },
  "takenAt": 1795348800000
}
```)"},
      {"an asset", referencing(AttachmentKind::asset, "a1"), R"(About this.

The asset I referenced as asset:a1, as it stands now:
```json
{
  "kind": "asset",
  "id": "a1",
  "title": "team.png",
  "data": {
    "id": "a1",
    "kind": "image",
    "name": "team.png",
    "mime": "image/png",
    "bytes": 5,
    "purpose": "content",
    "shippedAt": null,
    "note": null,
    "alt": null,
    "source": "upload",
    "sourceUrl": null,
    "tags": [],
    "inUse": null,
    "createdBy": "u1",
    "createdAt": 1,
    "updatedAt": 2
  },
  "takenAt": 1795348800000
}
```)"},
      {"a channel, titled by its user name", referencing(AttachmentKind::channel, "bluesky-3"), R"(About this.

The channel I referenced as channel:bluesky-3, as it stands now:
```json
{
  "kind": "channel",
  "id": "bluesky-3",
  "title": "acme",
  "data": {
    "platform": "bluesky",
    "platformId": "bluesky-3",
    "displayName": null,
    "username": "acme",
    "profileImageUrl": null,
    "profileUrl": null,
    "connectionStatus": null,
    "owner": null
  },
  "takenAt": 1795348800000
}
```)"},
      {"a member", referencing(AttachmentKind::member, "u2"), R"(About this.

The member I referenced as member:u2, as it stands now:
```json
{
  "kind": "member",
  "id": "u2",
  "title": "dana@acme.test",
  "data": {
    "userId": "u2",
    "email": "dana@acme.test",
    "name": "Dana",
    "pictureAt": null,
    "role": "admin",
    "createdAt": 1
  },
  "takenAt": 1795348800000
}
```)"},
      {"a setting", referencing(AttachmentKind::setting, "engine"), R"(About this.

The setting I referenced as setting:engine, as it stands now:
```json
{
  "kind": "setting",
  "id": "engine",
  "title": "AI engine",
  "data": {
    "model": "claude-sonnet-5-5",
    "effort": "high"
  },
  "takenAt": 1795348800000
}
```)"},
      {"a part of the strategy", referencing(AttachmentKind::strategy, "mine/role"), R"(About this.

The strategy I referenced as strategy:mine/role, as it stands now:
```json
{
  "kind": "strategy",
  "id": "mine/role",
  "title": "My strategy › Role",
  "data": "Founder",
  "takenAt": 1795348800000
}
```)"},
  };
  // The rows share chat c1, so each relies on agent_text waiting for its turn to end; otherwise
  // the next would be refused as still answering.
  for (const auto& row : rows) EXPECT_EQ(agent_text(row.message), row.text) << row.name;
}

TEST_F(SendMessage, TwoSendsAtOnceStartOneTurn) {
  // Holds the first turn until a file named go appears, so the second send surely meets a busy
  // chat without any timing.
  claude.script({plovern_testing::fake::wait_file(folder.path() / "go"), lines::answer("ok")});
  // Returns while the turn is still held, since a send does not wait for the agent's answer.
  auto first = state::send_chat_message(*state, "c1", saying("One"));
  ASSERT_TRUE(first);
  EXPECT_EQ(state::send_chat_message(*state, "c1", saying("Two")).error(),
            "Plovern is still answering your last message");
  // Creating the file is enough to let the turn go on; nothing needs to be in it.
  std::ofstream(folder.path() / "go") << "";
  wait_for_turn();
  // Only the first send may have started `claude`.
  EXPECT_EQ(claude.records().size(), 1u);
  // The same text after the turn has ended goes through.
  EXPECT_TRUE(state::send_chat_message(*state, "c1", saying("Two")));
  // The go file is still there, so this turn is not held. Waiting for it keeps it from running on
  // while the fixture is taken down.
  wait_for_turn();
}

}  // namespace
}  // namespace plovern_lib::testing

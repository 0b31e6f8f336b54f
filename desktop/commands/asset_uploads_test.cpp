// The window's upload commands through the dispatch, against the stand-in
// cloud and the headless shell's scripted dialog: what each reads and in
// which order, what it answers, the progress events, the tokens of chosen
// files and cancel_upload.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/headless_shell.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/asset_upload_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// Compared as text, so the order of the keys and the nulls for absent values are part of what the
// tests hold fixed.
const std::string added_asset_answer =
    R"({"id":"a.1","kind":"file","name":"f","mime":"text/plain","bytes":3,"purpose":"content","shippedAt":null,)"
    R"("note":null,"alt":null,"source":"upload","sourceUrl":null,"tags":[],"inUse":null,"createdBy":"u1",)"
    R"("createdAt":1,"updatedAt":2})";
// Built from added_asset_answer when the program starts, so it has to stay below it in this file.
const std::string added_outcome = R"({"outcome":"added","asset":)" + added_asset_answer + "}";

// Covers the failures that carry a reason alone; a "refused" one also has a message, and the tests
// that expect it write it out in full.
std::string failed_outcome(std::string_view reason) {
  return R"({"outcome":"failed","failure":{"reason":")" + std::string(reason) + "\"}}";
}

// Adds the dispatch and a headless shell to the upload fixture, so a test can make a command call
// as the window would and then look at the answer, the server's requests and the emitted events.
class AssetUploadCommands : public AssetUploadTest {
 protected:
  void SetUp() override {
    AssetUploadTest::SetUp();
    managed.manage(state);
    // The standing reply for a posted asset. A test that needs another one queues it with
    // server.once, which is taken first.
    server.on("POST", org_assets, Reply::json(200, asset_answer()));
  }
  // Makes a call that carries a body and headers instead of JSON arguments. A body of std::nullopt
  // means none was sent, which the commands refuse before they look for the file's name.
  std::string raw_call(const char* command, std::optional<std::string> body,
                       std::map<std::string, std::string, std::less<>> headers) {
    shell::Call call;
    call.command = command;
    call.window = "main";
    call.local = true;
    call.shell = &shell;
    call.body = std::move(body);
    call.headers = std::move(headers);
    return shown(call_as_given(managed, std::move(call)));
  }
  std::string call(const char* command, Json args) {
    return shown(call_command(managed, command, std::move(args), std::chrono::seconds(30), &shell));
  }
  // Collects the payloads in the order they were emitted, over the whole test so far, so counts
  // taken after a second upload include the first one's reports.
  std::vector<Json> progress_events() {
    std::vector<Json> out;
    for (auto& [event, payload] : shell.emitted())
      if (event == "upload-progress") out.push_back(payload);
    return out;
  }
  std::filesystem::path file(const char* name, std::string_view bytes) {
    const auto path = files.path() / name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is handed back.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ManagedState managed;
  shell::HeadlessShell shell;
};

// Walks each raw-body command through its checks by leaving out or spoiling one thing at a time;
// the sentence that comes back shows which check ran first.
TEST_F(AssetUploadCommands, RawBodyCallsReadTheirHeadersInOrder) {
  const std::string purpose_sentence = "error: its purpose is content, design-system or reference";
  struct Row {
    const char* command;
    std::optional<std::string> body;
    std::map<std::string, std::string, std::less<>> headers;
    std::string answer;
  };
  using H = std::map<std::string, std::string, std::less<>>;
  // For upload_asset_bytes the order is x-upload, x-purpose, body, x-name; for add_asset_bytes it
  // is body, x-name, x-purpose. That is why "logo" without a body gets the purpose sentence from
  // the first and the body sentence from the second. The "r\xc3\xa9" row holds bytes outside
  // printable ASCII, which count as no header at all, and "Content" shows that case matters.
  const std::vector<Row> header_rows = {
      {"upload_asset_bytes", std::nullopt, H{}, "error: say the file's x-upload"},
      {"upload_asset_bytes", std::nullopt, H{{"x-upload", "u1"}}, "error: say the file's x-purpose"},
      {"upload_asset_bytes", std::nullopt, H{{"x-upload", "u1"}, {"x-purpose", "logo"}}, purpose_sentence},
      {"upload_asset_bytes", std::nullopt, H{{"x-upload", "u1"}, {"x-purpose", "r\xc3\xa9"}},
       "error: say the file's x-purpose"},
      {"upload_asset_bytes", std::nullopt, H{{"x-upload", "u1"}, {"x-purpose", "content"}},
       "error: send the file's bytes as the call's body"},
      {"upload_asset_bytes", "abc", H{{"x-upload", "u1"}, {"x-purpose", "content"}}, "error: say the file's x-name"},
      {"add_asset_bytes", std::nullopt, H{{"x-purpose", "logo"}}, "error: send the file's bytes as the call's body"},
      {"add_asset_bytes", "abc", H{{"x-purpose", "logo"}}, "error: say the file's x-name"},
      {"add_asset_bytes", "abc", H{{"x-name", "a.txt"}}, "error: say the file's x-purpose"},
      {"add_asset_bytes", "abc", H{{"x-name", "a.txt"}, {"x-purpose", "Content"}}, purpose_sentence},
  };
  for (const auto& row : header_rows)
    EXPECT_EQ(raw_call(row.command, row.body, row.headers), row.answer) << row.command << " " << row.answer;
  // Each row must be refused before anything reaches the server.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AssetUploadCommands, AFileRefIsTheBodyAsAnAssetThenItsRef) {
  using H = std::map<std::string, std::string, std::less<>>;
  const std::string refs_add = "/v1/orgs/o1/refs/add";
  // The two queued replies are used up in order: the first call is told its ref was saved, the
  // second gets an empty list.
  server.once("POST", refs_add,
              Reply::json(200, R"({"refs":[{"id":"r1","kind":"file","assetId":"a.1","author":{},"media":[],)"
                               R"("counts":{},"tags":[],"savedBy":"u1","createdAt":1,"updatedAt":2}]})"));
  server.once("POST", refs_add, Reply::json(200, R"({"refs":[]})"));
  const auto answer = raw_call("add_file_ref", std::string("abc"), H{{"x-name", "notes.txt"}});
  // An "error: " answer isn't JSON, so this stops the test with the answer shown before the parse
  // below would throw.
  ASSERT_EQ(answer.rfind("{", 0), 0u) << answer;
  const Json ref = Json::parse(answer);
  EXPECT_EQ(ref["id"], "r1");
  EXPECT_EQ(ref["assetId"], "a.1");
  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  // The call sent no x-purpose, so "reference" is the command's own choice. The dot of notes.txt
  // goes out as %2E.
  EXPECT_EQ(sent[0].target, std::string(org_assets) + "?name=notes%2Etxt&purpose=reference&source=upload");
  EXPECT_EQ(sent[0].body, "abc");
  EXPECT_EQ(sent[1].target, refs_add);
  // The ref points at the id the server gave the asset, which is why the upload has to come first.
  EXPECT_EQ(Json::parse(sent[1].body)["files"][0]["assetId"], "a.1");

  // The server saving no ref leaves the asset in the library, and says so.
  EXPECT_EQ(raw_call("add_file_ref", std::string("abc"), H{{"x-name", "notes.txt"}}),
            "error: the file was kept, but no ref was saved for it");
  sent = server.requests();
  // The list holds the first call's two requests as well, so the second call's are at 2 and 3.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].target, std::string(org_assets) + "?name=notes%2Etxt&purpose=reference&source=upload");
  EXPECT_EQ(sent[3].target, refs_add);
}

TEST_F(AssetUploadCommands, BytesAreUploadedWithProgressOrAddedAtOnce) {
  using H = std::map<std::string, std::string, std::less<>>;
  // The name arrives percent-encoded, is decoded when the call is read, and is encoded again for
  // the query. With no x-mime the type comes from the name, and the upper-case .PNG still gives
  // image/png, as checked below.
  EXPECT_EQ(raw_call("upload_asset_bytes", std::string(300'000, 'x'),
                     H{{"x-upload", "u1"}, {"x-purpose", "design-system"}, {"x-name", "caf%C3%A9.PNG"}}),
            added_outcome);
  // 300,000 bytes give two reports: one at 262,144, which is 256 KiB, and one at the end, where
  // sent equals total.
  EXPECT_EQ(progress_events(), (std::vector<Json>{Json::parse(R"({"upload":"u1","sent":262144,"total":300000})"),
                                                  Json::parse(R"({"upload":"u1","sent":300000,"total":300000})")}));
  // "notes" has no extension to judge by, so the type the server sees can be told to come from
  // x-mime.
  EXPECT_EQ(raw_call("add_asset_bytes", std::string("abc"),
                     H{{"x-purpose", "reference"}, {"x-name", "notes"}, {"x-mime", "text/x-notes"}}),
            added_asset_answer);
  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, std::string(org_assets) + "?name=caf%C3%A9%2EPNG&purpose=design-system&source=upload");
  EXPECT_EQ(sent[0].header("Content-Type"), "image/png");
  EXPECT_EQ(sent[1].target, std::string(org_assets) + "?name=notes&purpose=reference&source=upload");
  EXPECT_EQ(sent[1].header("Content-Type"), "text/x-notes");
  EXPECT_EQ(progress_events().size(), 2u);  // the one at once sends none
  // One telling for each of the two adds, with or without progress.
  EXPECT_EQ(assets_told(), 2u);
}

// Runs the same upload id through a cancel, a server refusal and a signed-out session. Each is a
// failed outcome with a reason, never an "error: " answer.
TEST_F(AssetUploadCommands, UploadFailuresAreOutcomesNotFailedCalls) {
  using H = std::map<std::string, std::string, std::less<>>;
  const H headers{{"x-upload", "u9"}, {"x-purpose", "content"}, {"x-name", "a.txt"}};
  // Nothing is running under u9 yet, so the answer is false, but the cancel is remembered and
  // stops the next upload with that id.
  EXPECT_EQ(call("cancel_upload", {{"id", "u9"}}), "false");
  EXPECT_EQ(raw_call("upload_asset_bytes", std::string("abc"), headers), failed_outcome("cancelled"));
  // The early cancel was used up by the upload above, so this one gets as far as the server and
  // meets its 409.
  server.once("POST", org_assets, Reply::refusal(409, "that file is there already"));
  EXPECT_EQ(raw_call("upload_asset_bytes", std::string("abc"), headers),
            R"({"outcome":"failed","failure":{"reason":"refused","message":"that file is there already"}})");
  ASSERT_TRUE(cloud::forget_session(*cloud));
  EXPECT_EQ(raw_call("upload_asset_bytes", std::string("abc"), headers),
            R"({"outcome":"failed","failure":{"reason":"refused","message":"You're signed out. Sign in again."}})");
  // Of the three uploads just the second was posted: the first was cancelled and the third was
  // refused for want of a session before sending.
  EXPECT_EQ(server.count("POST", org_assets), 1u);
}

// A missing or unknown purpose is answered as an invalid argument, so the url is not looked at;
// with a good purpose the url's scheme is what gets refused.
TEST_F(AssetUploadCommands, AddAssetUrlReadsItsPurposeBeforeFetching) {
  EXPECT_TRUE(call("add_asset_url", {{"url", "http://127.0.0.1:1/a.png"}}).starts_with("error: invalid args `purpose`"));
  EXPECT_TRUE(call("add_asset_url", {{"url", "http://127.0.0.1:1/a.png"}, {"purpose", "logo"}})
                  .starts_with("error: invalid args `purpose`"));
  EXPECT_EQ(call("add_asset_url", {{"url", "ftp://x/a.png"}, {"purpose", "content"}}),
            "error: ftp://x/a.png isn't a web address");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AssetUploadCommands, ChosenFilesAreListedUnderTokensAndAddedOnce) {
  // One file that can be added, one that doesn't exist, one a byte over 1 GiB (1,073,741,824
  // bytes) and one of exactly that size.
  const auto kept = file("kept.txt", "abc");
  const auto gone = files.path() / "gone.png";
  const auto big = sparse_file(files.path() / "big.mp4", 1'073'741'825);
  const auto exact = sparse_file(files.path() / "exact.mov", 1'073'741'824);
  shell.script_file_choices(std::vector<std::filesystem::path>{kept, gone, big});
  const auto chosen = Json::parse(call("choose_files", {{"media", true}}));
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(shell.requests().back(),
            "choose_files Add to your library Images and videos png jpg jpeg gif webp avif heic svg mp4 m4v mov webm");
  const std::string kept_token = chosen[0]["token"], gone_token = chosen[1]["token"], big_token = chosen[2]["token"];
  EXPECT_EQ(kept_token.size(), 36u);
  EXPECT_NE(kept_token, gone_token);
  // The token differs from run to run, so it is taken out before the rest is compared as text.
  Json first = chosen[0];
  first.erase("token");
  EXPECT_EQ(first.dump(), R"({"name":"kept.txt","mime":"text/plain","bytes":3})");
  // Choosing refuses nothing: the missing file is listed with 0 bytes and the oversized one with
  // its real size, and both fail when they are added.
  EXPECT_EQ(chosen[1]["bytes"], 0);
  EXPECT_EQ(chosen[2]["bytes"], 1'073'741'825);

  struct Row {
    std::string token;
    std::string answer;
  };
  // The order of the rows matters, since each call changes what the next one finds. A failed read
  // leaves the token in place, a successful add uses it up, and a token that was never given
  // answers like an unreadable file.
  const std::vector<Row> chosen_rows = {
      {gone_token, failed_outcome("unreadable")},
      {gone_token, failed_outcome("unreadable")},  // kept for another try
      {big_token, failed_outcome("too-large")},
      {"never-given", failed_outcome("unreadable")},
      {kept_token, added_outcome},
      {kept_token, failed_outcome("unreadable")},  // used up
  };
  for (const auto& row : chosen_rows)
    EXPECT_EQ(call("add_chosen_file", {{"token", row.token}, {"purpose", "content"}}), row.answer) << row.token;
  // Six calls, one post: the failures are found before anything is sent.
  EXPECT_EQ(server.count("POST", org_assets), 1u);
  const auto events = progress_events();
  ASSERT_EQ(events.size(), 1u);
  // For a chosen file the token serves as the upload's id, so the page can match reports to the
  // file it listed.
  EXPECT_EQ(events[0], Json({{"upload", kept_token}, {"sent", 3}, {"total", 3}}));

  // A cancel forgets a chosen file; without one, the dialog filters nothing.
  shell.script_file_choices(std::vector<std::filesystem::path>{kept, exact});
  const auto again = Json::parse(call("choose_files", {{"media", false}}));
  EXPECT_EQ(shell.requests().back(), "choose_files Add to your library");
  EXPECT_EQ(again[1]["mime"], "video/quicktime");
  // True, unlike the cancel of an unknown id, because the token was still waiting. The file is
  // dropped, so adding it afterwards finds nothing.
  EXPECT_EQ(call("cancel_upload", {{"id", again[0]["token"]}}), "true");
  EXPECT_EQ(call("add_chosen_file", {{"token", again[0]["token"]}, {"purpose", "content"}}),
            failed_outcome("unreadable"));
  // Both scripted choices are used up, and the shell then acts as a dialog closed without a
  // choice, which is an empty list and not an error.
  EXPECT_EQ(call("choose_files", {{"media", true}}), "[]");  // closed
  // The 26 characters compared end inside the argument's name, enough to show which one was
  // missing.
  EXPECT_EQ(call("add_chosen_file", {{"token", "t"}}).substr(0, 26), "error: invalid args `purpo");
}

TEST_F(AssetUploadCommands, AFileOfExactlyOneGibibyteGoesUpInParts) {
  // The largest file taken, sent in parts the stand-in counts and hashes as
  // they arrive rather than keeps. Marks at the parts' edges show each
  // byte went in its place.
  constexpr std::uint64_t gib = 1'073'741'824, part = 52'428'800;
  const auto exact = sparse_file(files.path() / "exact.mov", gib);
  {
    // Opened for reading and writing so that the file isn't truncated; with output alone its
    // length would be lost.
    std::fstream out(exact, std::ios::in | std::ios::out | std::ios::binary);
    // The marks fall on the first and last byte of part 1, the first byte of part 2, inside part
    // 11 and on the first byte of part 21. Their letters come out as a, h, i, j and e, all
    // different, so parts sent in each other's place would change the hashes.
    for (const std::uint64_t at : {std::uint64_t{0}, part - 1, part, 10 * part + 7, 20 * part})
      out.seekp(static_cast<std::streamoff>(at)).put(static_cast<char>('a' + at % 26));
  }
  // The asset's id has a dot and the upload's id a space, so the targets checked below also show
  // that both are escaped.
  const std::string uploads = std::string(org_assets) + "/uploads", upload = uploads + "/a%2E1";
  server.on("POST", uploads, Reply::json(200, R"({"asset":"a.1","upload":"up 1"})"));
  for (int k = 1; k <= 21; ++k)
    server.on("PUT", upload + "/" + std::to_string(k),
              Reply::json(200, R"({"part":)" + std::to_string(k) + R"(,"etag":"e)" + std::to_string(k) + "\"}"));
  server.on("POST", upload, Reply::json(200, asset_answer("a.1")));
  server.count_bodies_over(1u << 20);

  shell.script_file_choices(std::vector<std::filesystem::path>{exact});
  const auto chosen = Json::parse(call("choose_files", {{"media", true}}));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["bytes"], gib);
  EXPECT_EQ(call("add_chosen_file", {{"token", chosen[0]["token"]}, {"purpose", "content"}}), added_outcome);

  // What each part should hold, read from the file in the same spans.
  std::vector<plovern_testing::Recorded::Counted> expected;
  std::ifstream in(exact, std::ios::binary);
  std::string buffer(1u << 20, '\0');
  // Hashes the file span by span through a 1 MiB buffer, so the gibibyte is never held in memory
  // at once.
  for (std::uint64_t at = 0; at < gib; at += part) {
    plovern_testing::ContentHash hash;
    // Full for the first 20 parts; the last takes what is left.
    const std::uint64_t length = std::min(part, gib - at);
    for (std::uint64_t done = 0; done < length;) {
      // Never reads past the end of the part, so a hash can't take in bytes of the next one.
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done));
      in.read(buffer.data(), static_cast<std::streamsize>(n));
      hash.add(std::string_view(buffer.data(), n));
      done += n;
    }
    expected.push_back({length, hash.value()});
  }
  std::vector<plovern_testing::Recorded::Counted> sent;
  std::vector<std::string> targets;
  for (const auto& r : server.requests()) {
    // The POSTs that open and close the upload are in the list too, and carry no part.
    if (r.method != "PUT") continue;
    targets.push_back(r.target);
    // A part the server didn't count becomes an empty entry, which fails the comparison below
    // instead of reading an empty optional.
    sent.push_back(r.counted.value_or(plovern_testing::Recorded::Counted{}));
  }
  ASSERT_EQ(expected.size(), 21u);
  EXPECT_EQ(expected.back().bytes, gib - 20 * part);
  // Compares sizes and hashes position by position, so the parts must also have been received in
  // the file's order.
  EXPECT_TRUE(sent == expected);
  ASSERT_EQ(targets.size(), 21u);
  EXPECT_EQ(targets.front(), upload + "/1?upload=up%201");
  EXPECT_EQ(targets.back(), upload + "/21?upload=up%201");
  const auto events = progress_events();
  ASSERT_FALSE(events.empty());
  // Just the final report is fixed; how many come before it is left open.
  EXPECT_EQ(events.back(), Json({{"upload", chosen[0]["token"]}, {"sent", gib}, {"total", gib}}));
}

TEST_F(AssetUploadCommands, PickAssetsAddsWhatItCanAndNamesEveryFailure) {
  const auto a = file("a.txt", "abc"), b = file("b.png", "png");
  const auto big = sparse_file(files.path() / "big.mp4", 1'073'741'825);
  // The file is one byte over 1024 MB, and its size is rounded up to 1025 so that the sentence
  // doesn't seem to contradict itself.
  const std::string too_big = "big.mp4 is 1025 MB: a file is at most 1024 MB";
  struct Row {
    const char* what;
    std::vector<std::filesystem::path> chosen;
    std::string answer;
    std::size_t posts;
  };
  // A failure doesn't stop the files after it: with the large file in the middle, both others are
  // still posted. The call then answers with an error that names each failure and, if some were
  // added, how many. The last row's "/" has no file name to show, so the path itself is named.
  const std::vector<Row> pick_rows = {
      {"nothing chosen", {}, "[]", 0},
      {"two added", {a, b}, "[" + added_asset_answer + "," + added_asset_answer + "]", 2},
      {"one too large, two added", {a, big, b}, "error: " + too_big + ". The other 2 were added.", 2},
      {"one too large, one added", {big, a}, "error: " + too_big + ". The other one was added.", 1},
      {"every file fails", {big, files.path() / "gone.txt", files.path()},
       "error: " + too_big + ". gone.txt can't be read: No such file or directory. " +
           files.path().filename().string() + " can't be read: Is a directory",
       0},
      {"no name", {"/"}, "error: / isn't a file", 0},
  };
  for (const auto& row : pick_rows) {
    shell.script_file_choices(row.chosen);
    // The server counts over the whole test, so each row checks the difference it made.
    const auto before = server.count("POST", org_assets);
    EXPECT_EQ(call("pick_assets", {{"purpose", "content"}, {"media", false}}), row.answer) << row.what;
    EXPECT_EQ(server.count("POST", org_assets) - before, row.posts) << row.what;
  }
  EXPECT_EQ(call("pick_assets", {{"media", false}}).substr(0, 26), "error: invalid args `purpo");
}

}  // namespace
}  // namespace plovern_lib::testing

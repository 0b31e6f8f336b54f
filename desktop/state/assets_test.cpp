// The asset library's operations against the stand-in cloud: what each
// sends and tells the window, and the downloads into a temporary Downloads.
#include "desktop/state/assets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "desktop/state/app_state.h"
#include "desktop/state/download_names.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"
#include "testing/text.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::file_bytes;
using plovern_testing::Reply;
using plovern_testing::ServedFile;
using testing::SignedInTest;

// Sizes are written in blocks, so a count such as 2 * asset_mib + 1 lands just past a block's edge
// and needs one more part.
constexpr std::uint64_t asset_mib = scheme::block_size;

// Gives just the members a record here needs; shippedAt, note and alt are left out, and the parser
// accepts that.
std::string asset_json(std::string_view id, std::string_view name, std::string_view kind = "file",
                       std::string_view mime = "application/pdf", std::int64_t bytes = 10) {
  return json::Json{{"id", id},           {"kind", kind},      {"name", name},   {"mime", mime},
                    {"bytes", bytes},     {"purpose", "content"}, {"source", "upload"}, {"tags", json::Json::array()},
                    {"createdBy", "u1"}, {"createdAt", 1},     {"updatedAt", 2}}
      .dump();
}

class AssetLibrary : public SignedInTest {
 protected:
  // The base has to run first, since it makes the state changed here. Neither folder is created:
  // the first download has to make both.
  void SetUp() override {
    SignedInTest::SetUp();
    state->extension.downloads = folder.path() / "home" / "Downloads";
    state->extension.partial_marks = folder.path() / "data" / "partial-downloads";
  }
  // Reads the state at each call, so a test that moves the Downloads folder is followed.
  const fs::path& downloads() const { return state->extension.downloads; }
  // The names in a folder, sorted.
  static std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    // With an error code, a folder that does not exist lists as empty instead of throwing; the
    // tests that expect nothing saved count on this.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    // The order a directory is read in is unspecified, so it is fixed here for comparing.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Lists whatever is in the folder, unfinished temporaries included, so a leftover shows up as an
  // extra name.
  std::vector<std::string> saved() const { return names_in(downloads()); }
  std::vector<std::string> marks() const { return names_in(state->extension.partial_marks); }
  // The record gives the served file's size unless told another.
  void offer(std::string_view id, std::string_view name, ServedFile file,
             std::optional<std::int64_t> record_bytes = std::nullopt) {
    // Passing record_bytes makes the record and the file disagree, which is how the size checks
    // are reached.
    const auto bytes = record_bytes.value_or(static_cast<std::int64_t>(file.size));
    server.on("GET", "/v1/orgs/o1/assets/" + std::string(id),
              Reply::json(200, asset_json(id, name, "file", "application/pdf", bytes)));
    server.on("GET", "/v1/orgs/o1/assets/" + std::string(id) + "/file", plovern_testing::serve_file(file));
  }
};

TEST_F(AssetLibrary, ChangesSendOnlyThePartsGiven) {
  // The dot of the id goes out as %2E, so the handler sits at the encoded path.
  server.on("PUT", "/v1/orgs/o1/assets/a%2E1", Reply::json(200, asset_json("a.1", "team.png")));
  struct Row {
    const char* change;
    const char* body;
  };
  // A null is sent for note and alt, where it clears the value, but counts as not given for name,
  // purpose, shipped and tagIds. An empty tagIds list is still sent. The members come out in one
  // fixed order whatever order they were given in.
  for (const Row& row : std::vector<Row>{
           {R"({})", R"({})"},
           {R"({"note":null})", R"({"note":null})"},
           {R"({"name":null,"purpose":null,"shipped":null,"tagIds":null})", R"({})"},
           {R"({"tagIds":[],"alt":"The team","name":"t.png"})", R"({"name":"t.png","alt":"The team","tagIds":[]})"},
           {R"({"alt":null,"shipped":false,"purpose":"design-system","note":"Logo"})",
            R"({"purpose":"design-system","shipped":false,"note":"Logo","alt":null})"},
       }) {
    auto change = json::from_text<plovern_core::assets::AssetChange>(row.change);
    ASSERT_TRUE(change) << row.change << ": " << change.error();
    auto changed = state::change_asset(*state, "a.1", *change);
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(server.requests().back().body, row.body) << row.change;
  }
  // One notice for each of the five rows, the empty change among them: what counts is the server's
  // success, not whether anything differs.
  EXPECT_EQ(window(), std::vector<std::string>(5, R"(monitor-changed ["assets"])"));
  // An unknown member, an unknown purpose and a value of the wrong type are each refused while
  // parsing, before any request could be made.
  for (const char* bad : {R"({"tags":[]})", R"({"purpose":"logo"})", R"({"note":3})"})
    EXPECT_FALSE(json::from_text<plovern_core::assets::AssetChange>(bad)) << bad;

  server.on("PUT", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
  EXPECT_EQ(state::change_asset(*state, "gone", {}).error(), state::no_such_asset);
  // An id of two dots, which in a path would mean the parent folder, is told as an asset that does
  // not exist.
  EXPECT_EQ(state::change_asset(*state, "..", {}).error(), state::no_such_asset);
  // Still the five from above, so the two failures told the window nothing.
  EXPECT_EQ(window().size(), 5u);
}

TEST_F(AssetLibrary, RemovalTellsTheWindowEitherWay) {
  // The once answer is used up by the first request and the lasting 404 serves the second, which
  // makes one id go from removed to already gone.
  server.once("DELETE", "/v1/orgs/o1/assets/a1", Reply::json(204, ""));
  server.on("DELETE", "/v1/orgs/o1/assets/a1", Reply::refusal(404, "No such asset."));
  EXPECT_TRUE(state::delete_asset(*state, "a1").value());
  EXPECT_FALSE(state::delete_asset(*state, "a1").value());
  EXPECT_EQ(window(), std::vector<std::string>(2, R"(monitor-changed ["assets"])"));
  // A refusal other than 404 is a real failure: the server's sentence comes back as the error, and
  // the count of notices stays at 2.
  server.on("DELETE", "/v1/orgs/o1/assets/held", Reply::refusal(409, "A post holds it."));
  EXPECT_EQ(state::delete_asset(*state, "held").error(), "A post holds it.");
  EXPECT_EQ(window().size(), 2u);
}

TEST_F(AssetLibrary, LinksCarryTheServersAddress) {
  // The ids in this path differ from those asked for, which shows that the link is built from the
  // server's path and not from the id.
  server.on("GET", "/v1/orgs/o1/assets/a1/link",
            Reply::json(200, R"({"path":"/v1/orgs/o-1/assets/a-1/file?expires=9&sig=x","expires":1767229200000})"));
  server.on("GET", "/v1/orgs/o1/assets/gone/link", Reply::refusal(404, "No such asset."));
  auto link = state::load_asset_link(*state, "a1");
  ASSERT_TRUE(link) << link.error();
  EXPECT_EQ(link->url, server.url() + "/v1/orgs/o-1/assets/a-1/file?expires=9&sig=x");
  EXPECT_EQ(link->expires, 1767229200000);
  EXPECT_EQ(state::load_asset_link(*state, "gone").error(), state::no_such_asset);
}

TEST_F(AssetLibrary, ImagesToViewAreCheckedBeforeTheFileIsRead) {
  struct Row {
    const char* kind;
    const char* mime;
    std::int64_t bytes;
    const char* failure;  // none: shown
  };
  // The sizes lie around the limit: 5,242,881 is one byte over and rounds up to 6 MB, and so does
  // 6,000,000, while exactly 5,242,880 is shown. The last row also carries an untidy media type
  // that must come out as image/png.
  const std::vector<Row> rows = {
      {"video", "video/mp4", 10, "x is a video: only an image can be looked at; its name, note and alt text say what it is"},
      {"file", "application/pdf", 10, "x is a file: only an image can be looked at; its name, note and alt text say what it is"},
      {"image", "image/svg+xml", 10, "x is image/svg+xml: Claude looks at JPEG, PNG, GIF and WebP images"},
      {"image", "image/png", 5'242'881, "x is 6 MB: Claude looks at images up to 5 MB"},
      {"image", "image/png", 6'000'000, "x is 6 MB: Claude looks at images up to 5 MB"},
      {"image", " IMAGE/PNG; charset=x", 5'242'880, nullptr},
  };
  // Eight bytes are served whatever the record claims; view_asset goes by the recorded size and
  // does not compare the two.
  server.on("GET", "/v1/orgs/o1/assets/i1/file", Reply::text(200, "PNGBYTES", "image/png"));
  for (const auto& row : rows) {
    server.once("GET", "/v1/orgs/o1/assets/i1", Reply::json(200, asset_json("i1", "x", row.kind, row.mime, row.bytes)));
    // Counted per row, so that a refused image can be shown to have caused no request for its
    // file.
    const auto before = server.count("GET", "/v1/orgs/o1/assets/i1/file");
    auto seen = state::view_asset(*state, "i1");
    if (row.failure) {
      EXPECT_EQ(seen.error(), row.failure);
      EXPECT_EQ(server.count("GET", "/v1/orgs/o1/assets/i1/file"), before);
    } else {
      ASSERT_TRUE(seen) << seen.error();
      EXPECT_EQ(seen->bytes, "PNGBYTES");
      EXPECT_EQ(seen->media_type, "image/png");
    }
  }
  server.on("GET", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
  EXPECT_EQ(state::view_asset(*state, "gone").error(), state::no_such_asset);
}

TEST(DownloadNames, MadeOneFinalComponent) {
  struct Row {
    const char* asset;
    const char* name;
    const char* first_numbered;
  };
  // Slashes, backslashes and colons become dashes, outer spaces go, and control and direction
  // marks are dropped. A name left as nothing, one dot or two dots becomes "download", while three
  // dots stay. In two rows, taking out one character brings the bytes of another mark together,
  // and that mark must go as well.
  for (const Row& row : std::vector<Row>{
           {"deck.pdf", "deck.pdf", "deck (1).pdf"},
           {" a/b:c.png ", "a-b-c.png", "a-b-c (1).png"},
           {"report/final:draft.pdf", "report-final-draft.pdf", "report-final-draft (1).pdf"},
           {"..\\..\\etc", "..-..-etc", "..-. (1).-etc"},
           {" .. ", "download", "download (1)"},
           {"   ", "download", "download (1)"},
           {"", "download", "download (1)"},
           {".", "download", "download (1)"},
           {"archive.tar.gz", "archive.tar.gz", "archive.tar (1).gz"},
           {".env", ".env", ".env (1)"},
           {".profile", ".profile", ".profile (1)"},
           {" .env ", ".env", ".env (1)"},
           {". .. .bashrc", ". .. .bashrc", ". ..  (1).bashrc"},
           {"...", "...", ".. (1)."},
           {"\t..\n", "download", "download (1)"},
           {"photo\u202egnp.exe", "photognp.exe", "photognp (1).exe"},
           {"\u2066a\u2069\u202a\u202b\u202c\u202d.txt\u200e\u200f\u061c", "a.txt", "a (1).txt"},
           {"\u202e.bashrc", ".bashrc", ".bashrc (1)"},
           {"\xe2\xe2\x80\xae\x80\xae"
            "note.txt",
            "note.txt", "note (1).txt"},
           // Joiners, dashes and other characters of a real name stay.
           {"caf\u00e9 \u200d\u2014 \u2065.md", "caf\u00e9 \u200d\u2014 \u2065.md",
            "caf\u00e9 \u200d\u2014 \u2065 (1).md"},
           {"notes.", "notes.", "notes (1)."},
           {"a\nb\x01"
            "c\x7f.txt",
            "abc.txt", "abc (1).txt"},
           {"\xe2\x80\x01\xaex.txt", "x.txt", "x (1).txt"},
           {"what?.png", "what?.png", "what? (1).png"},
       }) {
    const std::string name = state::download_file_name(row.asset);
    EXPECT_EQ(name, row.name) << row.asset;
    // The number goes before the last dot: "..-..-etc" splits into "..-." and ".-etc", giving
    // "..-. (1).-etc". When the only dot is the first character, as in ".env", the name has no
    // extension and the number goes at the end.
    EXPECT_EQ(state::numbered_file_name(name, 1), row.first_numbered) << row.asset;
  }
  // The length is given because a plain literal would end at the zero byte, and the name would
  // never reach the code with it.
  EXPECT_EQ(state::download_file_name(std::string("a\0b", 3)), "ab");
  EXPECT_EQ(state::numbered_file_name("deck.pdf", 12), "deck (12).pdf");
}

TEST_F(AssetLibrary, DownloadsTakeTheFirstFreeName) {
  offer("d1", "deck.pdf", {.size = 10});
  const fs::path made = downloads();
  ASSERT_FALSE(fs::exists(made));  // made with its parents on the first download
  // One asset is saved three times, so each round finds the names of the rounds before it taken.
  for (const char* expected : {"deck.pdf", "deck (1).pdf", "deck (2).pdf"}) {
    auto path = state::download_asset_to_folder(*state, "d1");
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, made / expected);
    EXPECT_EQ(testing::read_text(*path), file_bytes(0, 10));
  }
  // A folder or a dangling link holding a name counts as taken.
  offer("d2", "slides.key", {.size = 3});
  fs::create_directory(made / "slides.key");
  // fs::exists follows links and would report nothing here, so a search for a free name cannot
  // rely on it alone.
  fs::create_symlink(made / "nowhere", made / "slides (1).key");
  EXPECT_EQ(state::download_asset_to_folder(*state, "d2").value(), made / "slides (2).key");
  // A name that begins with its only dot keeps it and has no extension.
  offer("d3", ".profile", {.size = 2});
  EXPECT_EQ(state::download_asset_to_folder(*state, "d3").value(), made / ".profile");
  EXPECT_EQ(state::download_asset_to_folder(*state, "d3").value(), made / ".profile (1)");
  // In byte order a space comes before a dot, so "deck (1).pdf" stands ahead of "deck.pdf", and
  // names starting with a dot come first.
  EXPECT_EQ(saved(),
            (std::vector<std::string>{".profile", ".profile (1)", "deck (1).pdf", "deck (2).pdf", "deck.pdf",
                                      "slides (1).key", "slides (2).key", "slides.key"}));
  // A mark exists only while its download runs; after five finished ones none may be left.
  EXPECT_TRUE(marks().empty());
  // Saving a copy changes nothing in the library, so no notice goes to the window.
  EXPECT_TRUE(window().empty());
}

TEST_F(AssetLibrary, DownloadsComeInPartsWrittenAtTheirOffsets) {
  // Six blocks: five full ones and a last one of 77 bytes.
  const std::uint64_t size = 5 * asset_mib + 77;
  offer("big", "film.mp4", {.size = size});
  auto path = state::download_asset_to_folder(*state, "big");
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(testing::read_text(*path), file_bytes(0, size));
  // One request from read_opening for block 0 and five from write_rest for blocks 1 to 5.
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/assets/big/file"), 6u);
  // A server ignoring the range: the first answer stops after its first
  // MiB, then the whole file comes in one answer, written as it arrives
  // (past the client's 64 MiB cap on what it holds).
  for (const std::uint64_t whole_size : {2 * asset_mib + 1, 65 * asset_mib + 1}) {
    // An id for each size keeps the handlers of the two rounds apart.
    const std::string id = "whole" + std::to_string(whole_size);
    offer(id, "w.bin", {.size = whole_size, .mode = ServedFile::Mode::ignores_range});
    const auto before = server.requests().size();
    auto saved_path = state::download_asset_to_folder(*state, id);
    ASSERT_TRUE(saved_path) << whole_size << ": " << saved_path.error();
    // Compared as a bool, so that a mismatch does not print 65 MiB of contents.
    EXPECT_TRUE(testing::read_text(*saved_path) == file_bytes(0, whole_size)) << whole_size;
    std::vector<std::string> ranges;
    // The record is asked for at the same time as the first part, so its place among the requests
    // is not fixed; only those for the file are kept, and their order is.
    for (const auto& r : server.requests_since(before))
      if (r.path().ends_with("/file")) ranges.push_back(r.header("Range").value_or("(none)"));
    // The second request carries no Range at all: write_whole fetches the file from its start,
    // including the MiB already read.
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-1048575", "(none)"})) << whole_size;
  }
  // An empty file.
  offer("none", "empty.txt", {.size = 0});
  // A total of 0 makes zero blocks: the empty opening is written, write_rest has nothing to fetch,
  // and the empty file is placed like any other.
  EXPECT_EQ(testing::read_text(state::download_asset_to_folder(*state, "none").value()), "");
  // Downloads bypass the block cache, so they never push out what the window plays.
  EXPECT_TRUE(state->blocks.order.empty());
}

TEST_F(AssetLibrary, AFailedDownloadLeavesNothing) {
  // The short part is not the first one, so the temporary file already exists when the download
  // fails and has to be removed again.
  offer("short", "s.pdf", {.size = 4 * asset_mib, .mode = ServedFile::Mode::short_block, .short_block = 2});
  EXPECT_EQ(state::download_asset_to_folder(*state, "short").error(), "the API sent a part of the file shorter than asked");
  // The only part fails here, while the opening is being read and before any folder or file is
  // made.
  offer("star", "t.pdf", {.size = 10, .mode = ServedFile::Mode::star_total});
  EXPECT_EQ(state::download_asset_to_folder(*state, "star").error(), "the API sent a part of the file without its size");
  EXPECT_TRUE(saved().empty());

  // An id the server does not know, though a file answers: nothing is written.
  server.on("GET", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
  // The opening succeeds and only the record fails, so the record's sentence has to win over a
  // usable first part.
  server.on("GET", "/v1/orgs/o1/assets/gone/file", plovern_testing::serve_file({.size = 10}));
  EXPECT_EQ(state::download_asset_to_folder(*state, "gone").error(), state::no_such_asset);
  EXPECT_TRUE(saved().empty());
  EXPECT_TRUE(marks().empty());

  // The folder cannot be made: the could-not-save sentence, with the name as stored.
  offer("d1", "a/b.pdf", {.size = 10});
  // A plain file stands where a parent folder is needed, so create_directories fails whatever the
  // user's rights are.
  std::ofstream(folder.path() / "taken") << "not a folder";
  state->extension.downloads = folder.path() / "taken" / "Downloads";
  auto blocked = state::download_asset_to_folder(*state, "d1");
  ASSERT_FALSE(blocked);
  // Only the beginning is compared, as the rest is the system's own wording.
  EXPECT_TRUE(blocked.error().starts_with("could not save a/b.pdf to " + downloads().string() + ": "))
      << blocked.error();
}

TEST_F(AssetLibrary, AnAnswerOfAnotherSizeThanTheRecordIsNoFile) {
  struct Row {
    const char* what;
    ServedFile file;
    std::int64_t record_bytes;
  };
  // Each row makes the size in the first answer differ from the record, by as little as one byte,
  // with and without ranges. The error names the full served size even for the record of 4 bytes,
  // where reading may end early, because these answers state their length.
  const Row rows[] = {
      {"a whole answer cut short", {.size = 3 * asset_mib, .mode = ServedFile::Mode::ignores_range},
       static_cast<std::int64_t>(5 * asset_mib)},
      {"a whole answer running past the record", {.size = 3 * asset_mib, .mode = ServedFile::Mode::ignores_range}, 4},
      {"a small whole answer", {.size = 10, .mode = ServedFile::Mode::ignores_range}, 11},
      {"ranges of a longer file", {.size = 2 * asset_mib + 5}, static_cast<std::int64_t>(2 * asset_mib + 4)},
      {"ranges of a shorter file", {.size = 7}, 8},
  };
  for (const Row& row : rows) {
    // The row's index makes the id, so each row has a record and a file of its own.
    const std::string id = fmt::format("odd{}", &row - rows);
    offer(id, "odd.bin", row.file, row.record_bytes);
    auto saved_path = state::download_asset_to_folder(*state, id);
    ASSERT_FALSE(saved_path) << row.what;
    EXPECT_EQ(saved_path.error(),
              fmt::format(fmt::runtime(state::size_mismatch_sentence), row.file.size, row.record_bytes))
        << row.what;
    // The sizes are compared before the folder is made, so not even a temporary file appears.
    EXPECT_TRUE(saved().empty()) << row.what;
  }
}

// A whole file sent without its length, past what the record says, and then
// held open: the download ends once it has seen too much, without waiting
// for the server to finish or for the stall limit, and keeps no file.
TEST_F(AssetLibrary, AnUnsizedAnswerPastTheRecordEndsAsItPasses) {
  struct Row {
    std::uint64_t sent;
    std::int64_t record_bytes;
  };
  // The first row passes its record within the first MiB. The second passes it at 2 MiB, beyond
  // the part that is held, so the bytes must be counted even when they are not kept.
  const Row rows[] = {{10, 4}, {2 * asset_mib + 10, static_cast<std::int64_t>(2 * asset_mib)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sent);
    const std::string id = fmt::format("held{}", &row - rows);
    server.on("GET", "/v1/orgs/o1/assets/" + id,
              Reply::json(200, asset_json(id, "odd.bin", "file", "application/pdf", row.record_bytes)));
    Reply held = Reply::text(200, file_bytes(0, row.sent), "application/pdf");
    // Without a length there is nothing to compare at the start, and with the stall the connection
    // never ends by itself, so the running count is the one thing that can finish this download
    // promptly.
    held.unsized = true;
    held.stall = true;
    server.on("GET", "/v1/orgs/o1/assets/" + id + "/file", held);
    auto saved_path = state::download_asset_to_folder(*state, id);
    ASSERT_FALSE(saved_path);
    // It names the bytes read when reading stopped: past the record's, and
    // no more than were sent.
    const std::string tail = fmt::format(" bytes for an asset of {} bytes", row.record_bytes);
    const std::string& error = saved_path.error();
    ASSERT_TRUE(error.starts_with("the API sent a file of ") && error.ends_with(tail)) << error;
    // 23 is the length of "the API sent a file of "; what lies between it and the tail is the
    // number.
    const auto read = std::stoull(error.substr(23, error.size() - 23 - tail.size()));
    // How far reading got depends on the sizes the bytes arrived in, so a range is checked: for 10
    // sent against 4 recorded, 5 to 10.
    EXPECT_GT(read, static_cast<std::uint64_t>(row.record_bytes));
    EXPECT_LE(read, row.sent);
    EXPECT_TRUE(saved().empty());
  }
}

TEST_F(AssetLibrary, TwoDownloadsOfOneNameGiveTwoFiles) {
  offer("d1", "deck.pdf", {.size = 3 * asset_mib});
  Result<fs::path> first, second;
  std::thread one([&] { first = state::download_asset_to_folder(*state, "d1"); });
  std::thread two([&] { second = state::download_asset_to_folder(*state, "d1"); });
  // Both threads write their results by reference, so neither result may be read before the joins.
  one.join();
  two.join();
  ASSERT_TRUE(first && second);
  // Either thread may win the plain name. What matters is that the loser gets the next number
  // instead of replacing the winner's file.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(saved(), (std::vector<std::string>{"deck (1).pdf", "deck.pdf"}));
  // Both are read whole, since two downloads sharing one temporary could leave mixed or missing
  // parts.
  for (const auto& name : saved()) EXPECT_EQ(testing::read_text(downloads() / name), file_bytes(0, 3 * asset_mib));
}

// A download under way is marked and held: a start meanwhile (another run's
// clean-up) leaves it, and it is placed whole when its last part comes.
TEST_F(AssetLibrary, AStartLeavesADownloadUnderWay) {
  // Two blocks, the fewest that leave a part to fetch after the temporary file has been created.
  const ServedFile file{.size = 2 * asset_mib};
  server.on("GET", "/v1/orgs/o1/assets/d1",
            Reply::json(200, asset_json("d1", "deck.pdf", "file", "application/pdf",
                                        static_cast<std::int64_t>(file.size))));
  auto serve = plovern_testing::serve_file(file);
  server.on("GET", "/v1/orgs/o1/assets/d1/file", [serve](const plovern_testing::Recorded& request) {
    auto reply = serve(request);
    // Block 0 is answered at once and anything else is kept back, so the download stands still
    // between its first and second part.
    reply.hold = request.header("Range") != scheme::block_range_header(0);
    return reply;
  });
  const auto before = server.requests().size();
  // Declared before the thread, so it is still there when the thread writes to it and is joined.
  Result<fs::path> placed;
  std::jthread download([&] { placed = state::download_asset_to_folder(*state, "d1"); });
  // The record, the first part, then the second, held back: by then the
  // temporary and its mark are there.
  const bool asked = server.wait_for_requests(before + 3, std::chrono::seconds(60));
  // The thread joins when the test returns. Without this release, a failed ASSERT on the next line
  // would wait there for an answer still held back.
  if (!asked) server.release_held();
  ASSERT_TRUE(asked);
  ASSERT_EQ(marks().size(), 1u);
  const auto under_way = saved();
  // The single name is the temporary; the final name must not show before the file is whole.
  ASSERT_EQ(under_way.size(), 1u);
  EXPECT_TRUE(state::is_partial_download_name(under_way[0])) << under_way[0];
  // What another start would do with the same two folders. The mark alone does not condemn the
  // temporary, because its download is still going on.
  state::remove_left_partial_downloads(state->extension.partial_marks, state->extension.downloads);
  EXPECT_EQ(saved(), under_way);
  EXPECT_EQ(marks().size(), 1u);
  server.release_held();
  download.join();
  ASSERT_TRUE(placed) << placed.error();
  // The temporary's name is gone and only the final one remains, so the clean-up in between took
  // nothing the download needed.
  EXPECT_EQ(saved(), std::vector<std::string>{"deck.pdf"});
  EXPECT_EQ(testing::read_text(*placed), file_bytes(0, file.size));
  EXPECT_TRUE(marks().empty());
}

// The data folder's marks folder made a link to the user's notes: a start
// and a download neither list, remove nor change anything there.
TEST_F(AssetLibrary, AMarksFolderLinkedToTheUsersNotesLeavesThemAsTheyAre) {
  const fs::path notes = folder.path() / "home" / "Notes";
  fs::create_directories(notes);
  const fs::path& marks = state->extension.partial_marks;
  // The data folder has to exist before a link can be made in it; the fixture leaves it unmade.
  fs::create_directories(marks.parent_path());
  fs::create_directory_symlink(notes, marks);
  std::ofstream(notes / "todo.mark") << "buy milk\n";
  std::ofstream(notes / "plan.txt") << "the plan\n";
  // Set outright so that the process's umask plays no part, and different from the 0700 that the
  // marks folder gets, so a change made through the link would show.
  ASSERT_EQ(::chmod(notes.c_str(), 0755), 0);

  // The clean-up and then a download each meet the marks folder, and the checks below cover what
  // both have done.
  state::remove_left_partial_downloads(marks, downloads());
  offer("d1", "deck.pdf", {.size = 10});
  auto placed = state::download_asset_to_folder(*state, "d1");
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ(names_in(notes), (std::vector<std::string>{"plan.txt", "todo.mark"}));
  EXPECT_EQ(testing::read_text(notes / "todo.mark"), "buy milk\n");
  struct stat info {};
  ASSERT_EQ(::stat(notes.c_str(), &info), 0);
  // The mask drops the file type and leaves the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  // The link is kept aside; the marks are in a folder of their own.
  EXPECT_TRUE(fs::is_symlink(marks.native() + ".unreadable"));
  // lstat does not follow links. Plain stat would also report a directory if the path still led to
  // the notes.
  ASSERT_EQ(::lstat(marks.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The new folder is open to its owner alone.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace plovern_lib

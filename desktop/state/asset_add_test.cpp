// Adding files to the library: a file fetched from the stand-in web host
// (names, types, lengths right, wrong and missing, the cap) and bytes the
// application holds, what reaches the stand-in cloud, and the note.
#include "desktop/state/asset_add.h"

#include <gtest/gtest.h>

#include "desktop/state/asset_upload_fixture.h"
#include "testing/dev_build.h"
#include "testing/web_host.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;
using plovern_core::assets::Purpose;

class AddingAssets : public AssetUploadTest {
 protected:
  void SetUp() override {
    AssetUploadTest::SetUp();
    server.on("POST", org_assets, Reply::json(200, asset_answer()));
    server.on("PUT", std::string(org_assets) + "/a%2E1", Reply::json(200, asset_answer("a.1", "noted")));
  }
  std::string web(std::string_view path) const { return web_host.url() + std::string(path); }
  // What the stand-in cloud was sent: "METHOD target" and, for the file,
  // its type and size.
  std::vector<std::string> cloud_sent(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests_since(before)) {
      std::string line = r.method + " " + r.target;
      if (r.method == "POST") line += " | " + r.header("Content-Type").value_or("-") + " " + std::to_string(r.body.size());
      if (r.method == "PUT") line += " | " + r.body;
      out.push_back(line);
    }
    return out;
  }
  plovern_testing::WebHost web_host;
};

std::string add_outcome(const Result<plovern_core::assets::Asset>& added) {
  return added ? "added " + added->id + " note " + added->note.value_or("-") : "error: " + added.error();
}

TEST_F(AddingAssets, AFetchedFileIsNamedTypedAndStoredWithItsAddress) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  const std::string port = web_host.url().substr(web_host.url().rfind(':') + 1);
  const std::string here = "http%3A%2F%2F127%2E0%2E0%2E1%3A" + port;
  const std::string post = std::string("POST ") + org_assets + "?name=";
  const std::string closed = "http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()) + "/a";
  struct Row {
    const char* what;
    std::string url;
    std::optional<std::string> name;
    std::optional<std::string> note;
    std::string answer;
    std::vector<std::string> sent;
  };
  const std::vector<Row> url_rows = {
      {"the name from the path, decoded; spaces around the address", "  " + web("/library/file/Q1%20report.pdf?type=-") + " ",
       std::nullopt, std::nullopt, "added a.1 note -",
       {post + "Q1%20report%2Epdf&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Ffile%2FQ1%2520report%2Epdf%3Ftype%3D- | application/pdf 10"}},
      {"the type from the answer, lower-cased, without its parameter", web("/library/file/x?type=IMAGE/PNG;%20charset=x"),
       "  team.png ", std::nullopt, "added a.1 note -",
       {post + "team%2Epng&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Ffile%2Fx%3Ftype%3DIMAGE%2FPNG%3B%2520charset%3Dx | image/png 10"}},
      {"a type without a slash gives the name's", web("/library/file/a.txt?type=weird"), "   ", std::nullopt,
       "added a.1 note -",
       {post + "a%2Etxt&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Ffile%2Fa%2Etxt%3Ftype%3Dweird | text/plain 10"}},
      {"a type not plain ASCII gives the name's", web("/library/file/a.md?type=text/x%C3%A9"), std::nullopt,
       std::nullopt, "added a.1 note -",
       {post + "a%2Emd&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Ffile%2Fa%2Emd%3Ftype%3Dtext%2Fx%25C3%25A9 | text/markdown 10"}},
      {"a path ending in / gives the host; the userinfo is not kept; scheme in capitals",
       "HTTP://ann:secret@127.0.0.1:" + port + "/library/file/", std::nullopt, std::nullopt, "added a.1 note -",
       {post + "127%2E0%2E0%2E1&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Ffile%2F | text/plain 10"}},
      {"a note is written as given", web("/library/file/a.txt"), std::nullopt, " Primary logo ",
       "added a.1 note noted",
       {post + "a%2Etxt&purpose=reference&source=url&sourceUrl=" + here + "%2Flibrary%2Ffile%2Fa%2Etxt | text/plain 10",
        std::string("PUT ") + org_assets + "/a%2E1 | {\"note\":\" Primary logo \"}"}},
      {"a blank note is none", web("/library/file/a.txt"), std::nullopt, "  ", "added a.1 note -",
       {post + "a%2Etxt&purpose=reference&source=url&sourceUrl=" + here + "%2Flibrary%2Ffile%2Fa%2Etxt | text/plain 10"}},
      {"no user agent of its own", web("/kept/agent"), "ua", std::nullopt, "added a.1 note -",
       {post + "ua&purpose=reference&source=url&sourceUrl=" + here + "%2Fkept%2Fagent | text/plain 0"}},
      {"a body without a length under the cap", web("/library/chunked.bin"), std::nullopt, std::nullopt,
       "added a.1 note -",
       {post + "chunked%2Ebin&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Fchunked%2Ebin | application/octet-stream 1000"}},
      {"exactly 100 MiB announced", web("/library/exact.bin"), std::nullopt, std::nullopt, "added a.1 note -",
       {post + "exact%2Ebin&purpose=reference&source=url&sourceUrl=" + here +
        "%2Flibrary%2Fexact%2Ebin | application/octet-stream 104857600"}},
      {"one byte more announced", web("/library/over.bin"), std::nullopt, std::nullopt,
       "error: over.bin is 101 MB: a file is at most 100 MB", {}},
      {"2 GiB announced: refused before the body", web("/library/huge.bin"), std::nullopt, std::nullopt,
       "error: huge.bin is 2048 MB: a file is at most 100 MB", {}},
      {"no length, past the cap", web("/library/chunked-over.bin"), "big", std::nullopt,
       "error: big is 101 MB: a file is at most 100 MB", {}},
      {"a length announced but not sent", web("/library/short.bin"), std::nullopt, std::nullopt,
       "error: " + web("/library/short.bin") + " was cut short: ", {}},
      {"a refusal", web("/missing"), std::nullopt, std::nullopt,
       "error: can't fetch " + web("/missing") + ": the address answered 404 Not Found", {}},
      {"no one listening", closed, std::nullopt, std::nullopt, "error: can't fetch " + closed + ": ", {}},
      {"another scheme", "ftp://127.0.0.1/a.png", std::nullopt, std::nullopt,
       "error: ftp://127.0.0.1/a.png isn't a web address", {}},
      {"a bare word, quoted as given", " logo ", std::nullopt, std::nullopt, "error:  logo  isn't a web address", {}},
      {"a redirect to another scheme", web("/kept/to-ftp"), std::nullopt, std::nullopt,
       "error: can't fetch " + web("/kept/to-ftp") + ": ", {}},
  };
  for (const auto& row : url_rows) {
    const auto before = server.requests().size();
    const auto told = assets_told();
    const auto got = add_outcome(state::add_asset_from_url(*state, row.url, row.name, row.note, Purpose::reference));
    EXPECT_TRUE(got.starts_with(row.answer)) << row.what << ": " << got;
    EXPECT_EQ(cloud_sent(before), row.sent) << row.what;
    EXPECT_EQ(assets_told() - told, got.starts_with("added") ? 1u : 0u) << row.what;
  }
}

TEST_F(AddingAssets, AFailedNoteLeavesTheAssetAndTellsNoOne) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  server.once("PUT", std::string(org_assets) + "/a%2E1", Reply::refusal(404, "gone"));
  EXPECT_EQ(add_outcome(state::add_asset_from_url(*state, web("/library/file/a.txt"), std::nullopt, "n", Purpose::content)),
            "error: there is no such asset: list_assets gives the library's");
  server.once("PUT", std::string(org_assets) + "/a%2E1", Reply::refusal(500, "down"));
  EXPECT_EQ(add_outcome(state::add_asset_from_url(*state, web("/library/file/a.txt"), std::nullopt, "n", Purpose::content)),
            "error: down");
  EXPECT_EQ(server.count("POST", org_assets), 2u);
  EXPECT_EQ(assets_told(), 0u);
}

TEST_F(AddingAssets, SignedOutTheFetchHappensAndNothingIsStored) {
  PLOVERN_NEEDS_DEV_BUILD("it fetches from a server on 127.0.0.1, which a release build refuses");
  keep_session("");
  const int fetched = web_host.requests();
  EXPECT_EQ(add_outcome(state::add_asset_from_url(*state, web("/library/file/a.txt"), std::nullopt, std::nullopt,
                                            Purpose::content)),
            "error: You're signed out. Sign in again.");
  EXPECT_EQ(web_host.requests(), fetched + 1);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AddingAssets, BytesGoAsTheyAreWithSourceUpload) {
  EXPECT_EQ(add_outcome(state::add_asset_from_bytes(*state, " my logo.svg", "image/svg+xml", "<svg/>", Purpose::design_system)),
            "added a.1 note -");
  EXPECT_EQ(cloud_sent(0), (std::vector<std::string>{std::string("POST ") + org_assets +
                                                     "?name=%20my%20logo%2Esvg&purpose=design-system&source=upload | "
                                                     "image/svg+xml 6"}));
  EXPECT_EQ(assets_told(), 1u);
  server.once("POST", org_assets, Reply::refusal(401, "expired"));
  EXPECT_EQ(add_outcome(state::add_asset_from_bytes(*state, "a", "text/plain", "x", Purpose::content)),
            "error: expired");
  EXPECT_FALSE(cloud->session());
}

TEST(AssetSizeSentences, NameTheSizeInMebibytesRoundedUp) {
  struct Case {
    std::uint64_t bytes, limit;
    const char* said;
  };
  const Case size_cases[] = {
      {1'073'741'825, state::largest_added_file, "f is 1025 MB: a file is at most 1024 MB"},
      {104'857'601, state::largest_fetched_file, "f is 101 MB: a file is at most 100 MB"},
      {2'147'483'648, state::largest_fetched_file, "f is 2048 MB: a file is at most 100 MB"},
  };
  for (const auto& c : size_cases) EXPECT_EQ(state::file_too_large_sentence("f", c.bytes, c.limit), c.said);
}

TEST(AssetNamesFromAddresses, LastSegmentDecodedElseTheHost) {
  struct Case {
    const char* url;
    const char* name;
  };
  const Case name_cases[] = {
      {"https://x.io/a/Q1%20report.pdf", "Q1 report.pdf"},
      {"https://x.io/a/caf%C3%A9.png?x=1", "caf\xc3\xa9.png"},
      {"https://x.io/a/%FF.png", "\xef\xbf\xbd.png"},
      {"https://x.io/100%.png", "100%.png"},
      {"https://x.io/a/", "x.io"},
      {"https://x.io", "x.io"},
  };
  for (const auto& c : name_cases) EXPECT_EQ(state::name_from_address(c.url), c.name) << c.url;
}

}  // namespace
}  // namespace plovern_lib::testing

/*
 * Checks lookup and decompression against the files really embedded in the build, so a build
 * without the front end fails here, and checks the MIME table on sample paths.
 */
#include "desktop/app/assets.h"

#include <gtest/gtest.h>

namespace plovern_lib {
namespace {

TEST(Assets, LooksFilesUpByTheirExactPath) {
  AssetSet set = AssetSet::embedded();
  ASSERT_GT(set.size(), 0u);
  auto index = set.get("/index.html");
  ASSERT_TRUE(index);
  EXPECT_NE(index->find("<title>Plovern</title>"), std::string::npos);
  EXPECT_TRUE(set.get("/assets/app.js"));
  // Near misses: a different case, no leading slash, an unknown name and the empty path must each
  // give none.
  EXPECT_FALSE(set.get("/Index.html"));
  EXPECT_FALSE(set.get("index.html"));
  EXPECT_FALSE(set.get("/assets/index-00000000.js"));
  EXPECT_FALSE(set.get(""));
}

TEST(Assets, DecompressionRefusesBrokenStreams) {
  const EmbeddedFile& first = AssetSet::embedded().size() ? embedded_files()[0] : EmbeddedFile{};
  std::string_view whole(reinterpret_cast<const char*>(first.data), first.size);
  EXPECT_TRUE(decompress_brotli(whole));
  // Half a stream makes the decoder ask for input that never comes.
  EXPECT_FALSE(decompress_brotli(whole.substr(0, whole.size() / 2)));
  // The stream itself decodes, but five bytes stay unread, which counts as broken.
  EXPECT_FALSE(decompress_brotli(std::string(whole) + "extra"));
  EXPECT_FALSE(decompress_brotli("\xff\xff\xff\xff"));
}

TEST(Assets, MimeTypesByExtension) {
  EXPECT_EQ(mime_type("/index.html"), "text/html");
  EXPECT_EQ(mime_type("/assets/app.js"), "text/javascript");
  EXPECT_EQ(mime_type("/assets/style.css"), "text/css");
  EXPECT_EQ(mime_type("/assets/font.woff2"), "font/woff2");
  EXPECT_EQ(mime_type("/noext"), "application/octet-stream");
}

}  // namespace
}  // namespace plovern_lib

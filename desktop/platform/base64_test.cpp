#include "desktop/platform/base64.h"

#include <gtest/gtest.h>

#include "desktop/cloud/typed.h"

namespace plovern_lib::platform {
namespace {

TEST(Base64, StandardAlphabetWithPadding) {
  EXPECT_EQ(encode_base64(""), "");
  EXPECT_EQ(encode_base64("f"), "Zg==");
  EXPECT_EQ(encode_base64("fo"), "Zm8=");
  EXPECT_EQ(encode_base64("foo"), "Zm9v");
  EXPECT_EQ(encode_base64("\xff\xfe\xfd"), "//79");
  EXPECT_EQ(encode_base64(std::string(10, '\0')).size(), 16u);
}

TEST(Base64, DecodesOnlyWholeStandardTexts) {
  EXPECT_EQ(decode_base64(""), "");
  EXPECT_EQ(decode_base64("Zg=="), "f");
  EXPECT_EQ(decode_base64("//79"), "\xff\xfe\xfd");
  for (const char* bad : {"Zg", "Zg=", "Z", "Zm9v!", "Zm 9v", "__79", "Zg==Zg==x", "Zm9v\n"})
    EXPECT_FALSE(decode_base64(bad)) << bad;
}

TEST(PlainFileNames, OnlyAPlainNameOfItsOwn) {
  for (const char* good : {"a.md", "Notes 2026.pdf", "x..y"}) EXPECT_TRUE(cloud::check_plain_file_name(good)) << good;
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "c:d", "/abs"})
    EXPECT_FALSE(cloud::check_plain_file_name(bad)) << bad;
}

}  // namespace
}  // namespace plovern_lib::platform

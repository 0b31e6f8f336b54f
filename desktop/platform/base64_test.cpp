#include "desktop/platform/base64.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <random>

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
  // libsodium's decoder took some bytes over 0x7f for letters ("zA\x80Z" as "zA/Z"); not here.
  for (const char* bad : {"Zg", "Zg=", "Z", "Zm9v!", "Zm 9v", "__79", "Zg==Zg==x", "Zm9v\n", "zA\x80Z", "Zm9\xff"})
    EXPECT_FALSE(decode_base64(bad)) << bad;
}

// libsodium's strict decoder, the one the decoder above must agree with.
std::optional<std::string> sodium_decoded(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

TEST(Base64, AgreesWithLibsodiumAndMeasuresWhatItWouldDecode) {
  // Short texts over an alphabet rich in the characters that end or spoil
  // a text, and the encodings of random bytes with one character changed
  // (bytes over 0x7f left out: libsodium reads some of them as letters).
  static constexpr char pool_chars[] = "AQgw+/=Zz9-_ \n\0\x7f";
  const std::string_view pool(pool_chars, sizeof pool_chars - 1);
  std::mt19937 random(46);
  std::vector<std::string> texts = {"====", "A===", "AA==AA==", "AB==", "AB=", "ABC=", "ABD=", "AAAA=", "=AAA"};
  for (int i = 0; i < 20'000; ++i) {
    std::string text(random() % 10, 'A');
    for (auto& c : text) c = pool[random() % pool.size()];
    texts.push_back(std::move(text));
  }
  for (int i = 0; i < 2'000; ++i) {
    std::string bytes(random() % 40, '\0');
    for (auto& c : bytes) c = static_cast<char>(random());
    auto text = encode_base64(bytes);
    texts.push_back(text);
    if (!text.empty()) text[random() % text.size()] = pool[random() % pool.size()];
    texts.push_back(std::move(text));
  }
  for (const auto& text : texts) {
    const auto decoded = decode_base64(text);
    ASSERT_EQ(decoded, sodium_decoded(text)) << text;
    ASSERT_EQ(decoded_base64_size(text), decoded ? std::optional(decoded->size()) : std::nullopt) << text;
  }
}

TEST(PlainFileNames, OnlyAPlainNameOfItsOwn) {
  for (const char* good : {"a.md", "Notes 2026.pdf", "x..y"}) EXPECT_TRUE(cloud::check_plain_file_name(good)) << good;
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "c:d", "/abs"})
    EXPECT_FALSE(cloud::check_plain_file_name(bad)) << bad;
}

}  // namespace
}  // namespace plovern_lib::platform

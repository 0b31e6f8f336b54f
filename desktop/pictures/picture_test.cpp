/*
 * Checks the whole path from file bytes to finished JPEG, and its parts. Most of the coverage sits
 * in a table built by cases(), whose files are generated in memory; one test runs each entry
 * through check_picture and compares either the error sentence or the pixels. The other tests look
 * at signatures, filter weights, the blending formula and the structure of the written JPEG, which
 * segments() splits up.
 */
#include "desktop/pictures/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "desktop/pictures/decode.h"
#include "desktop/pictures/resample.h"
#include "desktop/pictures/test_images.h"

// The case table leaves trailing members to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace plovern_lib::pictures {
namespace {

using testing::Pixel;
using testing::PixelAt;

// The span borrows the string's memory. A temporary passed here lasts until the end of the full
// expression, which is long enough for a call made within it.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

const Pixel red{255, 0, 0}, blue{0, 0, 255};

// Red inside [x0, x1) × [y0, y1), blue elsewhere.
PixelAt red_inside(std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
  // The upper bounds are exclusive, so red_inside(200, 800, …) paints columns 200 to 799.
  return
      [=](std::uint32_t x, std::uint32_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1 ? red : blue; };
}
PixelAt uniform(Pixel p) {
  return [p](std::uint32_t, std::uint32_t) { return p; };
}

// One file and what should become of it. A non-empty sentence means a refusal is expected and the
// pixel fields are ignored; otherwise side is checked, together with all or first_row where they
// are given.
struct Case {
  std::string name;
  std::string file;
  // The side of the square that comes out, or the sentence that does.
  std::uint32_t side = 0;
  std::string sentence;
  // Every output pixel must be this colour (within `tolerance` after the JPEG round trip)…
  std::optional<Pixel> all;
  // …or these columns of the first row, exactly before encoding.
  std::vector<Pixel> first_row;
  // The largest difference allowed in a single channel of a pixel, used only together with all.
  int tolerance = 6;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // The crop starts at (1000 − 600) / 2 = 200 and keeps exactly the red columns, so a shifted crop
  // would bring blue into the result.
  c.push_back({"wide picture loses equal strips",
               testing::png_file(1000, 600, 3, 8, red_inside(200, 800, 0, 600)), 512, "", red});
  // The surplus of 1487 rows is odd: the crop starts at 743 and ends before 743 + 513 = 1256,
  // matching the red band.
  c.push_back({"tall picture loses top and bottom",
               testing::png_file(513, 2000, 3, 8, red_inside(0, 513, 743, 1256)), 512, "", red});
  // Side 2 out of width 5 starts at column 1, so the reds 50 and 100 remain. The red value encodes
  // the column, which shows which ones were kept.
  c.push_back({"odd difference loses the right column",
               testing::png_file(5, 2, 3, 8,
                                 [](std::uint32_t x, std::uint32_t) {
                                   return Pixel{x * 50, 10, 20};
                                 }),
               2,
               "",
               std::nullopt,
               {{50, 10, 20}, {100, 10, 20}}});
  c.push_back({"no enlargement", testing::png_file(300, 300, 3, 8, uniform({10, 200, 30})), 300, "",
               Pixel{10, 200, 30}});
  // Black with alpha 0 has to vanish completely; the black would show if alpha were dropped.
  c.push_back({"fully transparent becomes white",
               testing::png_file(8, 8, 4, 8, uniform({0, 0, 0, 0})),
               8,
               "",
               Pixel{255, 255, 255},
               {},
               2});
  // For green and blue, (0 · 128 + 255 · 127 + 127) / 255 rounds down to 127, while red stays at
  // 255.
  c.push_back({"half-transparent red over white",
               testing::png_file(4, 4, 4, 8, uniform({255, 0, 0, 128})),
               4,
               "",
               std::nullopt,
               {{255, 127, 127}}});
  // (255 · 254 + 127) / 255 rounds down to 254, so even the faintest alpha darkens the white by
  // one step.
  c.push_back({"black with alpha 1",
               testing::png_file(4, 4, 4, 8, uniform({0, 0, 0, 1})),
               4,
               "",
               std::nullopt,
               {{254, 254, 254}}});
  c.push_back({"sixteen-bit PNG",
               testing::png_file(6, 6, 3, 16, uniform({65535, 0, 0})),
               6,
               "",
               std::nullopt,
               {{255, 0, 0}}});
  // The side of 520 is above 512, so this takes the sixteen-bit samples through the resampling,
  // with an alpha channel as well.
  c.push_back({"sixteen-bit PNG scaled", testing::png_file(600, 520, 4, 16, uniform({0, 65535, 0, 65535})),
               512, "", Pixel{0, 255, 0}});
  // Two channels take the grey branch of finish, where the second sample is alpha and not a
  // colour.
  c.push_back({"grey PNG with alpha",
               testing::png_file(3, 3, 2, 8, uniform({100, 255})),
               3,
               "",
               std::nullopt,
               {{100, 100, 100}}});
  c.push_back(
      {"grey PNG", testing::png_file(3, 5, 1, 8, uniform({40})), 3, "", std::nullopt, {{40, 40, 40}}});
  // The tolerance is wider because the colour goes through JPEG compression twice, once in the
  // input and once in the output.
  c.push_back(
      {"JPEG", testing::jpeg_file(64, 32, uniform({200, 100, 50})), 32, "", Pixel{200, 100, 50}, {}, 8});
  c.push_back({"progressive JPEG",
               testing::jpeg_file(40, 48, uniform({30, 60, 90}), 3, 95, true),
               40,
               "",
               Pixel{30, 60, 90},
               {},
               8});
  // The crop starts at (9 − 7) / 2 = 1, so the row begins with 20 and 40. Columns differ, so
  // pixels put in the wrong place by the interlace passes would show.
  c.push_back({"interlaced PNG",
               testing::png_file(
                   9, 7, 3, 8,
                   [](std::uint32_t x, std::uint32_t) {
                     return Pixel{x * 20, 5, 6};
                   },
                   true),
               7,
               "",
               std::nullopt,
               {{20, 5, 6}, {40, 5, 6}}});
  // With the fourth sample at 255 the decoder's product c · k / 255 leaves the other three as they
  // are, which gives red.
  c.push_back({"CMYK JPEG", testing::jpeg_file(16, 16, uniform({255, 0, 0, 255}), 4), 16, "", red, {}, 8});
  c.push_back({"grey JPEG", testing::jpeg_file(20, 24, uniform({90}), 1), 20, "", Pixel{90, 90, 90}, {}, 4});
  c.push_back({"large JPEG scaled",
               testing::jpeg_file(700, 600, uniform({200, 100, 50})),
               512,
               "",
               Pixel{200, 100, 50},
               {},
               8});
  {
    // The colour map is black, red, blue, so index 1 makes the first frame red and index 2 the
    // second blue; going on to the second frame would change the colour.
    testing::GifFrame first{0, 0, 6, 4, std::vector<std::uint8_t>(24, 1)};
    testing::GifFrame second{0, 0, 6, 4, std::vector<std::uint8_t>(24, 2)};
    c.push_back({"animated GIF gives its first frame",
                 testing::gif_file(6, 4, {0, 0, 0, 255, 0, 0, 0, 0, 255}, {first, second}),
                 4,
                 "",
                 red,
                 {},
                 8});
    // The last 0 makes index 0 transparent, and each pixel uses it, so the canvas stays fully
    // clear.
    testing::GifFrame see_through{0, 0, 4, 4, std::vector<std::uint8_t>(16, 0), 0};
    c.push_back({"GIF transparency becomes white",
                 testing::gif_file(4, 4, {0, 0, 0, 255, 0, 0}, {see_through}),
                 4,
                 "",
                 Pixel{255, 255, 255},
                 {},
                 2});
    // The frame is 2 wide and starts at column 1 of a canvas 4 wide. The crop keeps columns 0 to
    // 2, so the uncovered first column turns white and the next two are red.
    testing::GifFrame small{1, 0, 2, 3, std::vector<std::uint8_t>(6, 1)};
    c.push_back({"GIF frame placed on its canvas",
                 testing::gif_file(4, 3, {0, 0, 0, 255, 0, 0}, {small}),
                 3,
                 "",
                 std::nullopt,
                 {{255, 255, 255}, {255, 0, 0}, {255, 0, 0}}});
  }
  // Lossless input permits an exact comparison before encoding, with neighbouring values that
  // would reveal swapped channels.
  c.push_back({"lossless WebP",
               testing::webp_file(40, 20, uniform({1, 2, 3, 255})),
               20,
               "",
               std::nullopt,
               {{1, 2, 3}}});
  c.push_back({"WebP with alpha",
               testing::webp_file(10, 10, uniform({255, 0, 0, 128})),
               10,
               "",
               std::nullopt,
               {{255, 127, 127}}});
  // The final false asks for lossy compression, which adds its own error to that of the output
  // JPEG, hence the tolerance of 12.
  c.push_back(
      {"lossy WebP", testing::webp_file(30, 30, uniform({0, 0, 255, 255}), false), 30, "", blue, {}, 12});

  const std::string bad(not_a_picture_sentence);
  // The length is passed explicitly because the literal contains zero bytes, at the first of which
  // a plain conversion would stop.
  c.push_back({"BMP",
               std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14) + std::string(40, '\0'),
               0, bad});
  c.push_back({"TIFF", std::string("II*\0\x08\0\0\0", 8) + std::string(32, '\0'), 0, bad});
  c.push_back({"text", "just some words, not a picture", 0, bad});
  c.push_back({"empty", "", 0, bad});
  const std::string jpeg = testing::jpeg_file(16, 16, uniform({1, 2, 3}));
  c.push_back({"JPEG cut short in its header", jpeg.substr(0, 40), 0, bad});
  // The header is intact here, so the refusal depends on the decoder treating libjpeg's
  // premature-end warning as a failure.
  c.push_back({"JPEG cut short in its data", jpeg.substr(0, jpeg.size() - 40), 0, bad});
  const std::string png = testing::png_file(16, 16, 3, 8, uniform({1, 2, 3}));
  // A PNG ends with an IEND chunk of 12 bytes, so removing 20 also cuts into the chunk before it.
  c.push_back({"PNG cut short", png.substr(0, png.size() - 20), 0, bad});
  // The signature and IHDR take 8 + 25 = 33 bytes and the next chunk's length four more, so bytes
  // 40 to 43 are the last letter of its type and the start of its data.
  c.push_back({"PNG with a damaged chunk", png.substr(0, 40) + "xxxx" + png.substr(44), 0, bad});
  const std::string gif =
      testing::gif_file(4, 4, {0, 0, 0, 255, 0, 0}, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 1)}});
  c.push_back({"GIF cut short", gif.substr(0, gif.size() - 8), 0, bad});
  // Keeps the 13 bytes of header and screen descriptor and the 6 of a two-colour map, then adds
  // the trailer, so the first record read is the terminator.
  c.push_back({"GIF without frames", gif.substr(0, 13 + 6) + ";", 0, bad});
  const std::string webp = testing::webp_file(16, 16, uniform({1, 2, 3, 255}));
  c.push_back({"WebP cut short", webp.substr(0, webp.size() / 2), 0, bad});
  {
    // Headers claiming more than 40,000,000 pixels are refused before decoding.
    std::string huge_gif = testing::gif_file(8000, 5001, {0, 0, 0, 255, 0, 0}, {{0, 0, 1, 1, {1}}});
    // 8000 · 5001 is 40,008,000, just over the cap. The frame itself is a single pixel, so only
    // the canvas check can refuse it.
    c.push_back({"GIF canvas above the pixel cap", huge_gif, 0, bad});
    std::string huge_jpeg = jpeg;
    // After the two marker bytes come two of length and one of precision, so the height is at
    // offsets 5 and 6 and the width at 7 and 8, high byte first.
    const auto sof = huge_jpeg.find("\xFF\xC0");
    huge_jpeg[sof + 5] = static_cast<char>(0x1F);  // height 8000
    huge_jpeg[sof + 6] = static_cast<char>(0x40);
    huge_jpeg[sof + 7] = static_cast<char>(0x13);  // width 5001
    huge_jpeg[sof + 8] = static_cast<char>(0x89);
    c.push_back({"JPEG above the pixel cap", huge_jpeg, 0, bad});
    std::string huge_webp = webp;
    // The lossless header packs width − 1 and height − 1 into 14 bits each after the signature
    // byte at 20. Setting all 28 bits claims 16384 by 16384 pixels.
    huge_webp[21] = huge_webp[22] = huge_webp[23] = static_cast<char>(0xFF);
    huge_webp[24] = static_cast<char>(0x0F);
    c.push_back({"WebP above the pixel cap", huge_webp, 0, bad});
  }
  return c;
}

// Each file is taken through the steps twice: check_picture gives only the JPEG, so the square is
// built again to compare its pixels exactly, before compression blurs them.
TEST(Picture, NormalisesEachFormatOrAnswersItsSentence) {
  for (const Case& test : cases()) {
    SCOPED_TRACE(test.name);
    auto answer = check_picture(bytes_of(test.file));
    if (!test.sentence.empty()) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error(), test.sentence);
      // A refused file has no pixels to compare.
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << answer.error();
    // The square before encoding, exact.
    auto decoded = decode_picture(bytes_of(test.file));
    ASSERT_TRUE(decoded);
    Rgb square = square_over_white(*decoded);
    EXPECT_EQ(square.width, test.side);
    EXPECT_EQ(square.height, test.side);
    for (std::size_t i = 0; i < test.first_row.size(); ++i) {
      Pixel got{square.samples[i * 3], square.samples[i * 3 + 1], square.samples[i * 3 + 2]};
      EXPECT_EQ(got, test.first_row[i]) << "column " << i;
    }
    // The JPEG that comes out.
    auto out = decode_jpeg(bytes_of(*answer));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, test.side);
    EXPECT_EQ(out->height, test.side);
    EXPECT_EQ(out->channels, 3);
    if (test.all) {
      int worst = 0;
      for (std::size_t i = 0; i < out->samples8.size(); ++i) {
        // Samples run R, G, B, so i % 3 picks the expected channel. The casts to int let the
        // difference go negative before abs.
        worst = std::max(worst, std::abs(int(out->samples8[i]) - int((*test.all)[i % 3])));
      }
      EXPECT_LE(worst, test.tolerance);
    }
  }
}

// RIFF is a container shared with other formats, so the WAVE entry checks that the tag at byte 8
// decides.
TEST(Picture, FormatIsToldByContentNotName) {
  const std::string png = testing::png_file(2, 2, 3, 8, uniform({1, 2, 3}));
  EXPECT_EQ(sniff_format(bytes_of(png)), Format::png);
  EXPECT_EQ(sniff_format(bytes_of(std::string("GIF89a"))), Format::gif);
  EXPECT_EQ(sniff_format(bytes_of(std::string("RIFF\0\0\0\0WEBP", 12))), Format::webp);
  EXPECT_EQ(sniff_format(bytes_of(std::string("RIFF\0\0\0\0WAVE", 12))), std::nullopt);
}

// At half size the filter's radius of three becomes six source pixels, so a tap away from the
// edges has 12 weights. The first and last taps lie at the picture's edges and must still sum to
// one, or the border would change brightness.
TEST(Picture, LanczosWeightsSumToOneAndSpanThreeLobes) {
  EXPECT_DOUBLE_EQ(lanczos3(0), 1.0);
  EXPECT_NEAR(lanczos3(1), 0.0, 1e-12);
  EXPECT_EQ(lanczos3(3), 0.0);
  auto taps = lanczos_taps(1024, 512);
  ASSERT_EQ(taps.size(), 512u);
  for (const auto& t : {taps[0], taps[255], taps[511]}) {
    float sum = 0;
    for (float w : t.weights) sum += w;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
  }
  EXPECT_EQ(taps[255].weights.size(), 12u);  // six source pixels each side at half size
}

// Covers both ends of alpha: 0 gives white whatever the colour, and 255 returns the colour itself,
// as (17 · 255 + 127) / 255 rounds down to 17.
TEST(Picture, OverWhiteFormula) {
  EXPECT_EQ(over_white(255, 128), 255);
  EXPECT_EQ(over_white(0, 128), 127);
  EXPECT_EQ(over_white(0, 1), 254);
  EXPECT_EQ(over_white(0, 0), 255);
  EXPECT_EQ(over_white(17, 255), 17);
}

// Segments of a JPEG file up to its scan.
struct Segment {
  // The byte after 0xFF that tells the kind of segment.
  std::uint8_t marker;
  std::string body;
};
// Starts behind the two bytes of the start marker. A segment's length counts its own two bytes but
// not the marker, so the body is length − 2 long and the next segment is 2 + length further on.
// Stops after the scan header, because compressed data without such lengths follows.
std::vector<Segment> segments(const std::string& jpeg) {
  std::vector<Segment> out;
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && std::uint8_t(jpeg[i]) == 0xFF) {
    const std::uint8_t marker = std::uint8_t(jpeg[i + 1]);
    const std::size_t length = (std::uint8_t(jpeg[i + 2]) << 8) | std::uint8_t(jpeg[i + 3]);
    out.push_back({marker, jpeg.substr(i + 4, length - 2)});
    if (marker == 0xDA) break;
    i += 2 + length;
  }
  return out;
}

// Reads the written file by its markers and not through a decoder, since the tables and the
// absence of metadata cannot be seen in decoded pixels.
TEST(Picture, WrittenJpegIsBaselineQuality85WithoutMetadata) {
  auto answer = check_picture(bytes_of(testing::png_file(700, 640, 3, 8, uniform({9, 99, 199}))));
  ASSERT_TRUE(answer);
  const std::string& jpeg = *answer;
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");

  // ITU-T T.81 Annex K tables in natural order, each entry scaled for quality 85.
  static constexpr int luminance[64] = {
      16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
      69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
      81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
  static constexpr int chrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                          24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
  // Entry k is the natural-order position of the k-th stored value; JPEG files keep quantisation
  // tables in this order.
  static constexpr int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                     12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                     35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                     58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  auto scaled = [](const int* table) {
    std::vector<int> out;
    // Quality 85 scales by 200 − 2 · 85 = 30 percent with rounding: 16 becomes (480 + 50) / 100 =
    // 5. The largest entry, 121, gives 36, so the cap of 255 is not reached here.
    for (int k = 0; k < 64; ++k) out.push_back(std::max(1, (table[zigzag[k]] * 30 + 50) / 100));
    return out;
  };
  std::map<int, std::vector<int>> tables;
  bool baseline = false;
  for (const Segment& s : segments(jpeg)) {
    EXPECT_NE(s.marker, 0xE1) << "no EXIF";
    EXPECT_NE(s.marker, 0xE2) << "no ICC profile";
    // 0xC1 to 0xCF mark the other frame types, apart from 0xC4 and 0xCC, which introduce Huffman
    // tables and arithmetic coding settings.
    EXPECT_FALSE(s.marker >= 0xC1 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xCC)
        << "baseline only";
    if (s.marker == 0xDB) {
      // One segment may hold several tables, each 65 bytes long: a byte with precision and table
      // number, then 64 entries.
      for (std::size_t at = 0; at + 65 <= s.body.size(); at += 65) {
        ASSERT_EQ(std::uint8_t(s.body[at]) >> 4, 0) << "eight-bit entries";
        std::vector<int> entries;
        for (int k = 0; k < 64; ++k) entries.push_back(std::uint8_t(s.body[at + 1 + k]));
        tables[std::uint8_t(s.body[at]) & 15] = entries;
      }
    }
    // The baseline frame header holds the precision, the height and width in two bytes each, then
    // the number of components. The 700 by 640 input must come out as 512 by 512.
    if (s.marker == 0xC0) {
      baseline = true;
      EXPECT_EQ(std::uint8_t(s.body[0]), 8);
      EXPECT_EQ((std::uint8_t(s.body[1]) << 8) | std::uint8_t(s.body[2]), 512);
      EXPECT_EQ((std::uint8_t(s.body[3]) << 8) | std::uint8_t(s.body[4]), 512);
      EXPECT_EQ(std::uint8_t(s.body[5]), 3);
    }
  }
  EXPECT_TRUE(baseline);
  ASSERT_EQ(tables.size(), 2u);
  // libjpeg's defaults use table 0 for luminance and table 1 for chrominance.
  EXPECT_EQ(tables[0], scaled(luminance));
  EXPECT_EQ(tables[1], scaled(chrominance));
}

// A default Rgb has zero width and height, which encode_jpeg turns down before it sets up libjpeg.
TEST(Picture, EmptyPictureCannotBeEncoded) {
  auto answer = encode_jpeg(Rgb{});
  ASSERT_FALSE(answer);
  EXPECT_FALSE(answer.error().empty());
}

}  // namespace
}  // namespace plovern_lib::pictures

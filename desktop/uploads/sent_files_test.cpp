/*
 * Runs decoding and keeping end to end: lists of files go to decode_sent_files and the exact
 * refusals are compared, then keep_sent_file and keep_sent_files write under a TestFolder and the
 * results are read back from disk. The steps of the Keeping test share one folder on purpose, so
 * its later count of entries depends on what the earlier steps wrote. KeepingSeveralAtOnce checks
 * that results and failures follow the order of the list.
 */
#include "desktop/uploads/sent_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/knowledge/office_test_support.h"
#include "desktop/platform/base64.h"
#include "testing/test_folder.h"

namespace plovern_lib::uploads {
namespace {

namespace fs = std::filesystem;
using platform::encode_base64;

// Encodes the bytes itself, so the base64 is well formed; cases about bad base64 build their
// FileToSend by hand instead.
FileToSend file(std::string name, std::string_view bytes) {
  return FileToSend{std::move(name), "text/plain", encode_base64(bytes)};
}

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SentFiles, Decoding) {
  const std::vector<FileToSend> eleven(11, file("a.txt", "x"));
  // Exactly the largest size accepted: one more byte is refused below, and this size alone passes
  // at the end of the test.
  const std::string most(max_sent_file_bytes, 'x');
  // Each list with the exact refusal it gets. Names are trimmed before they are judged and quoted:
  // " .. " is reported as "..", and a name of blanks as an empty one. Base64 with a space inside
  // or with padding missing is refused.
  const struct {
    std::vector<FileToSend> files;
    std::string answer;
  } cases[] = {
      {eleven, "a message carries at most 10 files"},
      {{file("a", "x"), file(" .. ", "x")}, "file 2, .., names a folder or nothing"},
      {{file(" \u3000", "x")}, "file 1, , names a folder or nothing"},
      {{file(".", "x")}, "file 1, ., names a folder or nothing"},
      {{file("a/b", "x")}, "file 1, a/b, names a folder or nothing"},
      {{file("a\\b", "x")}, "file 1, a\\b, names a folder or nothing"},
      {{file("a", "x"), FileToSend{" b.pdf ", "t", "QQ="}}, "file 2, b.pdf, is not valid base64"},
      {{FileToSend{"b", "t", "Q Q=="}}, "file 1, b, is not valid base64"},
      {{file("e", "")}, "file 1, e, is empty or over 10 MB"},
      {{file("big", most + "x")}, "file 1, big, is empty or over 10 MB"},
      // The first failure wins, before any later file is looked at.
      {{file("", "x"), file("e", "")}, "file 1, , names a folder or nothing"},
      // Decoded at once, still answered in order.
      {{file("a", "x"), FileToSend{"b", "t", "QQ"}, file("", "x"), file("e", "")}, "file 2, b, is not valid base64"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_sent_files(c.files);
    ASSERT_FALSE(decoded) << c.answer;
    EXPECT_EQ(decoded.error(), c.answer);
  }
  const auto decoded = decode_sent_files({file("a.txt", "abc"), file("big", most)});
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->size(), 2u);
  EXPECT_EQ((*decoded)[0], "abc");
  EXPECT_EQ((*decoded)[1].size(), max_sent_file_bytes);
  // Ten files is the limit itself and passes; an empty list is a success with nothing in it.
  EXPECT_EQ(decode_sent_files(std::vector<FileToSend>(10, file("a", "x")))->size(), 10u);
  EXPECT_TRUE(decode_sent_files({})->empty());
}

TEST(SentFiles, Keeping) {
  plovern_lib::testing::TestFolder folder;
  const auto k = folder.path() / "knowledge";
  const auto document = knowledge::testing::document_of("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");
  // A deck of one slide: the presentation names relationship "r", which leads to s.xml beside it,
  // so the text expected is "Slide 1", then "Hi".
  const auto deck = knowledge::testing::zip_of(
      {{"ppt/_rels/presentation.xml.rels", R"(<Relationships><Relationship Id="r" Target="s.xml"/></Relationships>)"},
       {"ppt/presentation.xml", R"(<p xmlns:r="r"><sldId r:id="r"/></p>)"},
       {"ppt/s.xml", "<sld><p><t>Hi</t></p></sld>"}});
  // TextKept stands here without a path, since the path is worked out in the loop. An extension in
  // capitals still counts as Office, while .doc does not, and a damaged workbook is kept with the
  // reason its text is missing.
  const struct {
    std::string name, bytes;
    std::variant<NoText, TextKept, TextNotTaken> text;
    std::string text_bytes;
  } cases[] = {
      {"notes.txt", "plain", NoText{}, ""},
      {"report.DOCX", document, TextKept{}, "Hello\n"},
      {"a.pptx", deck, TextKept{}, "Slide 1\nHi\n"},
      {"old.doc", "x", NoText{}, ""},
      {"noext", "x", NoText{}, ""},
      {"dot.", "x", NoText{}, ""},
      {"book.xlsx", "PK damaged", TextNotTaken{"it isn't a valid Office file"}, ""},
  };
  for (const auto& c : cases) {
    const SentFile sent{"f1", c.name, "application/x", static_cast<std::int64_t>(c.bytes.size())};
    auto kept = keep_sent_file(k, "c1", "m1", sent, c.bytes);
    ASSERT_TRUE(kept) << kept.error();
    const auto path = k / "chats" / "c1" / "m1" / c.name;
    EXPECT_EQ(kept->path, path);
    EXPECT_EQ(kept->id, "f1");
    EXPECT_EQ(kept->bytes, static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(read(path), c.bytes) << c.name;
    // Appended to the whole name, not put in place of the extension: report.DOCX gives
    // report.DOCX.txt.
    auto text_path = path;
    text_path += ".txt";
    if (std::holds_alternative<TextKept>(c.text)) {
      EXPECT_EQ(kept->text, (std::variant<NoText, TextKept, TextNotTaken>(TextKept{text_path}))) << c.name;
      EXPECT_EQ(read(text_path), c.text_bytes) << c.name;
    } else {
      EXPECT_EQ(kept->text, c.text) << c.name;
      EXPECT_FALSE(fs::exists(text_path)) << c.name;
    }
  }
  // A file already there is replaced, and nothing is left beside it.
  ASSERT_TRUE(keep_sent_file(k, "c1", "m1", {"f1", "notes.txt", "t", 3}, "new"));
  EXPECT_EQ(read(k / "chats" / "c1" / "m1" / "notes.txt"), "new");
  // Replacing notes.txt adds no entry, so a temporary file left behind would make the count ten.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(k / "chats" / "c1" / "m1")) ++entries;
  EXPECT_EQ(entries, 9u);  // seven files and two texts

  // Bad chat ids, message ids and names take turns. The name with a null byte needs its length
  // given, or the string would end at "a". Joining an absolute name such as /tmp/a would drop the
  // folder before it.
  for (const auto& [chat, message, name] : std::vector<std::array<std::string, 3>>{
           {"..", "m1", "a"}, {"c1", "../x", "a"}, {"c1", "m1", "../a"}, {"c1", "m1", "/tmp/a"},
           {"c1", "m1", std::string("a\0b", 3)}, {"c1", "m1", "."}, {"c/1", "m1", "a"}, {"c1", "m\\1", "a"}}) {
    const auto kept = keep_sent_file(k, chat, message, {"f", name, "t", 1}, "x");
    ASSERT_FALSE(kept) << name;
    EXPECT_TRUE(kept.error().ends_with("could not be kept for the agent: its name, or its chat's or message's id, "
                                       "cannot name a file here"))
        << kept.error();
  }
  // Where the message id "../x" would have led from the chat c1.
  EXPECT_FALSE(fs::exists(k / "chats" / "x"));
  EXPECT_FALSE(fs::exists(k / "a"));

  // A folder that cannot be made is the keeping's failure.
  std::ofstream(k / "chats" / "blocked") << "a file where the chat's folder goes";
  const auto blocked = keep_sent_file(k, "blocked", "m1", {"f", "a.txt", "t", 1}, "x");
  ASSERT_FALSE(blocked);
  // Only the start is compared, as the rest is the reason for the failure.
  EXPECT_TRUE(blocked.error().starts_with("a.txt could not be kept for the agent: ")) << blocked.error();
}

TEST(SentFiles, KeepingSeveralAtOnce) {
  plovern_lib::testing::TestFolder folder;
  const auto k = folder.path() / "knowledge";
  std::vector<SentFile> sent;
  std::vector<std::string> bytes;
  for (int i = 0; i < 10; ++i) {
    // Each content differs and is two bytes long, as declared, so bytes paired with the wrong file
    // would show.
    sent.push_back({"f" + std::to_string(i), "file" + std::to_string(i) + ".txt", "text/plain", 2});
    bytes.push_back("b" + std::to_string(i));
  }
  const auto kept = keep_sent_files(k, "c1", "m1", sent, bytes);
  ASSERT_TRUE(kept) << kept.error();
  ASSERT_EQ(kept->size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ((*kept)[i].id, sent[i].id);
    EXPECT_EQ(read((*kept)[i].path), bytes[i]);
  }
  // Only what both lists hold is kept.
  EXPECT_EQ(keep_sent_files(k, "c1", "m2", sent, {"x"})->size(), 1u);
  EXPECT_TRUE(keep_sent_files(k, "c1", "m3", {}, bytes)->empty());
  // Of two that cannot be kept, the first in order answers.
  sent[3].name = "../a";
  // Files 3 and 7 both fail. They are written at once, so the order of the list must decide, not
  // which fails sooner.
  sent[7].name = ".";
  const auto failed = keep_sent_files(k, "c1", "m4", sent, bytes);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("../a could not be kept for the agent")) << failed.error();
}

}  // namespace
}  // namespace plovern_lib::uploads

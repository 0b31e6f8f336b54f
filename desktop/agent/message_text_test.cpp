/*
 * Pins the exact wording of the message's pieces, since the agent reads them as they stand. Sizes
 * are checked at their rounding edges, lists with and without entries, and the joining with parts
 * left out.
 */
#include "desktop/agent/message_text.h"

#include <gtest/gtest.h>

namespace plovern_lib::agent {
namespace {

TEST(MessageText, FileSizes) {
  // The rows sit on both sides of each change. 1,048,063 + 512 is one short of 1,024 × 1,024 and
  // gives 1023 KB; one byte more gives 1024 KB, which stays the wording up to the MB limit. 1.55
  // MB is 1,625,292.8 bytes, so 1,625,292 rounds down to 1.5 and 1,625,293 up to 1.6.
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "1 KB"},
      {1, "1 KB"},
      {511, "1 KB"},
      {1'535, "1 KB"},
      {1'536, "2 KB"},
      {482'113, "471 KB"},
      {1'048'063, "1023 KB"},
      {1'048'064, "1024 KB"},
      {1'048'575, "1024 KB"},
      {1'048'576, "1.0 MB"},
      {1'572'864, "1.5 MB"},
      {1'625'292, "1.5 MB"},
      {1'625'293, "1.6 MB"},
      {10'485'760, "10.0 MB"},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(file_size_text(bytes), text) << bytes;
}

TEST(MessageText, ImagesCountFromOneAndFilesFromZero) {
  EXPECT_EQ(images_sentence({}), "");
  EXPECT_EQ(images_sentence({{"img-1", "image/png"}, {"img-2", "image/jpeg"}}),
            "The images I sent with this message, in order, by id (to save one as a ref: add_refs, a file's "
            "`imageId`): 1. img-1 (image/png); 2. img-2 (image/jpeg)");

  EXPECT_EQ(files_sentence({}), "");
  // One file for each of the three text outcomes, so each form of the note, the empty one
  // included, appears in a line.
  const std::vector<uploads::KeptSentFile> files = {
      {"f1", "Q3 deck.pdf", "application/pdf", 482'113, "/data/knowledge/chats/c1/m1/Q3 deck.pdf",
       uploads::NoText{}},
      {"f2", "PLAN.PPTX", "application/vnd.ms-powerpoint", 1'572'864, "/data/knowledge/chats/c1/m1/PLAN.PPTX",
       uploads::TextKept{"/data/knowledge/chats/c1/m1/PLAN.PPTX.txt"}},
      {"f3", "broken.docx", "application/msword", 1, "/data/knowledge/chats/c1/m1/broken.docx",
       uploads::TextNotTaken{"the document is damaged"}},
  };
  EXPECT_EQ(files_sentence(files),
            "The files I sent, which my message names by place (file:0, file:1…); read each with Read:\n"
            "- file:0 \"Q3 deck.pdf\" (application/pdf, 471 KB): /data/knowledge/chats/c1/m1/Q3 deck.pdf\n"
            "- file:1 \"PLAN.PPTX\" (application/vnd.ms-powerpoint, 1.5 MB): "
            "/data/knowledge/chats/c1/m1/PLAN.PPTX; "
            "its text: /data/knowledge/chats/c1/m1/PLAN.PPTX.txt\n"
            "- file:2 \"broken.docx\" (application/msword, 1 KB): /data/knowledge/chats/c1/m1/broken.docx; "
            "its text "
            "could not be taken out: the document is damaged");
}

TEST(MessageText, ComposedFromThePartsPresent) {
  // The spaces and line feed around the text must survive, and the empty parts must add no blank
  // lines.
  EXPECT_EQ(compose_agent_text({"  Revise this, please \n", "", "", "", "", ""}), "  Revise this, please \n");
  const auto page = page_sentence("Maya Thornton | LinkedIn", "https://www.linkedin.com/in/maya/", "pg-3");
  EXPECT_EQ(page,
            "(The page I have open in Chrome: \"Maya Thornton | LinkedIn\", "
            "https://www.linkedin.com/in/maya/; read it "
            "with the page tools, page id pg-3.)");
  // Two empty parts between the question and the page still leave a single blank line.
  EXPECT_EQ(compose_agent_text({"Who is she?", "", "", page, "", ""}), "Who is she?\n\n" + page);
  EXPECT_EQ(compose_agent_text({"a", "b", "c", "d", "e", "f"}), "a\n\nb\n\nc\n\nd\n\ne\n\nf");
}

}  // namespace
}  // namespace plovern_lib::agent

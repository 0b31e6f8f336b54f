#include "desktop/knowledge/office_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/knowledge/office_test_support.h"

namespace plovern_lib::knowledge {
namespace {

using testing::deck_naming_one_slide;
using testing::document_of;
using testing::padded_slide;
using testing::zip_of;

std::string text_of(OfficeKind kind, const std::string& bytes) {
  auto text = extract_office_text(kind, bytes);
  return text ? *text : "failed: " + text.error();
}

TEST(OfficeText, Documents) {
  EXPECT_EQ(text_of(OfficeKind::Document,
                    document_of(R"(<w:p><w:pPr><w:tabs><w:tab w:val="left"/></w:tabs></w:pPr>)"
                                R"(<w:r><w:t>A</w:t><w:tab/><w:t xml:space="preserve"> b </w:t></w:r>)"
                                R"(<w:r><w:br/><w:t>c&amp;d&nbsp;&#x41;&#66;&lt;</w:t><w:cr/></w:r></w:p>)"
                                R"(<w:p/><w:p><w:r><w:t>e</w:t></w:r><w:r><w:instrText>x</w:instrText></w:r></w:p>)"
                                R"(<!-- note --><w:p><w:r><w:t><![CDATA[skipped]]></w:t></w:r></w:p>)")),
            "A\t b \nc&dAB<\n\n\ne\n\n");
  EXPECT_EQ(text_of(OfficeKind::Document, document_of("")), "");
}

TEST(OfficeText, SlidesInTheirListedOrder) {
  const auto deck = zip_of({
      {"ppt/_rels/presentation.xml.rels",
       R"(<Relationships><Relationship Id="r1" Target="slides/slide1.xml"/>)"
       R"(<Relationship Id="r2" Target="./slides/../slides/slide2.xml"/><Relationship Id="r3"/></Relationships>)"},
      {"ppt/presentation.xml",
       R"(<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst><p:sldId r:id="r2"/><p:sldId/>)"
       R"(<p:sldId r:id="r9"/><p:sldId r:id="r1"/></p:sldIdLst></p:presentation>)"},
      {"ppt/slides/slide1.xml", R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>One</a:t></a:r><a:br/><a:r><a:t>x</a:t></a:r></a:p></p:sld>)"},
      {"ppt/slides/slide2.xml", R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>Two</a:t></a:r></a:p></p:sld>)"},
  });
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck), "Slide 1\nTwo\n\nSlide 2\nOne\nx\n");
  const auto missing = zip_of({
      {"ppt/_rels/presentation.xml.rels", R"(<Relationships><Relationship Id="r1" Target="/ppt/s.xml"/></Relationships>)"},
      {"ppt/presentation.xml", R"(<p:presentation xmlns:r="r"><p:sldId r:id="r1"/></p:presentation>)"},
  });
  EXPECT_EQ(text_of(OfficeKind::Presentation, missing), "failed: it has no ppt/s.xml");
}

TEST(OfficeText, Sheets) {
  const auto book = zip_of({
      {"xl/sharedStrings.xml",
       R"(<sst><si><t>Name</t></si><si><r><t>Ta</t></r><r><t>ro</t></r><rPh><t>タロウ</t></rPh></si></sst>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="s1" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="s2" Target="/xl/worksheets/sheet2.xml"/></Relationships>)"},
      {"xl/workbook.xml",
       R"(<workbook xmlns:r="r"><sheets><sheet name="People &amp; more" r:id="s1"/><sheet r:id="s2"/></sheets></workbook>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<worksheet><sheetData>)"
       R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v> +1 </v></c><c r="C1" t="s"><v>7</v></c><c r="D1" t="s"><v>-1</v></c></row>)"
       R"(<row><c r="C2"><v>3</v></c></row>)"
       R"(<row><c r="A3" t="b"><v>1</v></c><c t="b"><v>0</v></c><c r="d3" t="n"><f>A1</f><v>2.5</v></c><c r="E3"/><c r="F3" t="str"><v></v></c></row>)"
       R"(<row><c r="A4" t="inlineStr"><is><t> </t></is></c><c r="B4"><v></v></c></row>)"
       R"(<row><c r="XFD5"><v>last</v></c><c r="XFE5"><v>dropped</v></c><c r="AAAAAAAAAAAAAAAAAAAA5"><v>far</v></c></row>)"
       R"(<row><c r="B6"><v>b</v></c><c r="A6"><v>a</v></c><c r="B6"><v>B</v></c></row>)"
       R"(</sheetData></worksheet>)"},
      {"xl/worksheets/sheet2.xml", R"(<worksheet><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>)"},
  });
  const std::string wide = fmt::format("{}last\n", std::string(16383, '\t'));
  const auto text = text_of(OfficeKind::Workbook, book);
  // Compared as a whole without printing the wide row on failure.
  EXPECT_TRUE(text == "Sheet: People & more\nName\tTaro\n\t\t3\nTRUE\tFALSE\t\t2.5\n" + wide +
                          "a\tB\n\nSheet: \nName\n")
      << text.substr(0, 80) << " … " << text.substr(text.size() > 60 ? text.size() - 60 : 0);
  const auto without_strings = zip_of({
      {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="s1" Target="a.xml"/></Relationships>)"},
      {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheet name="S" r:id="s1"/></workbook>)"},
      {"xl/a.xml", R"(<worksheet><row><c t="s"><v>0</v></c><c><v>x</v></c></row></worksheet>)"},
  });
  EXPECT_EQ(text_of(OfficeKind::Workbook, without_strings), "Sheet: S\n\tx\n");
}

TEST(OfficeText, FailureSentences) {
  const std::string utf16 = "\xff\xfe<\0d\0/\0>\0";
  const struct {
    OfficeKind kind;
    std::string bytes, sentence;
  } cases[] = {
      {OfficeKind::Document, "not a zip", "it isn't a valid Office file"},
      {OfficeKind::Document, zip_of({{"word/other.xml", "<a/>"}}), "it has no word/document.xml"},
      {OfficeKind::Document, zip_of({{"word/document.xml", utf16}}),
       "its word/document.xml could not be read: it is not valid UTF-8"},
      {OfficeKind::Document, zip_of({{"word/document.xml", "<a><b></a>"}}), "its XML could not be read:"},
      {OfficeKind::Presentation, zip_of({{"ppt/presentation.xml", "<a/>"}}),
       "it has no ppt/_rels/presentation.xml.rels"},
      {OfficeKind::Workbook,
       zip_of({{"xl/sharedStrings.xml", "<sst><si>"}, {"xl/_rels/workbook.xml.rels", "<R/>"}, {"xl/workbook.xml", "<w/>"}}),
       "its XML could not be read:"},
  };
  for (const auto& c : cases) {
    const auto text = extract_office_text(c.kind, c.bytes);
    ASSERT_FALSE(text) << c.sentence;
    EXPECT_TRUE(text.error().starts_with(c.sentence)) << text.error();
  }
}

TEST(OfficeText, PartSizeLimit) {
  const auto filled = [](std::size_t size) {
    std::string xml = "<a>";
    xml += std::string(size - 7, ' ');
    return xml + "</a>";
  };
  EXPECT_EQ(text_of(OfficeKind::Document, zip_of({{"word/document.xml", filled(max_office_part_bytes)}})), "");
  EXPECT_EQ(text_of(OfficeKind::Document, zip_of({{"word/document.xml", filled(max_office_part_bytes + 1)}})),
            "failed: its word/document.xml unpacks to over 64 MB");
}

TEST(OfficeText, HostileListsAreBounded) {
  // 2,000 slides naming one 8 MiB part: the part is read once and its text
  // written under each heading (reading it 2,000 times would pass the bytes
  // a file may unpack to).
  std::string expected;
  for (int i = 1; i <= 2'000; ++i) expected += (i > 1 ? "\nSlide " : "Slide ") + std::to_string(i) + "\nHi\n";
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck_naming_one_slide(2'000, padded_slide(8u << 20))), expected);

  const auto listed = text_of(OfficeKind::Presentation, deck_naming_one_slide(max_office_listed_parts, padded_slide(0)));
  EXPECT_TRUE(listed.ends_with("\nSlide 10000\nHi\n")) << listed.substr(0, 80);
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck_naming_one_slide(150'000, padded_slide(0))),
            "failed: it lists over 10,000 slides");

  std::string rels = "<Relationships>", sheets = R"(<workbook xmlns:r="r"><sheets>)";
  for (std::size_t i = 0; i <= max_office_listed_parts; ++i) {
    rels += R"(<Relationship Id="s)" + std::to_string(i) + R"(" Target="worksheets/sheet1.xml"/>)";
    sheets += R"(<sheet name="S" r:id="s)" + std::to_string(i) + R"("/>)";
  }
  EXPECT_EQ(text_of(OfficeKind::Workbook, zip_of({{"xl/_rels/workbook.xml.rels", rels + "</Relationships>"},
                                                  {"xl/workbook.xml", sheets + "</sheets></workbook>"},
                                                  {"xl/worksheets/sheet1.xml", "<worksheet/>"}})),
            "failed: it lists over 10,000 sheets");
}

TEST(OfficeText, AFileUnpacksToABoundedTotal) {
  // Three distinct slides of 45 MiB: each within a part's limit, together
  // past the file's.
  const std::string slide = padded_slide(45u << 20);
  const auto deck = zip_of({
      {"ppt/_rels/presentation.xml.rels",
       R"(<Relationships><Relationship Id="a" Target="slides/a.xml"/><Relationship Id="b" Target="slides/b.xml"/>)"
       R"(<Relationship Id="c" Target="slides/c.xml"/></Relationships>)"},
      {"ppt/presentation.xml",
       R"(<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst><p:sldId r:id="a"/><p:sldId r:id="b"/>)"
       R"(<p:sldId r:id="c"/></p:sldIdLst></p:presentation>)"},
      {"ppt/slides/a.xml", slide},
      {"ppt/slides/b.xml", slide},
      {"ppt/slides/c.xml", slide},
  });
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck), "failed: it unpacks to over 128 MB in all");

  // A stopped caller gets no text, whatever the file.
  std::stop_source stopped;
  stopped.request_stop();
  const auto text = extract_office_text(OfficeKind::Presentation, deck, stopped.get_token());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "its reading was stopped");
}

TEST(OfficeText, TheCut) {
  const auto of_chars = [](std::size_t count) {
    // "é" is two bytes: the cut counts characters, never bytes.
    std::string body = "<w:p><w:r><w:t>";
    for (std::size_t i = 0; i + 1 < count; ++i) body += i % 2 ? "a" : "é";
    return document_of(body + "</w:t></w:r></w:p>");  // the paragraph's end is the last character
  };
  const auto whole = text_of(OfficeKind::Document, of_chars(max_office_text_chars));
  EXPECT_FALSE(whole.ends_with("]"));
  EXPECT_TRUE(whole.ends_with("\n"));
  const auto cut = text_of(OfficeKind::Document, of_chars(max_office_text_chars + 1));
  ASSERT_TRUE(cut.ends_with(office_cut_note));
  EXPECT_EQ(cut.substr(0, cut.size() - office_cut_note.size()), whole.substr(0, whole.size() - 1) + "a");
  EXPECT_EQ(office_cut_note.size(), 74u);
}

TEST(OfficeText, KindsByExtension) {
  EXPECT_EQ(office_kind_for_name("report.DOCX"), OfficeKind::Document);
  EXPECT_EQ(office_kind_for_name("a.pptm"), OfficeKind::Presentation);
  EXPECT_EQ(office_kind_for_name("b.XlsM"), OfficeKind::Workbook);
  for (const char* other : {"a.doc", "docx", "a.docx.", "notes.txt"}) EXPECT_EQ(office_kind_for_name(other), std::nullopt);
}

}  // namespace
}  // namespace plovern_lib::knowledge

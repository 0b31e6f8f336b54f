/*
 * Checks the text extract_office_text gives for Office archives built in memory, and which file
 * names office_kind_for_name accepts. The tests share no state: each zips literal XML parts, or
 * takes a ready book, deck or document from the support helpers, then compares the text exactly
 * or, for XML faults, by its opening words. The expected strings fix the layout: a newline after a
 * paragraph or row, tabs between columns, and a blank line between slides or sheets. The limits on
 * part size, text length and listed slides are tried at the last accepted value as well as past
 * it.
 */
#include "desktop/knowledge/office_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop/knowledge/office_test_support.h"

namespace plovern_lib::knowledge {
namespace {

using testing::book_of;
using testing::book_of_far_cells;
using testing::book_of_shared_strings;
using testing::deck_naming_one_slide;
using testing::document_of;
using testing::padded_slide;
using testing::repeated;
using testing::zip_of;

// Folds both outcomes into one string, so a single comparison covers text and failure alike. A
// failure carries the prefix "failed: ", which keeps it apart from an empty but successful text.
std::string text_of(OfficeKind kind, const std::string& bytes) {
  auto text = extract_office_text(kind, bytes);
  return text ? *text : "failed: " + text.error();
}

// The expected string is easiest to read from its newlines. The w:br gives the one after " b ",
// then w:cr and the first paragraph's end give two, the empty paragraph one, "e" one, and the last
// paragraph one although its CDATA is dropped. The w:tab under w:pPr is a tab stop's definition
// and adds nothing, while the one in the run is a real tab. The unknown &nbsp; disappears and
// w:instrText is left out.
TEST(OfficeText, Documents) {
  EXPECT_EQ(
      text_of(OfficeKind::Document,
              document_of(R"(<w:p><w:pPr><w:tabs><w:tab w:val="left"/></w:tabs></w:pPr>)"
                          R"(<w:r><w:t>A</w:t><w:tab/><w:t xml:space="preserve"> b </w:t></w:r>)"
                          R"(<w:r><w:br/><w:t>c&amp;d&nbsp;&#x41;&#66;&lt;</w:t><w:cr/></w:r></w:p>)"
                          R"(<w:p/><w:p><w:r><w:t>e</w:t></w:r><w:r><w:instrText>x</w:instrText></w:r></w:p>)"
                          R"(<!-- note --><w:p><w:r><w:t><![CDATA[skipped]]></w:t></w:r></w:p>)")),
      "A\t b \nc&dAB<\n\n\ne\n\n");
  // An empty body is a success with empty text, not a failure.
  EXPECT_EQ(text_of(OfficeKind::Document, document_of("")), "");
}

TEST(OfficeText, SlidesInTheirListedOrder) {
  // The list in presentation.xml decides the order, not the part names: r2 comes first, so
  // slide2.xml becomes "Slide 1". The entry without an id and the one naming the unknown r9 are
  // passed over without using up a number, so r1 becomes "Slide 2". The target of r2 also needs
  // its "." and ".." steps resolved against ppt/ before the part can be found.
  const auto deck = zip_of({
      {"ppt/_rels/presentation.xml.rels",
       R"(<Relationships><Relationship Id="r1" Target="slides/slide1.xml"/>)"
       R"(<Relationship Id="r2" Target="./slides/../slides/slide2.xml"/><Relationship Id="r3"/></Relationships>)"},
      {"ppt/presentation.xml",
       R"(<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst><p:sldId r:id="r2"/><p:sldId/>)"
       R"(<p:sldId r:id="r9"/><p:sldId r:id="r1"/></p:sldIdLst></p:presentation>)"},
      {"ppt/slides/slide1.xml",
       R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>One</a:t></a:r><a:br/><a:r><a:t>x</a:t></a:r></a:p></p:sld>)"},
      {"ppt/slides/slide2.xml", R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>Two</a:t></a:r></a:p></p:sld>)"},
  });
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck), "Slide 1\nTwo\n\nSlide 2\nOne\nx\n");
  // A target with a leading slash counts from the archive's root, not from ppt/. An id that
  // resolves to an absent part fails the whole file, unlike an id that resolves to nothing.
  const auto missing = zip_of({
      {"ppt/_rels/presentation.xml.rels",
       R"(<Relationships><Relationship Id="r1" Target="/ppt/s.xml"/></Relationships>)"},
      {"ppt/presentation.xml", R"(<p:presentation xmlns:r="r"><p:sldId r:id="r1"/></p:presentation>)"},
  });
  EXPECT_EQ(text_of(OfficeKind::Presentation, missing), "failed: it has no ppt/s.xml");
}

// Shared strings come first here: the second joins its runs "Ta" and "ro" into "Taro" and leaves
// out the phonetic text under rPh. An index may have blanks and a plus sign around it, so " +1 "
// still finds "Taro", while 7 and -1 lie outside the two strings and give empty cells.
TEST(OfficeText, Sheets) {
  // In the third row the cell without a place lands in B, after A3; "d3" shows that column letters
  // may be lower case, and the formula's own text is left out in favour of its value. The fourth
  // row holds only a space and an empty value and writes no line at all. In the last row B6 comes
  // twice and the later value wins, while A6 still goes before it.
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
      {"xl/worksheets/sheet2.xml",
       R"(<worksheet><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>)"},
  });
  // XFD is column 24 * 676 + 6 * 26 + 4 = 16,384, the last one kept, so 16,383 tabs stand before
  // its text. XFE is one past it and is dropped, and the reference of twenty letters must be
  // dropped too rather than wrap round to a small column.
  const std::string wide = fmt::format("{}last\n", std::string(16383, '\t'));
  const auto text = text_of(OfficeKind::Workbook, book);
  // Compared as a whole without printing the wide row on failure.
  EXPECT_TRUE(text == "Sheet: People & more\nName\tTaro\n\t\t3\nTRUE\tFALSE\t\t2.5\n" + wide +
                          "a\tB\n\nSheet: \nName\n")
      << text.substr(0, 80) << " … " << text.substr(text.size() > 60 ? text.size() - 60 : 0);
  // The shared strings part is optional: without it the file still reads, and a cell pointing into
  // it is empty but keeps its column. Hence the tab before "x".
  const auto without_strings = zip_of({
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="s1" Target="a.xml"/></Relationships>)"},
      {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheet name="S" r:id="s1"/></workbook>)"},
      {"xl/a.xml", R"(<worksheet><row><c t="s"><v>0</v></c><c><v>x</v></c></row></worksheet>)"},
  });
  EXPECT_EQ(text_of(OfficeKind::Workbook, without_strings), "Sheet: S\n\tx\n");
}

TEST(OfficeText, FailureSentences) {
  // The byte 0xFF can't occur in UTF-8, so the part is refused at its first byte, before any XML
  // is judged.
  const std::string utf16 = "\xff\xfe<\0d\0/\0>\0";
  // The sentences are prefixes, because an XML fault goes on with the parser's own reason. In the
  // workbook case only the shared strings are broken while the other two parts are well formed, so
  // a fault there can't be passed over as though the optional part were absent.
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
       zip_of({{"xl/sharedStrings.xml", "<sst><si>"},
               {"xl/_rels/workbook.xml.rels", "<R/>"},
               {"xl/workbook.xml", "<w/>"}}),
       "its XML could not be read:"},
  };
  for (const auto& c : cases) {
    const auto text = extract_office_text(c.kind, c.bytes);
    // An unexpected success must end the test here, since the next line reads the error, which
    // exists only on failure.
    ASSERT_FALSE(text) << c.sentence;
    EXPECT_TRUE(text.error().starts_with(c.sentence)) << text.error();
  }
}

TEST(OfficeText, PartSizeLimit) {
  // The tags take 3 + 4 = 7 bytes and spaces fill the rest, so the part is exactly `size` bytes
  // long. The size must be at least 7, or the unsigned subtraction wraps round.
  const auto filled = [](std::size_t size) {
    std::string xml = "<a>";
    xml += std::string(size - 7, ' ');
    return xml + "</a>";
  };
  // The limit is inclusive: 67,108,864 bytes still read, and one byte more fails.
  EXPECT_EQ(text_of(OfficeKind::Document, zip_of({{"word/document.xml", filled(max_office_part_bytes)}})),
            "");
  EXPECT_EQ(text_of(OfficeKind::Document, zip_of({{"word/document.xml", filled(max_office_part_bytes + 1)}})),
            "failed: its word/document.xml unpacks to over 64 MB");
}

TEST(OfficeText, HostileListsAreBounded) {
  // 2,000 slides naming one 8 MiB part: the part is read once and its text
  // written under each heading (reading it 2,000 times would pass the bytes
  // a file may unpack to).
  std::string expected;
  // Each slide's text already ends in a newline, so the one before the next heading makes the
  // blank line. The first heading has none.
  for (int i = 1; i <= 2'000; ++i) expected += (i > 1 ? "\nSlide " : "Slide ") + std::to_string(i) + "\nHi\n";
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck_naming_one_slide(2'000, padded_slide(8u << 20))),
            expected);

  // Exactly 10,000 slides are accepted, and the last of them must still be written.
  const auto listed =
      text_of(OfficeKind::Presentation, deck_naming_one_slide(max_office_listed_parts, padded_slide(0)));
  EXPECT_TRUE(listed.ends_with("\nSlide 10000\nHi\n")) << listed.substr(0, 80);
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck_naming_one_slide(150'000, padded_slide(0))),
            "failed: it lists over 10,000 slides");

  // The loop runs to the limit inclusive and so lists 10,001 sheets, one too many. Their ids
  // differ but name the same part, which shows that entries in the list are counted, not distinct
  // parts.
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
  // Two slides make 90 MiB and fit within the 128 MiB total; the third brings it to 135 MiB. Each
  // alone is under the 64 MiB allowed to one part, so only the total can stop this deck.
  EXPECT_EQ(text_of(OfficeKind::Presentation, deck), "failed: it unpacks to over 128 MB in all");

  // A stopped caller gets no text, whatever the file.
  std::stop_source stopped;
  // The stop is requested before the call. This deck would otherwise fail on its total, so getting
  // the stop's sentence shows that the token is looked at before that much has been read.
  stopped.request_stop();
  const auto text = extract_office_text(OfficeKind::Presentation, deck, stopped.get_token());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "its reading was stopped");
}

TEST(OfficeText, TheCut) {
  const auto of_chars = [](std::size_t count) {
    // "é" is two bytes: the cut counts characters, never bytes.
    std::string body = "<w:p><w:r><w:t>";
    // Writes count - 1 letters, "é" at even places and "a" at odd ones, and leaves the last
    // character to the paragraph's newline.
    for (std::size_t i = 0; i + 1 < count; ++i) body += i % 2 ? "a" : "é";
    return document_of(body + "</w:t></w:r></w:p>");  // the paragraph's end is the last character
  };
  // 1,999,999 letters and a newline are exactly 2,000,000 characters, though 3,000,000 bytes. A
  // limit counted in bytes would cut this text.
  const auto whole = text_of(OfficeKind::Document, of_chars(max_office_text_chars));
  EXPECT_FALSE(whole.ends_with("]"));
  EXPECT_TRUE(whole.ends_with("\n"));
  const auto cut = text_of(OfficeKind::Document, of_chars(max_office_text_chars + 1));
  ASSERT_TRUE(cut.ends_with(office_cut_note));
  // One character more makes the 2,000,000th letter, at index 1,999,999 and so an "a", the last
  // one kept, and pushes out the newline. The note comes on top of the limit and isn't counted in
  // it.
  EXPECT_EQ(cut.substr(0, cut.size() - office_cut_note.size()), whole.substr(0, whole.size() - 1) + "a");
  EXPECT_EQ(office_cut_note.size(), 74u);
}

// A row keeps the cells it has, not the columns before them: its text is
// as though every column were there.
TEST(OfficeText, RowsOfFewCellsFarApart) {
  // In the first case a cell without a place goes past the furthest column so far, even right
  // after C1, so both "past" cells fall beyond XFD and are dropped. In the second, the empty B1 at
  // the end wipes the earlier "b". In the third, the seven tabs after "b" are four up to F, F's
  // own text and two up to H. The fourth shows that tabs at a line's end are trimmed even when
  // they are a cell's text.
  const struct {
    const char* sheet;
    std::string text;
  } cases[] = {
      {R"(<row><c r="XFD1"><v>far</v></c><c><v>past</v></c><c r="C1"><v>c</v></c><c><v>past</v></c></row>)",
       fmt::format("\t\tc{}far\n", std::string(16381, '\t'))},
      {R"(<row><c r="D1"><v>d</v></c><c r="B1"><v>b</v></c><c r="D1"><v>D</v></c><c r="B1"/></row>)",
       "\t\t\tD\n"},
      {R"(<row><c r="B1"><v>b</v></c><c r="F1"><v>&#9;</v></c><c r="H1"><v> </v></c></row>)",
       "\tb\t\t\t\t\t\t\t \n"},
      {R"(<row><c r="B1"><v>b&#9;&#9;</v></c><c r="E1"><v>&#9;</v></c></row>)", "\tb\n"},
      // A value read at a cell's end stays until the next cell begins.
      {R"(<row><c r="B1" t="b"><v>1</v><c r="C1" t="b"><v>1</v></c></c></row>)", "\t\tTRUE\n"},
      {R"(<row><c r="B1"><v>x</v><c r="C1"><v>y</v></c><v>z</v></c></row>)", "\t\tz\n"},
      {R"(<c r="B1"><row><v>x</v></row></c><row><c r="A1"><v>a</v></c></row>)", "a\tx\n"},
  };
  // The last three cases nest cells and rows in ways no real sheet does. An inner cell's place
  // stays in force for what the outer cell reads afterwards, so "z" lands in C. A cell that closes
  // outside a row keeps its text for the next row, so "x" joins "a" on one line.
  for (const auto& c : cases) {
    const auto text = text_of(OfficeKind::Workbook, book_of(std::string("<worksheet><sheetData>") + c.sheet +
                                                            "</sheetData></worksheet>"));
    // Compared as a bool and shown only in part, because the first row runs to over 16,000
    // characters.
    EXPECT_TRUE(text == "Sheet: S\n" + c.text) << c.sheet << "\n" << text.substr(0, 80);
  }

  // 200,000 rows of one cell in the last column: the text is cut after the
  // first 122 rows, and every row is still read.
  std::string rows = fmt::format("{}1\n", std::string(16383, '\t'));
  std::string expected = "Sheet: S\n";
  while (expected.size() < max_office_text_chars) expected += rows;
  // A row is 16,383 tabs, "1" and a newline, 16,385 characters. After the 9 of the heading, 122
  // rows reach 1,998,979, so the cut falls 1,021 tabs into the next row. Everything is ASCII, so
  // resizing by bytes also counts characters.
  expected.resize(max_office_text_chars);
  const auto book = book_of_far_cells(200'000);
  // Written out in full, these rows would come to over 3 GB, so past the cut they must be parsed
  // without their text being built.
  EXPECT_TRUE(text_of(OfficeKind::Workbook, book) == expected + std::string(office_cut_note));
  // A fault at the end of the part still fails the whole.
  EXPECT_TRUE(text_of(OfficeKind::Workbook,
                      book_of(repeated("<worksheet><sheetData>", R"(<row><c r="XFD1"><v>1</v></c></row>)",
                                       200'000, "</sheetData>")))
                  .starts_with("failed: its XML could not be read: "));
}

// A stop ends the reading of a part under way: the stop comes from another
// thread once the reading has passed 10,000 elements of one huge sheet, and
// the reading ends within the next few thousand.
TEST(OfficeText, AStopEndsAPartBeingRead) {
  // The sheet has far more elements than the bound checked at the end, so a reading that ignored
  // the stop would run well past it.
  const auto book = book_of_far_cells(1'000'000);
  std::stop_source source;
  std::mutex mutex;
  // The plain condition_variable has no wait that takes a stop token; this one does.
  std::condition_variable_any changed;
  bool under_way = false;
  std::size_t last_seen = 0;
  // Declared after everything it refers to, so it is destroyed, and thereby joined, before the
  // mutex and the flag go away.
  std::jthread stopper([&] {
    std::unique_lock lock(mutex);
    // Waiting on the flag rather than on the bare notification means that a signal sent before
    // this thread gets here isn't lost.
    changed.wait(lock, [&] { return under_way; });
    source.request_stop();
  });
  const auto text =
      extract_office_text(OfficeKind::Workbook, book, source.get_token(), [&](std::size_t elements) {
        last_seen = elements;
        // Reports before 10,000 elements pass straight through, so the stop is sure to come in the
        // middle of the sheet and not at its start.
        if (elements < 10'000) return;
        std::unique_lock lock(mutex);
        under_way = true;
        // The wait that follows releases the mutex, which the stopper needs in order to wake and
        // request the stop. Its condition is always false, so only the stop ends it. Later reports
        // find the stop already made and don't block.
        changed.notify_all();
        // The reading goes on once the stop is in, whichever thread runs first.
        changed.wait(lock, source.get_token(), [] { return false; });
      });
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "its reading was stopped");
  // The stop is in by the first report at or past 10,000, so this leaves the reader less than
  // 10,000 further elements in which to notice it.
  EXPECT_LT(last_seen, 20'000u);
}

// The parts are read as streams: what crosses the pieces they are read in
// (references, characters, comments, tags) reads as it would whole, and
// the constructs that give no text cost nothing however long.
TEST(OfficeText, PartsReadAsStreams) {
  constexpr std::size_t piece = 1u << 16;
  const std::string start = R"(<w:document xmlns:w="w"><w:body><w:p><w:r><w:t>)";
  for (const std::string_view across :
       {"&amp;", "&#x1F600;", "é😀", "<!-- a - b -->", "</w:t><w:t>", "<![CDATA[x]]>", "&nbsp;", "<?pi x?>"}) {
    // Moves the construct over the 65,536-byte mark one byte at a time. With "&amp;", 1 puts only
    // "&" before the mark and 4 leaves only ";" after it. The size is in bytes, so "é😀", at 2 + 4
    // bytes, is also split inside each character.
    for (std::size_t back = 1; back < across.size(); ++back) {
      const std::string pad(piece - start.size() - back, 'a');
      const auto text =
          text_of(OfficeKind::Document,
                  zip_of({{"word/document.xml", start + pad + std::string(across) +
                                                    "z</w:t></w:r></w:p></w:body></w:document>"}}));
      // The other constructs add nothing, and the "z" after them shows that reading picks up again
      // at the right byte. Closing and reopening w:t joins the two texts without a gap.
      const std::string words = across == "&amp;"       ? "&"
                                : across == "&#x1F600;" ? "😀"
                                : across == "é😀"        ? "é😀"
                                                        : "";
      EXPECT_TRUE(text == pad + words + "z\n") << across << " " << back << ": " << text.substr(pad.size());
    }
  }

  // A comment of 60 MiB is passed over; a document nested 100,000 deep reads
  // as a shallow one.
  const std::string long_comment = "<!--" + std::string(60u << 20, '-' + 1) + "-->";
  // The comment is filled with '-' + 1, a full stop in ASCII, because XML forbids "--" inside a
  // comment. At 60 MiB the part stays under its 64 MiB limit, so only the handling of the comment
  // is tested, and "a" and "b" join across it.
  EXPECT_EQ(
      text_of(OfficeKind::Document, document_of("<w:p><w:r><w:t>a" + long_comment + "b</w:t></w:r></w:p>")),
      "ab\n");
  // The newline comes from the empty paragraph after the nest; "deep" itself stands in no
  // paragraph.
  EXPECT_EQ(text_of(OfficeKind::Document, document_of(repeated("", "<w:r>", 100'000, "<w:t>deep</w:t>") +
                                                      repeated("", "</w:r>", 100'000, "<w:p/>"))),
            "deep\n");
  // Past what one part's reading may hold: a nest of a million.
  EXPECT_EQ(text_of(OfficeKind::Document, document_of(repeated("", "<w:r>", 1'000'000, "") +
                                                      repeated("", "</w:r>", 1'000'000, ""))),
            "failed: its XML could not be read: it needs over 64 MB to read");
}

// Entities a part declares are never expanded, and references to them are
// dropped like any unknown one.
TEST(OfficeText, DeclaredEntitiesAreDropped) {
  // Expanded, &b; would be "ha" four times and &c; sixteen times. Both vanish while the built-in
  // &amp; beside them stays, giving "&x". In the second paragraph the reference inside an
  // attribute does no harm to the reading, and of the text only &#x41; is left, as "A".
  const std::string laughs =
      R"(<?xml version="1.0" standalone="yes"?><!DOCTYPE w:document [<!ENTITY a "ha"><!ENTITY b "&a;&a;&a;&a;">)"
      R"(<!ENTITY c "&b;&b;&b;&b;">]><w:document xmlns:w="w"><w:body><w:p><w:r><w:t>&c;&amp;&b;x</w:t></w:r></w:p>)"
      R"(<w:p w:x="&c;"><w:r><w:t>&#x41;<![CDATA[&c;]]></w:t></w:r></w:p></w:body></w:document>)";
  EXPECT_EQ(text_of(OfficeKind::Document, zip_of({{"word/document.xml", laughs}})), "&x\nA\n");
  // A bare "&" never joins with what follows into a reference.
  EXPECT_TRUE(text_of(OfficeKind::Document, document_of("<w:p><w:r><w:t>a &amp&amp;lt; b</w:t></w:r></w:p>"))
                  .starts_with("failed: its XML could not be read: "));
}

// Nothing a part's document type declares is applied, in any part read: no
// attribute default, no attribute value normalised by its declared type, no
// entity; a standalone declaration changes none of it. What is not well
// formed in it still fails.
TEST(OfficeText, DocumentTypesAreNotApplied) {
  const std::string standalone = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
  const std::string rels =
      R"(<Relationships><Relationship Id="s1" Target="worksheets/sheet1.xml"/></Relationships>)";
  const std::string workbook =
      R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="s1"/></sheets></workbook>)";
  // The values 1 and 0 make a wrongly applied default visible: with t="b" the row would read TRUE
  // and FALSE.
  const std::string sheet =
      "<worksheet><sheetData><row><c><v>1</v></c><c><v>0</v></c></row></sheetData></worksheet>";
  // An argument left empty stands for the plain part defined above, so a case gives only the part
  // whose document type it tries.
  const auto book = [&](std::string sheet_part, std::string workbook_part = {}, std::string rels_part = {}) {
    return zip_of({{"xl/sharedStrings.xml", "<sst><si><t>Name</t></si></sst>"},
                   {"xl/_rels/workbook.xml.rels", rels_part.empty() ? rels : rels_part},
                   {"xl/workbook.xml", workbook_part.empty() ? workbook : workbook_part},
                   {"xl/worksheets/sheet1.xml", std::move(sheet_part)}});
  };
  // Where an attribute would be normalised, " C1" and " b " keep their blanks and so name neither
  // a column nor a type: the cell reads as a plain 1 in the first column, not as TRUE in the
  // third. In the two cases with an empty text, the only sheet or slide could be found solely
  // through the default, so nothing is listed. The brackets inside the quoted external id must not
  // be taken for the subset's own.
  const struct {
    const char* what;
    OfficeKind kind;
    std::string bytes, text;
  } cases[] = {
      {"a cell's type defaulted", OfficeKind::Workbook,
       book(standalone + R"(<!DOCTYPE worksheet [<!ATTLIST c t CDATA "b">]>)" + sheet), "Sheet: S\n1\t0\n"},
      {"after an external id holding brackets", OfficeKind::Workbook,
       book(R"(<!DOCTYPE worksheet SYSTEM "a[b]>.dtd" [<!ATTLIST c t CDATA "b">]>)" + sheet),
       "Sheet: S\n1\t0\n"},
      {"a cell's type and place normalised", OfficeKind::Workbook,
       book(standalone +
            R"(<!DOCTYPE worksheet [<!ATTLIST c r NMTOKEN #IMPLIED t NMTOKEN #IMPLIED>]>)"
            R"(<worksheet><sheetData><row><c r=" C1" t=" b "><v>1</v></c></row></sheetData></worksheet>)"),
       "Sheet: S\n1\n"},
      {"a shared string's entity", OfficeKind::Workbook,
       zip_of(
           {{"xl/sharedStrings.xml",
             standalone +
                 R"(<!DOCTYPE sst [<!ENTITY n "Named"><!ATTLIST si x CDATA "y">]><sst><si><t>&n;x</t></si></sst>)"},
            {"xl/_rels/workbook.xml.rels", rels},
            {"xl/workbook.xml", workbook},
            {"xl/worksheets/sheet1.xml",
             R"(<worksheet><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>)"}}),
       "Sheet: S\nx\n"},
      {"a sheet's id and name defaulted", OfficeKind::Workbook,
       book(sheet,
            standalone +
                R"(<!DOCTYPE workbook [<!ATTLIST sheet r:id CDATA "s1" name CDATA "Hidden">]>)"
                R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="s1"/><sheet/></sheets></workbook>)"),
       "Sheet: S\n1\t0\n"},
      {"a relationship's target defaulted", OfficeKind::Workbook,
       book(sheet, {},
            standalone +
                R"(<!DOCTYPE Relationships [<!ATTLIST Relationship Target CDATA "worksheets/sheet1.xml">]>)"
                R"(<Relationships><Relationship Id="s1"/></Relationships>)"),
       ""},
      {"a slide's id defaulted", OfficeKind::Presentation,
       zip_of(
           {{"ppt/_rels/presentation.xml.rels",
             R"(<Relationships><Relationship Id="r1" Target="slides/slide1.xml"/></Relationships>)"},
            {"ppt/presentation.xml",
             standalone +
                 R"(<!DOCTYPE p:presentation [<!ATTLIST p:sldId r:id CDATA "r1">]>)"
                 R"(<p:presentation xmlns:p="p" xmlns:r="r"><p:sldIdLst><p:sldId/></p:sldIdLst></p:presentation>)"},
            {"ppt/slides/slide1.xml", R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>One</a:t></a:r></a:p></p:sld>)"}}),
       ""},
      {"a slide's entity", OfficeKind::Presentation,
       deck_naming_one_slide(1, standalone +
                                    R"(<!DOCTYPE p:sld [<!ENTITY s "Said">]>)"
                                    R"(<p:sld xmlns:a="a"><a:p><a:r><a:t>&s;One</a:t></a:r></a:p></p:sld>)"),
       "Slide 1\nOne\n"},
      {"a document's entity and defaults", OfficeKind::Document,
       zip_of(
           {{"word/document.xml",
             standalone +
                 R"(<!DOCTYPE w:document [<!ENTITY e "Extra"><!ATTLIST w:t xml:space CDATA "preserve">]>)"
                 R"(<w:document xmlns:w="w"><w:body><w:p><w:r><w:t>&e;A</w:t></w:r></w:p></w:body></w:document>)"}}),
       "A\n"},
      {"a subset not well formed", OfficeKind::Document,
       zip_of({{"word/document.xml", R"(<!DOCTYPE w:document [<!ATTLIST w:t x CDATA>]><w:document/>)"}}),
       "failed: its XML could not be read: "},
  };
  for (const auto& c : cases) {
    const auto text = text_of(c.kind, c.bytes);
    // The parser's reason follows the prefix, so a failure is matched by its start and a text in
    // full.
    if (c.text.starts_with("failed: "))
      EXPECT_TRUE(text.starts_with(c.text)) << c.what << ": " << text;
    else
      EXPECT_EQ(text, c.text) << c.what;
  }
}

// Millions of shared strings, each a few bytes in the part, are kept as
// compactly: the sheet finds the last of them.
TEST(OfficeText, ManySharedStrings) {
  EXPECT_EQ(text_of(OfficeKind::Workbook, book_of_shared_strings(1'000'000)), "Sheet: S\nx\n");
}

TEST(OfficeText, KindsByExtension) {
  EXPECT_EQ(office_kind_for_name("report.DOCX"), OfficeKind::Document);
  EXPECT_EQ(office_kind_for_name("a.pptm"), OfficeKind::Presentation);
  EXPECT_EQ(office_kind_for_name("b.XlsM"), OfficeKind::Workbook);
  // "docx" has no dot and so no extension, and "a.docx." has an empty one after its last dot.
  for (const char* other : {"a.doc", "docx", "a.docx.", "notes.txt"})
    EXPECT_EQ(office_kind_for_name(other), std::nullopt);
}

}  // namespace
}  // namespace plovern_lib::knowledge

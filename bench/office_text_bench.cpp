// Taking the text out of a document of 2,000,000 characters and out of a
// workbook of 100,000 cells, built in memory once. Goal: each under 250 ms in
// a Release build.

#include <benchmark/benchmark.h>

#include <string>

#include "desktop/knowledge/office_test_support.h"
#include "desktop/knowledge/office_text.h"

namespace {

using namespace plovern_lib::knowledge;

std::string big_document() {
  std::string body;
  // 40,000 paragraphs of 49 letters and their line feed.
  const std::string words = "<w:p><w:r><w:t>" + std::string(49, 'w') + "</w:t></w:r></w:p>";
  for (int i = 0; i < 40'000; ++i) body += words;
  return testing::document_of(body);
}

std::string big_workbook() {
  std::string strings = "<sst>";
  for (int i = 0; i < 1000; ++i) strings += "<si><t>text " + std::to_string(i) + "</t></si>";
  strings += "</sst>";
  std::string sheet = "<worksheet><sheetData>";
  for (int row = 1; row <= 10'000; ++row) {
    sheet += "<row r=\"" + std::to_string(row) + "\">";
    for (int col = 0; col < 10; ++col) {
      const std::string ref = std::string(1, static_cast<char>('A' + col)) + std::to_string(row);
      if (col % 2)
        sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((row * 10 + col) % 1000) + "</v></c>";
      else
        sheet += "<c r=\"" + ref + "\"><v>" + std::to_string(row * col) + ".5</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  return testing::zip_of({{"xl/sharedStrings.xml", strings},
                          {"xl/_rels/workbook.xml.rels",
                           R"(<Relationships><Relationship Id="s1" Target="worksheets/sheet1.xml"/></Relationships>)"},
                          {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheet name="Data" r:id="s1"/></workbook>)"},
                          {"xl/worksheets/sheet1.xml", sheet}});
}

void BM_DocumentOf2MillionCharacters(benchmark::State& state) {
  const auto bytes = big_document();
  for (auto _ : state) {
    auto text = extract_office_text(OfficeKind::Document, bytes);
    if (!text || text->size() != 2'000'000) state.SkipWithError("unexpected text");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_DocumentOf2MillionCharacters)->Unit(benchmark::kMillisecond);

void BM_WorkbookOf100000Cells(benchmark::State& state) {
  const auto bytes = big_workbook();
  for (auto _ : state) {
    auto text = extract_office_text(OfficeKind::Workbook, bytes);
    if (!text) state.SkipWithError("unexpected failure");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WorkbookOf100000Cells)->Unit(benchmark::kMillisecond);

}  // namespace

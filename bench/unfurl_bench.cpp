// Reading a fetched page of 10 MiB holding 5,000 meta elements, as a link
// reference reads it: the meta pairs, the fields chosen and cleaned, and the
// page's text kept. Goal: under 200 ms in a Release build.

#include <benchmark/benchmark.h>

#include <string>

#include "desktop/knowledge/markdown.h"
#include "desktop/unfurl/unfurl.h"
#include "url/url.h"

namespace {

std::string big_page() {
  std::string page = "<html><head><title>A long page</title>";
  for (int i = 0; i < 5'000; ++i) {
    // Every tenth content holds a character reference, as real pages do.
    const std::string content = i % 10 ? "value number " + std::to_string(i) : "Fish &amp; chips " + std::to_string(i);
    page += "<meta property=\"og:item" + std::to_string(i) + "\" content=\"" + content + "\">\n";
  }
  page += "<meta property=\"og:title\" content=\"The title\"><meta name=\"description\" content=\"Words\">";
  page += "</head><body>";
  const std::string paragraph = "<p>" + std::string(80, 'w') + " and some <b>bold</b> words to read.</p>\n";
  while (page.size() < 10'485'760 - paragraph.size()) page += paragraph;
  return page + "</body></html>";
}

void BM_UnfurlBigPage(benchmark::State& state) {
  const std::string page = big_page();
  const auto address = *plovern_core::url::parse("https://www.acme.com/long");
  for (auto _ : state) {
    auto link = plovern_lib::unfurl::read_page(address, "text/html", page, std::nullopt);
    benchmark::DoNotOptimize(link);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_UnfurlBigPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_UnfurlMetaOnly(benchmark::State& state) {
  const std::string page = big_page();
  for (auto _ : state) benchmark::DoNotOptimize(plovern_lib::unfurl::read_page_meta(page));
}
BENCHMARK(BM_UnfurlMetaOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// For comparison: the same page's Markdown written whole, as the page was
// read before only its kept start was converted.
void BM_UnfurlWholePageMarkdown(benchmark::State& state) {
  const std::string page = big_page();
  for (auto _ : state) benchmark::DoNotOptimize(plovern_lib::knowledge::convert_html_to_markdown(page));
}
BENCHMARK(BM_UnfurlWholePageMarkdown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

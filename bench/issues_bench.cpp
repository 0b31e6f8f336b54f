// A page of 100 issues, each with 20 labels, 20 linked ideas and a
// description of 20,000 characters (quotes, line breaks and non-ASCII to
// escape), read from the server's text into records and written back as the
// tools answer it.

#include <benchmark/benchmark.h>

#include <string>

#include "issues/issue.h"
#include "json/record.h"

namespace {

using plovern_core::issues::Issue;
using plovern_core::issues::IssuePage;

// Both benchmarks take their input from here: reading turns the page into text once, before its
// timed loop, while writing keeps the records and serialises them in each round. The content
// depends on the loop indexes alone, so every run works on the same page.
IssuePage large_page() {
  std::string description;
  while (description.size() < 20'000) description += "Steps: open \"Leads\", pick one — then résumé.\n";
  // The loop overshoots: the sentence is 49 bytes in UTF-8, so 409 copies make 20,041. The cut
  // keeps 408 whole ones and the 8 ASCII bytes "Steps: o"; another sentence or size could cut
  // through a dash or an accented letter and leave broken UTF-8.
  description.resize(20'000);
  IssuePage page;
  for (int i = 0; i < 100; ++i) {
    Issue issue;
    issue.id = "issue-" + std::to_string(i);
    issue.number = i + 1;
    issue.title = "Make the lead list page faster, part " + std::to_string(i);
    issue.description = description;
    issue.created_by = "member-1";
    issue.created_at = 1792540800000 + i;
    issue.updated_at = 1792540900000 + i;
    for (int j = 0; j < 20; ++j) {
      issue.labels.push_back({"label-" + std::to_string(j), "area " + std::to_string(j), 1792540800000});
      issue.ideas.push_back({"idea-" + std::to_string(j), "An idea worth a post, number " + std::to_string(j)});
    }
    page.issues.push_back(std::move(issue));
  }
  page.next = "cursor-2";
  return page;
}

void BM_IssuePageRead(benchmark::State& state) {
  const std::string text = plovern_core::json::to_text(large_page());
  for (auto _ : state) {
    auto page = plovern_core::json::from_text<IssuePage>(text);
    if (!page || page->issues.size() != 100) state.SkipWithError("the page did not read");
    benchmark::DoNotOptimize(page);
  }
  // Counts the JSON text, escapes included, not the records' size in memory.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IssuePageRead)->Unit(benchmark::kMillisecond);

void BM_IssuePageWrite(benchmark::State& state) {
  const IssuePage page = large_page();
  for (auto _ : state) {
    auto text = plovern_core::json::to_text(page);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_IssuePageWrite)->Unit(benchmark::kMillisecond);

}  // namespace

// The text lint on a 5,000-character post against a strategy with every list
// as long as its documentation allows.
#include <benchmark/benchmark.h>

#include "unicode/unicode.h"

#include <string>

#include "strategy/brief.h"
#include "strategy/lint.h"

namespace {
using namespace plovern_core::strategy;

// Builds a strategy and a matching post, then times two steps: linting the post against a brief
// made once before the loop, and making a brief. Both benchmarks start from full_org, and post_of
// repeats wording that its lists name, so a change to one may need a change to the other.
org::Strategy full_org() {
  org::Strategy s;
  for (int i = 0; i < 50; ++i) s.style.avoid.push_back("avoided phrase " + std::to_string(i));
  // Overwriting entries instead of adding them keeps the list at 50.
  s.style.avoid[0] = "delve";
  s.style.avoid[1] = "game-changer";
  s.style.avoid[2] = "\u062a\u0648\u0641\u064a\u0631";  // an Arabic word
  for (int i = 0; i < 30; ++i)
    s.style.prefer.push_back(
        {"term" + std::to_string(i), {"old" + std::to_string(i), "older" + std::to_string(i)}});
  s.style.prefer[0].instead_of = {"users", "clients"};
  s.style.hashtags = 3;
  s.style.emoji = style::Emoji::sparing;
  s.style.links = style::Links::first_comment;
  s.style.mentions = false;
  // Below the 5,000 characters of the benchmark's post, so the text exceeds this limit.
  s.style.length.post = 3000;
  return s;
}

// Mixed Latin and Arabic prose with hashtags, emoji, a link and a mention.
std::string post_of(std::size_t chars) {
  // Held as UTF-32 so that sizes and offsets count code points, and no cut can split a UTF-8
  // sequence.
  const std::u32string piece =
      U"Our users delve into payroll, a game-changer for clients. \u0646\u0648\u0641\u0631 "
      U"\u0627\u0644\u0648\u0642\u062a \u0648\u0627\u0644\u0645\u0627\u0644. #Payroll \U0001F600 ";
  std::u32string text;
  while (text.size() < chars) text += piece;
  text.resize(chars);
  // Each replacement is as long as what it replaces, 20 and 6 characters, so the length stays at
  // `chars`, which must be at least 206.
  text.replace(100, 20, U"https://raseed.io/x ");
  text.replace(200, 6, U"@lead ");
  std::string out;
  for (char32_t c : text) plovern_core::unicode::append_utf8(out, c);

  return out;
}

void BM_LintPost(benchmark::State& state) {
  const auto brief = brief::make_brief(full_org(), {}, brief::Task::member_post);
  const std::string text = post_of(static_cast<std::size_t>(state.range(0)));
  std::size_t findings = 0;
  for (auto _ : state) {
    auto found = lint::lint_text(text, brief);
    findings = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(findings);
  // Counts UTF-8 bytes, more than range(0) because of the Arabic and emoji.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LintPost)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_MakeBrief(benchmark::State& state) {
  const auto org = full_org();
  for (auto _ : state) benchmark::DoNotOptimize(brief::make_brief(org, {}, brief::Task::comment));
}
BENCHMARK(BM_MakeBrief)->Unit(benchmark::kMicrosecond);

}  // namespace

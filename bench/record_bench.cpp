// Reading a large array of records through the record layer, beside parsing
// the same text into a tree with nlohmann's parser alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "json/record.h"
#include "stages/reason.h"

namespace {
using plovern_core::json::Json;
using plovern_core::stages::reason::Reason;

std::string reasons_text(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",";
    switch (i % 4) {
      case 0:
        text += R"({"rule":"replied-and-returned","lead":{"replies":1,"reactions":)" + std::to_string(i % 7) +
                R"(,"views":0},"owner":{"comments":2,"reactions":3},"since":)" + std::to_string(1792540800000 + i) + "}";
        break;
      case 1: text += R"({"rule":"invitation-pending","since":)" + std::to_string(1793000000000 + i) + "}"; break;
      case 2: text += R"({"comments":5,"since":1792540800000,"rule":"unanswered"})"; break;
      default: text += R"({"rule":"untouched"})"; break;
    }
  }
  return text + "]";
}

const std::string& text() {
  static const std::string t = reasons_text(10000);
  return t;
}

void RecordLayerReadsReasons(benchmark::State& state) {
  for (auto _ : state) {
    auto r = plovern_core::json::from_text<std::vector<Reason>>(text());
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(RecordLayerReadsReasons)->Unit(benchmark::kMillisecond);

void NlohmannParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    Json j = Json::parse(text());
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(NlohmannParseOnly)->Unit(benchmark::kMillisecond);

void RecordLayerReadsParsedValue(benchmark::State& state) {
  const Json parsed = Json::parse(text());
  for (auto _ : state) {
    auto r = plovern_core::json::from_value<std::vector<Reason>>(parsed);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(RecordLayerReadsParsedValue)->Unit(benchmark::kMillisecond);

// An object of 80,000 keys, as a hostile MCP line or a wide Apify item
// brings it: nlohmann's ordered parser finds each key's place by walking the
// members (quadratic), the bounded reader through a hashed index.
const std::string& many_keys() {
  static const std::string t = [] {
    std::string text = "{";
    for (int i = 0; i < 80'000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
  }();
  return t;
}

void ManyKeysOrderedParse(benchmark::State& state) {
  for (auto _ : state) {
    Json j = Json::parse(many_keys());
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(ManyKeysOrderedParse)->Unit(benchmark::kMillisecond)->Iterations(1);

void ManyKeysBoundedRead(benchmark::State& state) {
  for (auto _ : state) {
    auto j = plovern_core::json::read_value(many_keys());
    if (!j) state.SkipWithError(j.error().c_str());
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(ManyKeysBoundedRead)->Unit(benchmark::kMillisecond);

}  // namespace

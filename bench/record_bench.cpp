// Reading a large array of records through the record layer, beside parsing
// the same text into a tree with nlohmann's parser alone, and (when the
// build finds simdjson) beside simdjson's on-demand reader filling the same
// records with the same checks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef PLOVERN_HAVE_SIMDJSON
#include <simdjson.h>
#endif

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
BENCHMARK(RecordLayerReadsReasons)->Unit(benchmark::kMillisecond)->Repetitions(7)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });

#ifdef PLOVERN_HAVE_SIMDJSON
// The anchor: simdjson's on-demand reader filling the same records, with the
// checks the record layer makes (the tag found wherever it stands, closed
// records refusing unknown keys, no key twice, none missing, counts within
// u32), failing by exception as the record layer does. It is written as fast
// as idiomatic on-demand code is: keys compared where they stand in the text
// (unescaped only when none matches so), the tag's view kept rather than
// copied, and an object whose tag comes first read in one pass.
namespace sj = simdjson::ondemand;
namespace reason = plovern_core::stages::reason;

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Which of `keys` the field's key is, or N.
template <std::size_t N>
std::size_t key_place(sj::field& field, const std::array<std::string_view, N>& keys) {
  const sj::raw_json_string raw = field.key();
  for (std::size_t i = 0; i < N; ++i)
    if (raw.unsafe_is_equal(keys[i])) return i;
  // A key written with escapes names its field once unescaped.
  const std::string_view key = field.unescaped_key();
  for (std::size_t i = 0; i < N; ++i)
    if (key == keys[i]) return i;
  return N;
}

// Reads the fields from `at` to the object's end: keys[i]'s value through
// read(i, value), a key given twice refused, an unknown one refused when the
// record is `closed` (passed over otherwise), and at the end every key of
// `required` (a mask) seen. `seen` holds the keys read before `at`.
template <std::size_t N, class Read>
void read_fields(sj::object_iterator at, sj::object_iterator end, const std::array<std::string_view, N>& keys,
                 unsigned required, bool closed, Read&& read, unsigned seen = 0) {
  for (; at != end; ++at) {
    sj::field field = *at;
    const std::size_t i = key_place(field, keys);
    if (i == N) {
      if (closed) throw Refused("unknown field");
      continue;
    }
    if (seen & 1u << i) throw Refused("duplicate field");
    seen |= 1u << i;
    read(i, field.value());
  }
  if ((seen & required) != required) throw Refused("missing field");
}

template <std::size_t N, class Read>
void read_record(sj::value value, const std::array<std::string_view, N>& keys, Read&& read) {
  sj::object object = value.get_object();
  read_fields(object.begin(), object.end(), keys, (1u << N) - 1, true, read);
}

std::uint32_t u32(sj::value value) {
  const std::uint64_t n = value.get_uint64();
  if (n > UINT32_MAX) throw Refused("invalid value");
  return static_cast<std::uint32_t>(n);
}

// A variant's fields with the union's tag among them, last in `keys`:
// passed over where it stands, refused when given twice.
struct Variant {
  sj::object_iterator at, end;
  unsigned tag_seen;  // 1 when the tag was read first
  template <std::size_t N, class Read>
  void read(const std::array<std::string_view, N>& keys, bool closed, Read&& read) const {
    constexpr unsigned tag_bit = 1u << (N - 1);
    read_fields(at, end, keys, tag_bit - 1, closed, [&](std::size_t i, sj::value v) {
      if (i + 1 < N) read(i, v);
    }, tag_seen ? tag_bit : 0);
  }
};

reason::WindowCounts window_counts(const Variant& fields) {
  reason::WindowCounts out;
  constexpr std::array<std::string_view, 4> keys{"lead", "owner", "since", "rule"};
  constexpr std::array<std::string_view, 3> lead_keys{"replies", "reactions", "views"};
  constexpr std::array<std::string_view, 2> owner_keys{"comments", "reactions"};
  fields.read(keys, true, [&](std::size_t i, sj::value value) {
    if (i == 0)
      read_record(value, lead_keys, [&](std::size_t j, sj::value v) {
        (j == 0 ? out.lead.replies : j == 1 ? out.lead.reactions : out.lead.views) = u32(v);
      });
    else if (i == 1)
      read_record(value, owner_keys, [&](std::size_t j, sj::value v) {
        (j == 0 ? out.owner.comments : out.owner.reactions) = u32(v);
      });
    else
      out.since = value.get_int64();
  });
  return out;
}

std::int64_t since_only(const Variant& fields) {
  std::int64_t since = 0;
  constexpr std::array<std::string_view, 2> keys{"since", "rule"};
  fields.read(keys, true, [&](std::size_t, sj::value value) { since = value.get_int64(); });
  return since;
}

reason::Reason read_reason(sj::object object) {
  constexpr std::array<std::string_view, 1> tag_key{"rule"};
  sj::object_iterator at = object.begin();
  const sj::object_iterator end = object.end();
  std::string_view tag;
  bool tag_first = false;
  if (at != end) {
    sj::field first = *at;
    if (key_place(first, tag_key) == 0) {
      tag = first.value().get_string();
      tag_first = true;
      ++at;
    }
  }
  if (!tag_first) {
    // The tag stands later: found first, then the fields read from the start.
    object.reset();
    bool found = false;
    for (sj::object_iterator it = object.begin(); it != end; ++it) {
      sj::field f = *it;
      if (key_place(f, tag_key) == 0) {
        tag = f.value().get_string();
        found = true;
        break;
      }
    }
    if (!found) throw Refused("missing field");
    object.reset();
    at = object.begin();
  }
  const Variant fields{at, end, tag_first ? 1u : 0u};
  auto unit = [&]<class U>() -> reason::Reason {
    fields.read(tag_key, false, [](std::size_t, sj::value) {});  // other keys are passed over
    return U{};
  };
  if (tag == "archived") return unit.operator()<reason::Archived>();
  if (tag == "converted") return unit.operator()<reason::Converted>();
  if (tag == "messaged") return unit.operator()<reason::Messaged>();
  if (tag == "connected") return unit.operator()<reason::Connected>();
  if (tag == "invitation-pending") {
    reason::InvitationPending out;
    out.since = since_only(fields);
    return out;
  }
  if (tag == "invitation-stale") {
    reason::InvitationStale out;
    out.since = since_only(fields);
    return out;
  }
  if (tag == "replied-and-returned") return reason::RepliedAndReturned{window_counts(fields)};
  if (tag == "noticed-effort") return reason::NoticedEffort{window_counts(fields)};
  if (tag == "engaged") return reason::Engaged{window_counts(fields)};
  if (tag == "unanswered") {
    reason::Unanswered out;
    constexpr std::array<std::string_view, 3> keys{"comments", "since", "rule"};
    fields.read(keys, true, [&](std::size_t i, sj::value value) {
      if (i == 0)
        out.comments = u32(value);
      else
        out.since = value.get_int64();
    });
    return out;
  }
  if (tag == "untouched") return unit.operator()<reason::Untouched>();
  throw Refused("unknown variant");
}

void SimdjsonOnDemandFillsReasons(benchmark::State& state) {
  sj::parser parser;
  const simdjson::padded_string padded(text());
  for (auto _ : state) {
    std::vector<Reason> out;
    try {
      auto document = parser.iterate(padded);
      for (auto element : document.get_array()) out.push_back(read_reason(element.get_object()));
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(SimdjsonOnDemandFillsReasons)->Unit(benchmark::kMillisecond)->Repetitions(7)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });

// Both read the same text into the same records.
void SimdjsonAndRecordLayerAgree(benchmark::State& state) {
  sj::parser parser;
  const simdjson::padded_string padded(text());
  std::vector<Reason> ours = plovern_core::json::from_text<std::vector<Reason>>(text()).value(), theirs;
  auto document = parser.iterate(padded);
  for (auto element : document.get_array()) theirs.push_back(read_reason(element.get_object()));
  if (ours != theirs) state.SkipWithError("the two readers disagree");
  for (auto _ : state) benchmark::DoNotOptimize(ours);
}
BENCHMARK(SimdjsonAndRecordLayerAgree)->Iterations(1);
#endif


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

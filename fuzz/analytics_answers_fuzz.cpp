// Reads the cloud's analytics facts (costs, engagement, coverage, usage) from
// arbitrary text; the first byte picks the reader. Whatever reads must write
// and read back equal, and its report must build without fault in a zone with
// a daylight-saving change.

#include <cstdint>
#include <string_view>

#include "desktop/analytics/costs.h"
#include "desktop/analytics/coverage.h"
#include "desktop/analytics/engagement.h"
#include "desktop/analytics/usage.h"
#include "desktop/remote/analytics.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;
namespace facts = remote::analytics;

namespace {

const analytics::Calendar& fuzz_calendar() {
  static const analytics::Calendar calendar(*schedule::Zone::named("Europe/Berlin"), 1'792'584'000'000);
  return calendar;
}

template <class T, class Build>
void read_and_build(std::string_view text, Build build) {
  check_read_back<T>(text);
  if (auto read = plovern_core::json::from_text<T>(text)) build(*read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto& calendar = fuzz_calendar();
  const auto first = calendar.days_back_start(365);
  switch (data[0] % 4) {
    case 0:
      read_and_build<facts::CostFacts>(
          text, [&](const auto& f) { analytics::costs::build_costs(f, calendar.today()); });
      break;
    case 1:
      read_and_build<facts::EngagementFacts>(text, [&](const auto& f) {
        analytics::engagement_days(f.collected, first, calendar);
        analytics::leads::count_leads(f.standings, calendar);
      });
      break;
    case 2:
      read_and_build<facts::CoverageFacts>(
          text, [](const auto& f) { coverage::measure_coverage(f.run_budget_cents, f.runs, f.checks); });
      break;
    default:
      read_and_build<facts::UsageFacts>(text, [&](const auto& f) {
        const auto dates = analytics::dates_through(first, calendar.today());
        budget::research_days(f.researches, dates, calendar);
        budget::lookup_days(f.lookups, dates, calendar);
      });
      break;
  }
  return 0;
}

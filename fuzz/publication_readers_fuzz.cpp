// Reads what the publications take from outside from arbitrary text; the
// first byte picks the reader: a written time, a window's period, what to
// check against the platforms' limits, and the server's insights, channel
// totals and publication figures. Whatever reads must write and read back
// equal; a check read is measured against the limits without fault.

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/state/metrics.h"
#include "desktop/state/publications.h"
#include "insights/answer.h"
#include "json/record.h"
#include "metrics/metrics.h"
#include "read_back.h"
#include "text/rfc3339.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;
using plovern_fuzz::fault;

namespace {

void read_time(std::string_view text) {
  const auto ms = plovern_core::text::parse_rfc3339(text);
  if (!ms || text.size() < 11) return;
  // The separator between date and time is one of three, all alike.
  for (const char separator : {'T', 't', ' '}) {
    std::string other(text);
    other[10] = separator;
    if (plovern_core::text::parse_rfc3339(other) != ms) fault("the separator changed the time", other);
  }
}

void read_check(std::string_view text) {
  check_read_back<state::publications::ToCheck>(text);
  auto asked = plovern_core::json::from_text<state::publications::ToCheck>(text);
  if (!asked) return;
  std::vector<plovern_core::channels::Platform> platforms;
  for (const auto& channel : asked->channels.value_or(std::vector<std::string>{}))
    if (auto platform = state::parse_platform_id(channel)) platforms.push_back(*platform);
  std::vector<plovern_core::publications::MediumKind> kinds(
      asked->asset_ids ? asked->asset_ids->size() % 4 : 0, plovern_core::publications::MediumKind::image);
  const auto checked = state::check_against_limits(asked->content.value_or(""), platforms, kinds);
  if (checked.room.size() > platforms.size()) fault("more room than platforms", std::string(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      read_time(text);
      break;
    case 1:
      check_read_back<state::Span>(text);
      if (auto value = plovern_core::json::from_text<plovern_core::json::Json>(text))
        plovern_fuzz::check_read_back_of(state::decode_span(*value));
      break;
    case 2:
      read_check(text);
      break;
    case 3:
      check_read_back<plovern_core::insights::Insights>(text);
      break;
    case 4:
      check_read_back<plovern_core::metrics::ChannelStats>(text);
      break;
    default:
      check_read_back<plovern_core::metrics::PublicationMetrics>(text);
      break;
  }
  return 0;
}

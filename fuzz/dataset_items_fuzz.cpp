// Arbitrary bytes as an actor's dataset item: the first byte picks the
// source, the rest is JSON text. Every value read gives an activity or a
// skip, never a crash, and an activity's results body can always be sent.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/apify/items.h"
#include "desktop/monitor/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib;
  if (size == 0) return 0;
  const auto source = static_cast<apify::Source>(data[0] % 3);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const apify::Json value = apify::Json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  std::vector<apify::Json> items;
  if (value.is_array()) items.assign(value.begin(), value.end());
  items.push_back(value);
  constexpr std::string_view lead = "https://www.linkedin.com/in/mira-kestel";
  std::vector<apify::ScrapedActivity> kept;
  for (const auto& item : items) {
    (void)monitor::item_for_lead(source, item, lead);
    auto read = apify::read_dataset_item(source, item, lead, 1'000);
    if (auto* a = std::get_if<apify::ScrapedActivity>(&read)) {
      // The raw text is the item itself.
      if (apify::Json::parse(a->raw, nullptr, false) != item) std::abort();
      if (a->occurred_at && *a->occurred_at < 1'000 && source != apify::Source::reactions) std::abort();
      kept.push_back(std::move(*a));
    }
  }
  const auto body = monitor::results_body(0.5, monitor::lead_seen(kept), false, kept);
  (void)body.dump(-1, ' ', false, apify::Json::error_handler_t::replace);
  return 0;
}

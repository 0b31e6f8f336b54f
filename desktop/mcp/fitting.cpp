/*
 * Counts how many leading items of a page fit the byte budget, and cuts pages of activity cards by
 * that count through the header's fit_records.
 */
#include "desktop/mcp/fitting.h"

#include "json/record.h"

namespace plovern_lib::mcp {

std::size_t kept_count(std::span<const std::size_t> sizes) {
  std::size_t total = 0, kept = 0;
  for (std::size_t size : sizes) {
    // total never passes the budget, so this cannot wrap.
    if (size > fit_budget - total) break;
    total += size;
    ++kept;
  }
  // An oversized first item is kept alone; an empty page would leave the cursor on that same item.
  if (kept == 0 && !sizes.empty()) kept = 1;
  return kept;
}

state::CardPage fit_card_page(state::CardPage page) {
  fit_records(
      page.activities, page.next,
      [](const models::activities::ActivityCard& card) -> const std::string& { return card.activity.id; });
  return page;
}

}  // namespace plovern_lib::mcp

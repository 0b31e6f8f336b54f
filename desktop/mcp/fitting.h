#pragma once

// Cutting a list tool's page so that one answer stays readable: the leading
// items whose compact JSON adds up to at most 40,000 bytes, and at least one.
// When items are cut, `next` names the first one left out, so passing it back
// as the cursor continues exactly there. Fitting runs on the whole items,
// before any `fields` projection, so a projected call cuts where an
// unprojected one does.

#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/mcp/tool.h"
#include "desktop/state/review.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// Decimal: 40,000 bytes of item JSON, not 40 KiB.
inline constexpr std::size_t fit_budget = 40'000;

// How many leading items of these sizes an answer keeps: those whose running
// total stays at most the budget, and never fewer than one of a page that
// has any.
std::size_t kept_count(std::span<const std::size_t> sizes);

// The bytes `write()`'s value takes as the answer writes it (compact_text);
// 0 when the value cannot be made or written. An allocation that failed is
// the call's fault and is thrown on.
template <class Write>
std::size_t written_size(Write&& write) {
  try {
    return compact_text(write()).size();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return 0;
  }
}

// Fits a page in place: `size_of(item)` is an item's written size (see
// written_size), `id_of(item)` the cursor its list starts a page at. Without
// a cut, `next` stays what the server said; with one it names the first item
// left out, whatever the server said.
template <class Item, class SizeOf, class IdOf>
void fit_items(std::vector<Item>& items, std::optional<std::string>& next, SizeOf size_of, IdOf id_of) {
  if (items.empty()) return;
  std::vector<std::size_t> sizes;
  sizes.reserve(items.size());
  for (const Item& item : items) sizes.push_back(size_of(item));
  const std::size_t kept = kept_count(sizes);
  if (kept == items.size()) return;
  next = std::string(id_of(items[kept]));
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

// Fits a page of records, each measured by its own JSON.
template <class Item, class IdOf>
void fit_records(std::vector<Item>& items, std::optional<std::string>& next, IdOf id_of) {
  fit_items(
      items, next,
      [](const Item& item) { return written_size([&] { return plovern_core::json::to_json(item); }); },
      id_of);
}

// A page of activity cards, cut by the cards' JSON; `next` an activity's id.
state::CardPage fit_card_page(state::CardPage page);

}  // namespace plovern_lib::mcp

/*
 * Holds recently sent pages in a first-in, first-out queue and finds them by id. Both functions
 * take `state.pages.lock`, and pages are shared as pointers to const, so a caller can go on
 * reading one after the queue dropped it.
 */
#include "desktop/state/pages.h"

#include <fmt/format.h>

#include "desktop/platform/random.h"

namespace plovern_lib::state {

namespace {
constexpr std::size_t kept_pages = 10;
}  // namespace

std::shared_ptr<const page::KeptPage> keep_page(AppState& state, page::Page page) {
  // Cleaned before the lock: the lock only guards the queue.
  auto kept = std::make_shared<const page::KeptPage>(page::make_kept_page(std::move(page), platform::random_uuid()));
  std::lock_guard lock(state.pages.lock);
  // Pushed before trimming: with ten held the size becomes 11, and one pop brings it back.
  state.pages.queue.push_back(kept);
  while (state.pages.queue.size() > kept_pages) state.pages.queue.pop_front();
  return kept;
}

Result<std::shared_ptr<const page::KeptPage>> find_page(AppState& state, const std::string& page_id) {
  {
    std::lock_guard lock(state.pages.lock);
    for (const auto& kept : state.pages.queue)
      if (kept->id == page_id) return kept;
  }
  return std::unexpected(fmt::format("no page with id {}: only the pages of the latest messages are kept; ask the "
                                     "user to send their message again with the page open",
                                     page_id));
}

}  // namespace plovern_lib::state

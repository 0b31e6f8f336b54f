#pragma once

// Reading every page of a collection: page after page from the first, until
// a page has no `next`. A server that hands back a cursor it gave before
// would keep the walk going for ever, so a cursor met twice ends it.

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "desktop/result.h"

namespace plovern_lib::cloud {

// `fetch(from)` reads the page at the cursor (none: the first) and answers a
// Result of a page with `next`; `take(page)` is handed each page in turn.
template <class Fetch, class Take>
Result<void> walk_pages(Fetch fetch, Take take) {
  std::set<std::string> seen;
  std::optional<std::string> from;
  while (true) {
    auto page = fetch(from);
    if (!page) return std::unexpected(std::move(page.error()));
    take(*page);
    if (!page->next) return {};
    if (!seen.insert(*page->next).second)
      return std::unexpected(std::string("the server answered the same page twice"));
    from = std::move(page->next);
  }
}

}  // namespace plovern_lib::cloud

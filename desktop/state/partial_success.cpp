/*
 * Builds the failure sentence for work that went out in several requests and stopped partway.
 */
#include "desktop/state/partial_success.h"

#include <fmt/format.h>

namespace plovern_lib::state {

std::string failed_after_some(std::string failure, std::uint64_t done, std::string_view verb) {
  if (done == 0) return failure;
  return fmt::format("{} ({} {} before that stay {}.)", failure, done, verb, verb);
}

}  // namespace plovern_lib::state

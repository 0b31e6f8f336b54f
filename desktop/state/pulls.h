#pragma once

// Pull requests of the organisation's repositories: the picker's page, an
// issue's links, linking and unlinking.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/remote/pulls.h"
#include "desktop/result.h"
#include "pulls/pulls.h"

namespace plovern_lib {

class AppState;

namespace state {

// The limit goes out clamped to 1..50.
Result<plovern_core::pulls::Pulls> fetch_pull_page(AppState& state, const remote::pulls::PullFilter& filter,
                                                   const std::optional<std::string>& cursor, std::uint32_t limit,
                                                   std::stop_token stop = {});
Result<plovern_core::pulls::Links> fetch_issue_pulls(AppState& state, std::string_view issue_key,
                                                     std::stop_token stop = {});
Result<plovern_core::pulls::Linked> create_pull_link(AppState& state, std::string_view issue_key,
                                                     const remote::pulls::PullNamed& pull, std::stop_token stop = {});
Result<bool> delete_pull_link(AppState& state, std::string_view issue_key, std::string_view repository_id,
                              std::uint32_t number, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

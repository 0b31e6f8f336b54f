#pragma once

// The Chrome extension the application carries: the version it and the
// installed extension report, and its copy in the user's Downloads folder.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "desktop/result.h"
#include "desktop/state/app_state.h"
#include "json/describe.h"

namespace plovern_lib::extension {

struct Versions {
  std::optional<std::string> bundled, installed;
  bool current = false;
  bool operator==(const Versions&) const = default;
};

}  // namespace plovern_lib::extension

namespace plovern_lib::state {

// The carried folder's "manifest.json" as JSON, or none when it cannot be read.
std::optional<Json> read_extension_manifest(const fs::path& folder);

// The carried and the reported versions side by side.
extension::Versions read_extension_version(AppState& state);

// Keeps the version the extension reports, notifying `settings` when it changed.
extension::Versions check_extension(AppState& state, const std::string& version);

// Copies the carried extension to "Plovern Extension" in Downloads, replacing
// an earlier copy of ours whole (a failed copy leaves the earlier one), and
// answers that folder.
Result<fs::path> save_chrome_extension(AppState& state, std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::extension::Versions> = [] {
  using T = plovern_lib::extension::Versions;
  return record<T>("plovern_lib::extension::Versions", open,
                   "The extension version the app bundles and the one installed in Chrome, side by side.\n\n"
                   "| `bundled` | `installed` | `current` | |\n"
                   "|---|---|---|---|\n"
                   "| \"1.2.0\" | \"1.2.0\" | true | the panel works |\n"
                   "| \"1.2.0\" | \"1.1.0\" | false | an older extension: download again |\n"
                   "| \"1.2.0\" | \"1.3.0\" | false | built for a newer app: update the app |\n"
                   "| \"1.2.0\" | null | false | not seen since the app started |\n"
                   "| null | \"any\" | false | this build of the app bundles none |",
                   field("bundled", &T::bundled, required), field("installed", &T::installed, required),
                   field("current", &T::current, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::extension::Versions);
}  // namespace plovern_core::json

// The tools of the Chrome extension and of profile research.
#include "desktop/mcp/extension.h"

#include <fmt/format.h>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/extension.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::CheckExtensionArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

Result<extension::Versions> check_extension(AppState& state, const CheckExtensionArgs& args, std::stop_token) {
  return state::check_extension(state, args.version);
}

Result<Done> download_chrome_extension(AppState& state, std::stop_token stop) {
  auto saved = state::save_chrome_extension(state, std::move(stop));
  if (!saved) return std::unexpected("could not save the Chrome extension: " + saved.error());
  return Done{fmt::format("Saved to {}. In Chrome: open chrome://extensions, turn on Developer mode (top right), click "
                          "Load unpacked and choose that folder. After a later download, press reload on the "
                          "extension's card instead.",
                          saved->string())};
}

}  // namespace

// clang-format off
const Tool extension_tools_rows[] = {
    planned("research_profile"),
    tool<Done, &download_chrome_extension>("download_chrome_extension", "Saves the Plovern Chrome extension to the user's Downloads folder (\"Plovern Extension\"), replacing an earlier copy, and returns the steps to load it in Chrome. Its side panel shows whether the LinkedIn profile open in Chrome is a lead, and adds it."),
    runs_signed_out(tool<CheckExtensionArgs, extension::Versions, &check_extension>("check_extension", "For the Plovern Chrome extension, which calls it when its panel opens: reports the extension's version and answers whether it is the one this app bundles (current). Any other version must be replaced with download_chrome_extension.")),
};
// clang-format on
const ToolTable extension_tools{extension_tools_rows};

}  // namespace plovern_lib::mcp

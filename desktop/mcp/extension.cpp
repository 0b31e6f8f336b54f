// The tools of the Chrome extension and of profile research.
#include "desktop/mcp/extension.h"

#include <fmt/format.h>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/extension.h"
#include "desktop/state/research.h"
#include "json/record.h"

namespace plovern_core::json {
// Both argument structs get their codec here, ahead of the table at the end, whose rows name them
// as template arguments. The download tool takes no arguments, so it has no line here.
PLOVERN_JSON_CODEC(plovern_lib::mcp::CheckExtensionArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ResearchArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

// The stop token is left unnamed because nothing here uses it: a stop request does not reach the
// check. The result or error goes back unchanged.
Result<extension::Versions> check_extension(AppState& state, const CheckExtensionArgs& args, std::stop_token) {
  return state::check_extension(state, args.version);
}

// Turns the saved path into instructions for the user. The text covers a first install (Load
// unpacked) and a repeat download (reload), since this function does not know which one it was.
Result<Done> download_chrome_extension(AppState& state, std::stop_token stop) {
  auto saved = state::save_chrome_extension(state, std::move(stop));
  // Returning here keeps the dereference of saved below valid. The prefix says which action
  // failed: an error of "disk full" becomes "could not save the Chrome extension: disk full".
  if (!saved) return std::unexpected("could not save the Chrome extension: " + saved.error());
  return Done{fmt::format("Saved to {}. In Chrome: open chrome://extensions, turn on Developer mode (top right), click "
                          "Load unpacked and choose that folder. After a later download, press reload on the "
                          "extension's card instead.",
                          saved->string())};
}

// Passes the request on without filling in defaults, so left-out posts or comments reach the state
// layer as they came.
Result<research::Researched> research_profile(AppState& state, const ResearchArgs& args, std::stop_token stop) {
  // The braces fill the request by position, so this order must follow the one the state layer
  // expects. Swapping two values of compatible types, would still compile.
  return state::research_profile(state, {args.profile, args.details, args.posts, args.comments, args.within},
                                 std::move(stop));
}

}  // namespace

// clang-format off
const Tool extension_tools_rows[] = {
    tool<ResearchArgs, research::Researched, &research_profile>("research_profile", "Researches a LinkedIn profile, a lead or anyone, live through Apify: its details (headline, about, experience, education, skills…), and, only when you give how many, its recent posts and its recent comments on other people's posts, each post with its counts and each comment with the post it is on. Left out, posts and comments are not fetched. Takes a minute or two. Billed to the user's Apify account (about $0.05 for the details, 10 posts and 10 comments), so only when the user asks to research or look someone up, and only for what they need. Nothing is saved: say what you found, and save what matters with the other tools (add_leads, add_lead_note). A part that failed is listed in `failed`, beside the others."),
    tool<Done, &download_chrome_extension>("download_chrome_extension", "Saves the Plovern Chrome extension to the user's Downloads folder (\"Plovern Extension\"), replacing an earlier copy, and returns the steps to load it in Chrome. Its side panel shows whether the LinkedIn profile open in Chrome is a lead, and adds it."),
    runs_signed_out(tool<CheckExtensionArgs, extension::Versions, &check_extension>("check_extension", "For the Plovern Chrome extension, which calls it when its panel opens: reports the extension's version and answers whether it is the one this app bundles (current). Any other version must be replaced with download_chrome_extension.")),
};
// clang-format on
const ToolTable extension_tools{extension_tools_rows};

}  // namespace plovern_lib::mcp

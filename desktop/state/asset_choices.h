#pragma once

// Adding files to the library from the window: bytes the page sends, and
// files chosen in the system's dialog, added at once (`pick_assets`) or
// described first under tokens and added one by one with progress.

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "assets/asset.h"
#include "desktop/result.h"
#include "desktop/state/asset_uploads.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
namespace shell {
class Shell;
}
namespace state {

// A file chosen in the dialog, to be added later by its token.
struct ChosenFile {
  std::string token;
  std::string name;
  std::string mime;
  std::uint64_t bytes = 0;  // 0 when its size could not be read
  bool operator==(const ChosenFile&) const = default;
};

// The upload of bytes the page sent, under the page's id.
UploadOutcome upload_asset_bytes(AppState& state, const std::string& id, std::string name, std::string mime,
                                 std::string bytes, plovern_core::assets::Purpose purpose, ProgressEmitter emit,
                                 std::stop_token stop = {});

// The dialog's files, each kept under a new token; none when it closed.
Result<std::vector<ChosenFile>> choose_files(AppState& state, shell::Shell& shell, bool media,
                                             std::stop_token stop = {});

// The upload of a chosen file, its token as the upload's id; a success uses
// the token up, a failure keeps it for another try.
UploadOutcome add_chosen_file(AppState& state, const std::string& token, plovern_core::assets::Purpose purpose,
                              ProgressEmitter emit, std::stop_token stop = {});

// Adds every file chosen, one after another; the added assets, or one
// sentence naming each failure and how many were added.
Result<std::vector<Asset>> pick_assets(AppState& state, shell::Shell& shell, plovern_core::assets::Purpose purpose,
                                       bool media, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::ChosenFile> = [] {
  using T = plovern_lib::state::ChosenFile;
  return record<T>("plovern_lib::state::ChosenFile", closed, "", field("token", &T::token, required),
                   field("name", &T::name, required), field("mime", &T::mime, required),
                   field("bytes", &T::bytes, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ChosenFile);
}  // namespace plovern_core::json

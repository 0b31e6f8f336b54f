#include "desktop/state/asset_choices.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <filesystem>
#include <system_error>

#include "desktop/platform/random.h"
#include "desktop/shell/shell.h"
#include "desktop/state/app_state.h"
#include "desktop/state/asset_add.h"
#include "files/mime.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::ChosenFile);

namespace plovern_lib::state {

namespace {

namespace ra = remote::assets;
using plovern_core::assets::Purpose;
using plovern_core::assets::Source;
using Reason = UploadFailure::Reason;

shell::FileDialog library_dialog(bool media) {
  if (!media) return shell::FileDialog::files("Add to your library", {}, {});
  return shell::FileDialog::files(
      "Add to your library", "Images and videos",
      {"png", "jpg", "jpeg", "gif", "webp", "avif", "heic", "svg", "mp4", "m4v", "mov", "webm"});
}

std::string shown_name(const fs::path& path) {
  return plovern_core::unicode::to_valid_utf8(path.filename().native());
}

std::string type_of(std::string_view name) {
  return std::string(plovern_core::files::mime_type_of_file_name(name));
}

UploadOutcome failed(Reason reason) {
  return std::unexpected(UploadFailure{reason, {}});
}

// The sentences of the files that failed, then how many were added.
std::string joined_failures(const std::vector<std::string>& failures, std::size_t added) {
  std::string text = fmt::format("{}", fmt::join(failures, ". "));
  if (added == 1) return text + ". The other one was added.";
  if (added > 1) return fmt::format("{}. The other {} were added.", text, added);
  return text;
}

}  // namespace

UploadOutcome upload_asset_bytes(AppState& state, const std::string& id, std::string name, std::string mime,
                                 std::string bytes, Purpose purpose, ProgressEmitter emit, std::stop_token stop) {
  UploadRegistration registration(state.uploads, id);
  if (bytes.size() > largest_added_file) return failed(Reason::too_large);
  return upload_asset_file(
      state, registration,
      ra::AssetToAdd{std::move(name), std::move(mime), purpose, Source::upload, std::nullopt, std::move(bytes), {}},
      std::move(emit), stop);
}

Result<std::vector<ChosenFile>> choose_files(AppState& state, shell::Shell& shell, bool media, std::stop_token) {
  auto chosen = shell.choose_paths(library_dialog(media));
  if (!chosen) return std::unexpected("could not use those files: " + chosen.error());
  std::vector<ChosenFile> out;
  for (const auto& path : *chosen) {
    ChosenFile file;
    file.name = shown_name(path);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    file.bytes = error ? 0 : static_cast<std::uint64_t>(size);
    file.mime = type_of(file.name);
    file.token = platform::random_uuid();
    {
      std::lock_guard lock(state.chosen_files.lock);
      state.chosen_files.paths[file.token] = path;
    }
    out.push_back(std::move(file));
  }
  return out;
}

UploadOutcome add_chosen_file(AppState& state, const std::string& token, Purpose purpose, ProgressEmitter emit,
                              std::stop_token stop) {
  UploadRegistration registration(state.uploads, token);
  std::optional<fs::path> path;
  {
    std::lock_guard lock(state.chosen_files.lock);
    if (auto found = state.chosen_files.paths.find(token); found != state.chosen_files.paths.end())
      path = found->second;
  }
  if (registration.cancelled()) return failed(Reason::cancelled);
  if (!path) return failed(Reason::unreadable);
  std::error_code error;
  const auto size = fs::file_size(*path, error);
  if (error) return failed(Reason::unreadable);
  if (size > largest_added_file) return failed(Reason::too_large);
  std::string name = shown_name(*path);
  std::string mime = type_of(name);
  auto outcome = upload_asset_file(state, registration,
                                   ra::AssetToAdd{std::move(name), std::move(mime), purpose, Source::upload,
                                                  std::nullopt, ra::FileOnDisk{*path, size}, {}},
                                   std::move(emit), stop);
  registration.end();
  if (outcome) {
    std::lock_guard lock(state.chosen_files.lock);
    state.chosen_files.paths.erase(token);
  }
  return outcome;
}

Result<std::vector<Asset>> pick_assets(AppState& state, shell::Shell& shell, Purpose purpose, bool media,
                                       std::stop_token stop) {
  auto chosen = shell.choose_paths(library_dialog(media));
  if (!chosen) return std::unexpected("could not use those files: " + chosen.error());
  std::vector<Asset> added;
  std::vector<std::string> failures;
  for (const auto& path : *chosen) {
    const std::string name = path.filename().native();
    if (name.empty() || !plovern_core::unicode::is_valid_utf8(name)) {
      failures.push_back(fmt::format("{} isn't a file", plovern_core::unicode::to_valid_utf8(path.native())));
      continue;
    }
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
      failures.push_back(fmt::format("{} can't be read: {}", name, error.message()));
      continue;
    }
    if (size > largest_added_file) {
      failures.push_back(file_too_large_sentence(name, size, largest_added_file));
      continue;
    }
    auto asset = store_asset_file(
        state, NewAsset{name, type_of(name), std::nullopt, ra::FileOnDisk{path, size}, purpose, Source::upload, {}},
        stop);
    if (asset)
      added.push_back(std::move(*asset));
    else
      failures.push_back(std::move(asset.error()));
  }
  if (!failures.empty()) return std::unexpected(joined_failures(failures, added.size()));
  return added;
}

}  // namespace plovern_lib::state

#pragma once

// Where the application keeps things on this computer: the Linux stand-ins
// for the user's roaming data folder, the Downloads folder, the executable's
// folder and the runtime folder of the local sockets.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::platform {

// An environment variable, or empty when unset.
std::string environment(const char* name);

// A peer's base address: the build's, or in a development build the
// variable's when it is set; without a final slash.
std::string peer_base_url(std::string_view built, const char* development_variable);

// $HOME, else the password database's home folder.
Result<std::filesystem::path> home_folder();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
Result<std::filesystem::path> user_data_folder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
Result<std::filesystem::path> user_config_folder();
// The user's data folder joined with the application identifier.
Result<std::filesystem::path> app_data_folder(std::string_view identifier);
// XDG_DOWNLOAD_DIR from user-dirs.dirs, else ~/Downloads.
Result<std::filesystem::path> downloads_folder();
// The XDG_DOWNLOAD_DIR line of a user-dirs.dirs text, "$HOME" expanded;
// empty when there is none.
std::filesystem::path read_download_dir(std::string_view user_dirs, const std::filesystem::path& home);
// The running executable's path and folder.
Result<std::filesystem::path> executable_path();
Result<std::filesystem::path> resource_folder();
// The Chrome extension the executable carries: "extension" in the resource
// folder. Development builds honour PLOVERN_EXTENSION_DIR, so that tests can
// hand the real executable a stand-in extension.
Result<std::filesystem::path> carried_extension_folder();

// The folder of the MCP socket and the single-instance guard. Development
// builds honour PLOVERN_RUNTIME_DIR; otherwise /run/user/<uid> when it is a
// folder of ours, else a private folder of ours under /tmp (owner and mode
// checked, made when missing).
Result<std::filesystem::path> runtime_folder();

// The system's temporary folder: $TMPDIR when it is absolute, else /tmp.
std::filesystem::path temp_folder();

// The folder `name` in `base`, made 0700 when missing; one that is not ours
// or open to others (someone may have made it first) is refused.
Result<std::filesystem::path> private_folder_in(const std::filesystem::path& base,
                                                                    std::string_view name);

}  // namespace plovern_lib::platform

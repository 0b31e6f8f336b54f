#pragma once

// File helpers of the Linux layer: private folders and files, and whole-file
// replacement that a crash at any moment leaves either old or new.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace plovern_lib::platform {

// The system's text for an errno value.
std::string error_text(int error);

// Makes the folder (and its parents) when missing and sets it to 0700.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

// Writes every byte, retrying interrupted and short writes.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// Writes `bytes` to `temporary` (removed first, then created with O_EXCL and
// `mode` before the first byte), fsyncs it, renames it over `target` and
// fsyncs the folder. On failure `target` is left as it was and the temporary
// file removed.
std::expected<void, std::string> replace_file_through(const std::filesystem::path& temporary,
                                                      const std::filesystem::path& target,
                                                      std::string_view bytes, mode_t mode = 0600);

// The same through a fresh sibling temporary name of its own.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                              mode_t mode = 0600);

// Creates an empty file with `mode` when nothing is at `path`; an existing
// file is set to `mode` as well.
std::expected<void, std::string> make_private_file(const std::filesystem::path& path, mode_t mode = 0600);

}  // namespace plovern_lib::platform

#pragma once

// File helpers of the Linux layer: private folders and files, and whole-file
// replacement that a crash at any moment leaves either old or new.

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace plovern_lib::platform {

// The system's text for an errno value.
std::string error_text(int error);

// Why a file could not be read whole.
enum class ReadProblem {
  missing,      // nothing at the path (ENOENT, or a dangling link)
  not_regular,  // a folder, FIFO, device or socket
  too_large,    // more bytes than the cap
  failed,       // any other error of open or read
};

struct ReadFailure {
  ReadProblem problem = ReadProblem::failed;
  // A sentence naming the path, for logs and error texts.
  std::string text;
};

// The whole of a regular file of at most `cap` bytes. The file is opened
// without blocking (a FIFO never hangs the caller) and checked with fstat
// before reading, and reading stops past the cap, so a device or an endless
// file can neither hang nor balloon the process.
std::expected<std::string, ReadFailure> read_file(const std::filesystem::path& path, std::size_t cap);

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

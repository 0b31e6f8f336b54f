#pragma once

// File helpers of the Linux layer: private folders and files, and whole-file
// replacement that a crash at any moment leaves either old or new.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/result.h"

namespace plovern_lib::platform {

// The system's text for an errno value.
std::string error_text(int error);

// Closes a descriptor we own, if open, and marks it closed.
void close_fd(int& fd);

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

// Files start-up reads from the data folder and the user's settings are
// small; anything larger is not one of ours and counts as unreadable.
inline constexpr std::size_t start_file_cap = 1u << 20;

// A file open for reading; closed with the object.
class OpenedFile {
 public:
  OpenedFile(int fd, std::uintmax_t size) : fd_(fd), size_(size) {}
  OpenedFile(OpenedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
  OpenedFile& operator=(OpenedFile&&) = delete;
  ~OpenedFile();
  int fd() const { return fd_; }
  // The size fstat gave when it was opened.
  std::uintmax_t size() const { return size_; }
  // Hands the descriptor over; the object no longer closes it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
  std::uintmax_t size_;
};

// A regular file of at most `cap` bytes by fstat, opened without blocking.
// Readers that stream it hold the bytes they read to the same cap, since a
// file may grow while it is read.
std::expected<OpenedFile, ReadFailure> open_regular_file(const std::filesystem::path& path, std::size_t cap);

// The failure of a file that holds more than `cap` bytes.
ReadFailure too_large_failure(const std::filesystem::path& path, std::size_t cap);

// The whole of a regular file of at most `cap` bytes. The file is opened
// without blocking (a FIFO never hangs the caller) and checked with fstat
// before reading, and reading stops past the cap, so a device or an endless
// file can neither hang nor balloon the process.
std::expected<std::string, ReadFailure> read_file(const std::filesystem::path& path, std::size_t cap);

// The same of the entry `name` of the open folder `folder`, never through a
// link.
std::expected<std::string, ReadFailure> read_file_at(int folder, const std::filesystem::path& name,
                                                     std::size_t cap);

// Removes what an interrupted `replace_file` of `target` left beside it:
// "<name>.tmp-<16 hex digits>" entries that are not folders. Failures are
// ignored; answers how many were removed.
std::size_t remove_replacement_leftovers(const std::filesystem::path& target);

// How a mode is set, for every folder and file we make: `fchmod`, unless a
// test stands in a file system that refuses or ignores modes. Answers the
// setter it replaces.
using ModeSetter = int (*)(int fd, mode_t mode);
ModeSetter replace_mode_setter(ModeSetter setter);

// A mode change of a folder or file of the user's own that its file system
// refused (FAT, exFAT, a read-only or chmod-denying mount) or answered with
// success and did not make (vfat's `quiet`, ntfs-3g without `permissions`):
// it is used with the mode the file system gives it.
struct ModeKept {
  // The sentence for the log, naming the path and the mode kept.
  std::string warning;
  mode_t mode = 0;
  // Why the change did not hold, naming the path: the start of `warning`.
  std::string cause;
  // Whether that mode lets a user other than the owner in.
  bool lets_others_in() const { return (mode & 077) != 0; }
};

// Sets the open `fd` (the folder or file at `path`) to `mode` through the
// setter, and reads the mode back. A refusal by the file system of a folder
// or file of the user's own, or a mode read back other than `mode`, answers
// the mode kept; any other failure fails.
Result<std::optional<ModeKept>> set_mode(int fd, const std::filesystem::path& path, mode_t mode);

// Who is told of a file written with a mode other than the one asked,
// because its file system keeps its own (the files of `replace_file` and
// `make_private_file`): the log, once it is open. Answers the one it
// replaces; none tells no one.
using ModeKeptTeller = void (*)(const ModeKept& kept, const std::filesystem::path& file);
ModeKeptTeller tell_modes_kept_to(ModeKeptTeller teller);
// Tells it of `file`, kept with `kept` where `asked` was asked, when the two
// differ.
void tell_mode_kept(const ModeKept& kept, const std::filesystem::path& file, mode_t asked);

// Fails with the sentence that stops a start where `kept`, the mode its file
// system keeps for the data folder or a file made in it (`at`), lets another
// user in; passes otherwise.
Result<void> check_kept_mode_private(const std::optional<ModeKept>& kept,
                                     const std::filesystem::path& data_folder,
                                     const std::filesystem::path& at);

// Makes the folder (and its parents) when missing and sets it to 0700. A
// symbolic link in its place is the user's choice and stays: the folder it
// leads to is set to 0700 when it is the user's own, and anything else it
// leads to is left as it is. A folder of the user's own on a file system that
// keeps its modes is used as it is: the answer then holds the mode kept.
Result<std::optional<ModeKept>> make_private_folder(const std::filesystem::path& folder);

// Opens a folder of our own that nothing outside may reach into, never
// through a link: a folder of the user's with mode 0700. Whatever else stands
// there (a link, a file, a folder of another mode or owner) is put aside as
// `put_aside` does, never listed or changed. Made fresh (0700) when missing
// or put aside, with `make`; without it, -1 then. Answers the descriptor.
Result<int> open_private_folder(const std::filesystem::path& folder, bool make);

// Writes every byte, retrying interrupted and short writes.
Result<void> write_all(int fd, std::string_view bytes);

// What a file is written for: one that is read takes whatever mode its file
// system keeps; one to run must stay runnable by its owner.
enum class WrittenFor { reading, running };

// Writes `bytes` to `temporary` (removed first, then created with O_EXCL and
// `mode` before the first byte), fsyncs it, renames it over `target` and
// fsyncs the folder. On failure `target` is left as it was and the temporary
// file removed. A mode its file system keeps is kept, and told; for a file to
// run, one without the owner's execute bit fails the write.
Result<void> replace_file_through(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                  std::string_view bytes, mode_t mode = 0600,
                                  WrittenFor use = WrittenFor::reading);

// The same through a fresh sibling temporary name of its own.
Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600,
                          WrittenFor use = WrittenFor::reading);

// Renames whatever stands at `path` to the first free name of
// "{path}.unreadable", "{path}.unreadable.1", ..., never replacing one kept
// before; answers the name taken.
Result<std::filesystem::path> put_aside(const std::filesystem::path& path);

// The mode its file system gives a file made at `path` with `mode` (what
// stands there removed first, and the file made removed again): none when it
// keeps `mode`.
Result<std::optional<ModeKept>> mode_of_file_made(const std::filesystem::path& path, mode_t mode = 0600);

// Creates an empty file with `mode` when nothing is at `path`; an existing
// file is set to `mode` as well. A mode its file system keeps is kept, and
// told.
Result<void> make_private_file(const std::filesystem::path& path, mode_t mode = 0600);

}  // namespace plovern_lib::platform

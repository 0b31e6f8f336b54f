#pragma once

// The names a download takes in the Downloads folder. Outside names (an
// asset's, as the library holds it) become one final component, never a
// path: control characters and bidirectional controls dropped (they would
// make a name show another extension than it has), each "/", ":" and "\"
// turned into "-", then trimmed; nothing left, "." or ".." is "download". A
// leading dot stays. A name already there is numbered before its extension:
// "deck (1).pdf", "archive.tar (1).gz", ".env (1)".

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::state {

inline constexpr std::string_view unusable_download_name = "download";

std::string download_file_name(std::string_view asset_name);

// The name for try n: the name itself for 0, else numbered.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

// A download is written as "{name}.{16 hex digits}.partial" beside where it
// goes, a long name cut to its first 200 bytes between characters, so the
// temporary name stays within a file name's length.
inline constexpr std::size_t partial_name_keep = 200;
inline constexpr std::size_t partial_random_bytes = 8;
std::string partial_download_name(std::string_view name);
// Whether a file name has that form exactly.
bool is_partial_download_name(std::string_view file_name);

// A download's temporary in the Downloads folder. Whose it is cannot be told
// from its name (a finished download or the user's own file may look the
// same), so each is recorded by a mark in this data folder's
// "partial-downloads" folder: the temporary's path, device and inode, made
// before the name appears and removed only after the name is gone (placed or
// removed): a crash at any point leaves at worst a mark of a name that is
// gone, or that another file now has, which a start drops. The temporary is locked
// (flock) from before its name appears until it is placed or removed, so a
// start never takes a download still under way for a leftover.
inline constexpr std::string_view partial_marks_folder = "partial-downloads";

class PartialDownload {
 public:
  PartialDownload() = default;
  PartialDownload(const PartialDownload&) = delete;
  PartialDownload& operator=(const PartialDownload&) = delete;
  // Removes the temporary, then its mark, unless it was placed.
  ~PartialDownload();
  // Creates a fresh "{name}.{random}.partial" in `folder`, marked in `marks`
  // (an empty path: unmarked, so never removed by a start).
  Result<void> create(const std::filesystem::path& marks, const std::filesystem::path& folder,
                      std::string_view name);
  // Writes every byte at the offset.
  Result<void> write_at(std::uint64_t offset, std::string_view bytes);
  // Flushes it and gives it the first free numbered form of `name` in
  // `folder`, never replacing what is there; then drops the mark.
  Result<std::filesystem::path> place(const std::filesystem::path& folder, std::string_view name);
  const std::filesystem::path& path() const noexcept { return path_; }
  const std::filesystem::path& mark() const noexcept { return mark_; }

 private:
  // Unlinks the temporary's name, then the mark.
  void forget() noexcept;
  std::filesystem::path path_;
  std::filesystem::path mark_;
  int fd_ = -1;
  // The marks folder as it was opened: the mark is removed there, wherever
  // its path leads by then.
  int marks_fd_ = -1;
};

// A temporary's mark: "{device} {inode}\n{absolute path}\n".
struct PartialMark {
  dev_t device = 0;
  ino_t inode = 0;
  std::filesystem::path temporary;
  bool operator==(const PartialMark&) const = default;
};
std::string write_partial_mark(const PartialMark& mark);
// None for a mark not whole (no final line feed) or not of ours: the path
// must be absolute and name a temporary of our form.
std::optional<PartialMark> read_partial_mark(std::string_view text);

// A start's clean-up: the temporaries `marks` records that ended runs left
// in `downloads`. A mark's file is removed only while it is an entry of the
// downloads folder itself (its folder is that folder, by device and inode)
// and still the one recorded (same device and inode), a regular file nobody
// holds; a mark whose download is held by a living run stays with it; every
// other mark is dropped, leaving whatever now has its name. A marks folder
// that is not the user's own 0700 folder (a link, say) is put aside unread.
void remove_left_partial_downloads(const std::filesystem::path& marks,
                                   const std::filesystem::path& downloads);

}  // namespace plovern_lib::state

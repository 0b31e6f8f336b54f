// Reads a linked program's or shared library's unwinding tables and finds the
// functions that an exception cannot pass through: those whose frame
// description is not the one `.eh_frame_hdr`'s search table gives for the
// function's own first address. The unwinder finds a frame's description
// only through that table, so such a function ends the process with
// std::terminate (or an abort in _Unwind_Resume) when an exception crosses it.
//
// A linker that lets a zero-length description (GCC writes one for the
// empty cold part of a function split into hot and cold code) take the
// table's entry at the address of the real function after it makes exactly
// this fault.

#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace plovern_tools::unwind {

// One frame description, as `.eh_frame` holds it.
struct Description {
  std::uint64_t at = 0;     // the address of the description itself
  std::uint64_t begin = 0;  // the first address it covers
  std::uint64_t range = 0;  // how many bytes it covers
};

// One entry of the search table: a first address and its description.
struct Entry {
  std::uint64_t begin = 0;
  std::uint64_t description = 0;
};

// A function the table hides, with a name for it where the file has one.
struct Hidden {
  Description description;
  std::string name;
  std::uint64_t found = 0;  // the description the table gives for its address instead (0: none)
};

struct Report {
  std::size_t functions = 0;  // descriptions of non-zero range in executable code
  bool has_table = false;     // no table: the unwinder searches every description
  std::vector<Hidden> hidden;
};

// Every description of non-zero range that a search of `table` (sorted by
// first address, searched as the GCC runtime searches it) does not give back
// for the description's own first address.
std::vector<Hidden> hidden_in(const std::vector<Entry>& table, const std::vector<Description>& descriptions);

// Reads an ELF file (64-bit, little-endian) and checks its tables. A file that
// is not such an ELF program or shared library answers an error sentence.
std::expected<Report, std::string> check_file(const std::string& path);

}  // namespace plovern_tools::unwind

/*
 * Checks the search for hidden functions at two levels: hidden_in on small hand-written tables,
 * and check_file on real files. The hand-written cases share three descriptions and vary only the
 * table, so each expected result follows from the table alone. The file cases read the running
 * test program itself, a fixture when the build defines one, and broken files cut from the test
 * program's own bytes.
 */
#include "tools/unwind_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace plovern_tools::unwind;

// Two functions at 0x1000 (0x40 bytes) and 0x1040 (0x20 bytes), their
// descriptions at 0x100 and 0x120, and an empty one at 0x140 where the
// second function begins, as a split function's empty cold part leaves.
const Description first{0x100, 0x1000, 0x40};
const Description second{0x120, 0x1040, 0x20};
// Begins at 0x1000 + 0x40 = 0x1040, the same address as `second`. Its range is zero, so it is not
// reported itself, even where the table has no entry for it.
const Description empty_part{0x140, 0x1040, 0};

struct TableCase {
  const char* name;
  std::vector<Entry> table;
  // Compared as a whole vector, so the order counts: it must follow the order of `descriptions`.
  std::vector<std::uint64_t> hidden;  // the descriptions' addresses
};

TEST(UnwindTables, FindsTheFunctionsTheSearchTableHides) {
  const std::vector<Description> descriptions = {first, second, empty_part};
  const TableCase cases[] = {
      {"a sound table", {{0x1000, 0x100}, {0x1040, 0x120}}, {}},
      {"the empty part's entry in place of the function's", {{0x1000, 0x100}, {0x1040, 0x140}}, {0x120}},
      {"both, the empty part last: the search takes the last", {{0x1000, 0x100}, {0x1040, 0x120}, {0x1040, 0x140}},
       {0x120}},
      {"both, the empty part first", {{0x1000, 0x100}, {0x1040, 0x140}, {0x1040, 0x120}}, {}},
      {"a function with no entry", {{0x1000, 0x100}}, {0x120}},
      {"the first function with no entry", {{0x1040, 0x120}}, {0x100}},
      {"an empty table", {}, {0x100, 0x120}},
      {"a table out of order", {{0x1040, 0x120}, {0x1000, 0x100}, {0x1080, 0x120}}, {0x100, 0x120}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> found;
    for (const Hidden& h : hidden_in(c.table, descriptions)) found.push_back(h.description.at);
    EXPECT_EQ(found, c.hidden);
  }
}

// Needs Linux's /proc; read_symlink throws if the link can't be read.
fs::path own_program() { return fs::read_symlink("/proc/self/exe"); }

TEST(UnwindTables, AProgramOfThisBuildHidesNothing) {
  const auto report = check_file(own_program());
  ASSERT_TRUE(report) << report.error();
  EXPECT_TRUE(report->has_table);
  // Without a lower bound, a reader that found no descriptions at all would pass as hiding
  // nothing.
  EXPECT_GT(report->functions, 100u);
  for (const Hidden& h : report->hidden) ADD_FAILURE() << "hidden: " << h.name;
}

TEST(UnwindTables, TheEmptyPartBeforeAFunctionHidesItWhenLinkedWithLld) {
#ifndef PLOVERN_UNWIND_FIXTURE
  GTEST_SKIP() << "lld is not installed, so the fixture that shows the fault is not built";
#else
  const auto report = check_file(PLOVERN_UNWIND_FIXTURE);
  ASSERT_TRUE(report) << report.error();
  // Stops the test here on any other count, since the lines below index the first element.
  ASSERT_EQ(report->hidden.size(), 1u);
  EXPECT_EQ(report->hidden[0].name, "plovern_real_function");
  EXPECT_EQ(report->hidden[0].description.range, 1u);
  // Non-zero means the table does answer for this address, but with another description.
  EXPECT_NE(report->hidden[0].found, 0u);
#endif
}

TEST(UnwindTables, FilesThatAreNoLinkedProgramAnswerASentence) {
  const fs::path folder = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                          ("unwind-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ifstream in(own_program(), std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct FileCase {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // A 64-bit ELF header takes 64 bytes, so 40 cut it short, while 4096 keep it whole but lose a
  // section table that lies further on.
  const FileCase cases[] = {
      {"text", "just some text\n", "is not a 64-bit little-endian ELF file"},
      {"empty", "", "can't be read"},
      {"an ELF header cut short", program.substr(0, 40), "is not a 64-bit little-endian ELF file"},
      {"a program without its section table", program.substr(0, 4096), "has no readable section table"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / "file";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // check_file opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const auto report = check_file(file);
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error(), c.error);
  }
  EXPECT_FALSE(check_file(folder / "missing"));
  fs::remove_all(folder);
}

}  // namespace

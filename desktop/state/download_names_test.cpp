#include "desktop/state/download_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "desktop/platform/held_files.h"
#include "testing/test_folder.h"

namespace plovern_lib::state {
namespace {

namespace fs = std::filesystem;

TEST(PartialDownloads, NamesAreKnownByTheFormTheyAreMadeIn) {
  const std::string long_name = std::string(199, 'a') + "\xC3\xA9" + ".pdf";  // cut inside "é"
  for (const std::string& name :
       {std::string("deck.pdf"), std::string(".env"), std::string("x"), long_name}) {
    const auto made = partial_download_name(name);
    EXPECT_TRUE(is_partial_download_name(made)) << made;
    EXPECT_LE(made.size(), 200u + 1 + 16 + 8) << made;
  }
  EXPECT_TRUE(partial_download_name(long_name).starts_with(std::string(199, 'a') + "."));

  struct Row {
    std::string name;
    bool ours;
  };
  const Row rows[] = {
      {"deck.pdf.0123456789abcdef.partial", true},
      {"x.0123456789abcdef.partial", true},
      {std::string(200, 'n') + ".0123456789abcdef.partial", true},
      {"report.partial", false},
      {"x.abc.partial", false},
      {".0123456789abcdef.partial", false},    // no name before it
      {"x.0123456789ABCDEF.partial", false},   // not as we write it
      {"x.0123456789abcde.partial", false},    // one digit short
      {"x.0123456789abcdef0.partial", false},  // one too many
      {"x-0123456789abcdef.partial", false},
      {"x.0123456789abcdef.partial.pdf", false},
      {"x.0123456789abcdeg.partial", false},
      {std::string(201, 'n') + ".0123456789abcdef.partial", false},  // longer than we keep
  };
  for (const auto& row : rows) EXPECT_EQ(is_partial_download_name(row.name), row.ours) << row.name;
}

TEST(PartialDownloads, AStartRemovesOnlyOurLeftovers) {
  testing::TestFolder t;
  const auto& downloads = t.path();
  const char* left[] = {"deck.pdf.0123456789abcdef.partial", "notes.fedcba9876543210.partial"};
  const char* kept[] = {
      "report.partial", "x.abc.partial", "x.0123456789ABCDEF.partial",
      "deck.pdf",       "deck (1).pdf",  "Plovern Extension.tmp-1b4e28ba-2fa1-41d2-883f-0016d3cca427"};
  for (const char* name : left) std::ofstream(downloads / name) << "half";
  for (const char* name : kept) std::ofstream(downloads / name) << "the user's";
  // Of our form, but a link (its target stays too) and a folder.
  std::ofstream(t.path() / "target") << "elsewhere";
  fs::create_symlink(t.path() / "target", downloads / "link.0123456789abcdef.partial");
  fs::create_directory(downloads / "folder.0123456789abcdef.partial");
  // A download under way in another instance sharing this Downloads folder.
  auto living = platform::create_held_file(downloads / "video.mp4.00112233aabbccdd.partial", 0600);
  ASSERT_TRUE(living) << living.error();

  remove_left_partial_downloads(downloads);
  for (const char* name : left) EXPECT_FALSE(fs::exists(downloads / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(downloads / name)) << name;
  EXPECT_TRUE(fs::is_symlink(downloads / "link.0123456789abcdef.partial"));
  EXPECT_TRUE(fs::exists(t.path() / "target"));
  EXPECT_TRUE(fs::is_directory(downloads / "folder.0123456789abcdef.partial"));
  EXPECT_TRUE(fs::exists(downloads / "video.mp4.00112233aabbccdd.partial"));
  ::close(*living);
  remove_left_partial_downloads(t.path() / "missing");
}

}  // namespace
}  // namespace plovern_lib::state

/*
 * Checks the path lookups by setting environment variables and comparing the folders that come
 * back, with the user-dirs parser tested on plain text alone. The variables belong to the whole
 * process, so each must be set before the lookup it is meant for, and the tests can't share a
 * process in parallel. Expectations that depend on development overrides are skipped or switched
 * by build kind.
 */
#include "desktop/platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "plovern/build_settings.h"
#include "testing/dev_build.h"
#include "testing/test_folder.h"

namespace plovern_lib::platform {
namespace {

TEST(Paths, DownloadFolderFromUserDirs) {
  const std::filesystem::path home = "/home/ann";
  struct Case {
    const char* text;
    const char* want;
  };
  // An empty `want` stands for no folder found, as with "$HOMEX/dl", which only looks like the
  // home folder, and with a relative value.
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Downloads"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
       "/home/ann/Téléchargements"},
      {"XDG_DOWNLOAD_DIR=\"/srv/dl\"\n", "/srv/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/ann"},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"relative\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_download_dir(c.text, home), std::filesystem::path(c.want)) << c.text;
}

TEST(Paths, DataFolderFollowsXdgDataHome) {
  testing::TestFolder folder;
  ::setenv("HOME", folder.path().c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(*app_data_folder("net.tamrick.plovern"), folder.path() / ".local/share/net.tamrick.plovern");
  ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
  EXPECT_EQ(*app_data_folder("net.tamrick.plovern"), folder.path() / "data/net.tamrick.plovern");
  // A relative value is ignored, as the base directory rules say.
  ::setenv("XDG_DATA_HOME", "data", 1);
  EXPECT_EQ(*app_data_folder("net.tamrick.plovern"), folder.path() / ".local/share/net.tamrick.plovern");
  ::unsetenv("XDG_DATA_HOME");
  // HOME is still the test folder here. The default is built from it without a look at whether the
  // folder exists.
  EXPECT_EQ(*downloads_folder(), folder.path() / "Downloads");
}

TEST(Paths, RuntimeFolderOverrideIsMadePrivate) {
  PLOVERN_NEEDS_DEV_BUILD("a release build takes no runtime folder from the environment");
  testing::TestFolder folder;
  auto dir = folder.path() / "run";
  ::setenv("PLOVERN_RUNTIME_DIR", dir.c_str(), 1);
  // The answer is taken before the variable is unset and checked after, so a failed assertion
  // can't leave the override to later tests.
  auto found = runtime_folder();
  ::unsetenv("PLOVERN_RUNTIME_DIR");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, dir);
  struct stat info {};
  ASSERT_EQ(::stat(dir.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions to compare.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Paths, ExecutableAndResourceFolder) {
  auto exe = executable_path();
  ASSERT_TRUE(exe);
  EXPECT_EQ(*resource_folder(), exe->parent_path());
}

TEST(Paths, CarriedExtensionBesideTheExecutableUnlessOverridden) {
  ::unsetenv("PLOVERN_EXTENSION_DIR");
  EXPECT_EQ(*carried_extension_folder(), *resource_folder() / "extension");
  ::setenv("PLOVERN_EXTENSION_DIR", "/srv/stand-in", 1);
  auto found = carried_extension_folder();
  ::unsetenv("PLOVERN_EXTENSION_DIR");
  // A development build takes the override as it stands, without checking that the folder exists;
  // a release build must ignore it.
  if constexpr (build::dev_build)
    EXPECT_EQ(*found, "/srv/stand-in");
  else
    EXPECT_EQ(*found, *resource_folder() / "extension");
}

}  // namespace
}  // namespace plovern_lib::platform

/*
 * Runs the Chrome host registration on temporary configuration folders and reads back what it
 * wrote. The cases go from no browser, through two browsers in different states of set-up, to a
 * target that can't be replaced.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/app/setup.h"
#include "desktop/platform/paths.h"
#include "testing/test_folder.h"
#include "json/json.h"

namespace plovern_lib {
namespace {

// A file that can't be opened reads as an empty string, so a missing manifest shows up as a failed
// parse or comparison in the caller.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ChromeHostManifest, WrittenIntoEachBrowserTheUserHas) {
  testing::TestFolder config;
  // Nothing to register with: no browser, nothing written, no failure.
  ASSERT_TRUE(write_chrome_host_manifest_in(config.path()));
  // The configuration folder itself must stay empty: registering may not create a folder for a
  // browser the user lacks.
  EXPECT_TRUE(std::filesystem::is_empty(config.path()));

  std::filesystem::create_directories(config.path() / "google-chrome" / "NativeMessagingHosts");
  // Unlike Chrome's, this folder has no NativeMessagingHosts inside, so the write has to create
  // it.
  std::filesystem::create_directories(config.path() / "chromium");
  const auto chrome = config.path() / "google-chrome" / "NativeMessagingHosts" / "net.tamrick.plovern.json";
  // Invalid old content shows that an existing manifest is replaced whole, without needing to be
  // parsed.
  std::ofstream(chrome) << "old and broken";
  ASSERT_TRUE(write_chrome_host_manifest_in(config.path()));
  const auto manifest = plovern_core::json::Json::parse(slurp(chrome));
  EXPECT_EQ(manifest["name"], "net.tamrick.plovern");
  EXPECT_EQ(manifest["path"], platform::executable_path()->string());
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_TRUE(manifest["allowed_origins"][0].get<std::string>().starts_with("chrome-extension://"));
  EXPECT_EQ(slurp(config.path() / "chromium" / "NativeMessagingHosts" / "net.tamrick.plovern.json"),
            slurp(chrome));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(chrome.parent_path()), {}), 1);

  // A folder in the manifest's place cannot be replaced: the failure is named.
  testing::TestFolder blocked;
  // The "x" inside keeps the folder from being empty.
  std::filesystem::create_directories(blocked.path() / "chromium" / "NativeMessagingHosts" /
                                      "net.tamrick.plovern.json" / "x");
  EXPECT_EQ(write_chrome_host_manifest_in(blocked.path()).error(), "could not register the Chrome host");
}

}  // namespace
}  // namespace plovern_lib

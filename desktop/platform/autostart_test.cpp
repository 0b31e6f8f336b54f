/*
 * Checks a LoginItem against a real entry file in a temporary folder: switching it on and off,
 * reading one the user hid, and the quoting used for its Exec line.
 */
#include "desktop/platform/autostart.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_folder.h"

namespace plovern_lib::platform {
namespace {

TEST(LoginItem, TurnsTheAutostartEntryOnAndOff) {
  testing::TestFolder folder;
  LoginItem item(folder.path() / "autostart" / "net.tamrick.plovern.desktop", "/opt/Plo vern/plovern");
  EXPECT_FALSE(*item.is_enabled());
  ASSERT_TRUE(item.enable());
  EXPECT_TRUE(*item.is_enabled());
  std::ifstream file(item.entry());
  std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(text.find("Exec=\"/opt/Plo vern/plovern\" --hidden\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  ASSERT_TRUE(item.disable());
  EXPECT_FALSE(*item.is_enabled());
  EXPECT_TRUE(item.disable());  // nothing to remove is no failure
}

TEST(LoginItem, AnEntryTheUserHidIsOff) {
  testing::TestFolder folder;
  LoginItem item(folder.path() / "x.desktop", "/bin/plovern");
  // The entry file exists here, so its presence alone must not count as enabled.
  std::ofstream(item.entry()) << "[Desktop Entry]\nHidden=true\n";
  EXPECT_FALSE(*item.is_enabled());
}

TEST(LoginItem, ExecArgumentsAreQuoted) {
  EXPECT_EQ(quote_exec_argument("/a b/c"), "\"/a b/c\"");
  // Inside the quotes a double quote, dollar, backtick and backslash each gain a backslash, while
  // a percent sign is doubled.
  EXPECT_EQ(quote_exec_argument("/a\"$`\\%"), "\"/a\\\"\\$\\`\\\\%%\"");
}

}  // namespace
}  // namespace plovern_lib::platform

#include "desktop/shell/gtk_module.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_folder.h"

namespace plovern_lib::shell {
namespace {

TEST(GtkModule, ShellOnlyFromAModuleOfThisBuild) {
  const auto context = make_app_context(AssetSet::embedded());
  testing::TestFolder folder;
  struct Case {
    std::string name;
    std::filesystem::path module;
    std::string failure;
  };
  std::ofstream(folder.path() / "broken.so") << std::string(4096, 'x');
  const Case cases[] = {
      {"missing", folder.path() / gtk_module_name, "cannot open shared object file"},
      {"broken", folder.path() / "broken.so", "invalid ELF header"},
      // The test program carries no module of its own to copy out.
      {"embedded", "", "this executable carries no window module"},
      // Any library without the module's entries stands for one of another build.
      {"another library", "libz.so.1",
       std::string("the window's module is of version \"\", not ") + std::string(app_version)},
  };
  for (const auto& c : cases) {
    auto loaded = load_gtk_shell(context, folder.path() / "state.json", c.module);
    EXPECT_FALSE(loaded.shell) << c.name;
    EXPECT_NE(loaded.failure.find(c.failure), std::string::npos) << c.name << ": " << loaded.failure;
  }
  EXPECT_TRUE(embedded_gtk_module().empty());
}

}  // namespace
}  // namespace plovern_lib::shell

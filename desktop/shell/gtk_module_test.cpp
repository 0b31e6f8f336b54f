#include "desktop/shell/gtk_module.h"

#include <gtest/gtest.h>

#include "desktop/test_folder.h"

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
  const Case cases[] = {
      {"missing", folder.path() / gtk_module_name, "cannot open shared object file"},
      // Any library without the module's entries stands for one of another build.
      {"another library", "libz.so.1",
       std::string("the window's module is of version \"\", not ") + std::string(app_version)},
  };
  for (const auto& c : cases) {
    auto loaded = load_gtk_shell(context, folder.path() / "state.json", c.module);
    EXPECT_FALSE(loaded.shell) << c.name;
    EXPECT_NE(loaded.failure.find(c.failure), std::string::npos) << c.name << ": " << loaded.failure;
  }
  EXPECT_EQ(gtk_module_path().filename(), gtk_module_name);
}

}  // namespace
}  // namespace plovern_lib::shell

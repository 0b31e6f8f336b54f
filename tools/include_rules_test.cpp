// Holds the floors of the tree: every #include goes down, never up. The rules
// are data: a folder and the folders it may not include. A new folder of
// desktop/ adds its line here (a test below fails until it does).
//
// Run with the source tree's root as the first argument.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path source_root;

struct Rule {
  std::string folder;
  std::vector<std::string> may_not_include;
};

const std::vector<std::string> entry_floors = {"desktop/state", "desktop/commands", "desktop/mcp",
                                               "desktop/app", "desktop/shell"};
const std::vector<std::string> subsystem_floors = {"desktop/remote",    "desktop/monitor", "desktop/writer",
                                                   "desktop/knowledge", "desktop/skills",  "desktop/agent",
                                                   "desktop/backup",    "desktop/differ"};

// Base folders may include neither the subsystems nor anything above them.
std::vector<std::string> above_base() {
  std::vector<std::string> all = entry_floors;
  all.insert(all.end(), subsystem_floors.begin(), subsystem_floors.end());
  return all;
}

std::vector<Rule> tree_rules() {
  std::vector<Rule> rules = {
      {"packages/core", {"desktop", "testing"}},
      {"desktop/state", {"desktop/commands", "desktop/mcp", "desktop/app"}},
      {"desktop/commands", {"desktop/app"}},
      {"desktop/mcp", {"desktop/app"}},
  };
  for (const auto& folder : subsystem_floors) rules.push_back({folder, entry_floors});
  for (const char* folder : {"account", "analytics", "checks", "companies", "leads", "pictures", "priority",
                             "schedule", "scheme", "unfurl", "updater", "uploads"})
    rules.push_back({std::string("desktop/") + folder, entry_floors});
  for (const char* folder : {"cloud", "apify", "fetch", "db", "log", "models", "platform", "tasks"})
    rules.push_back({std::string("desktop/") + folder, above_base()});
  return rules;
}

// The upper floors themselves: named so that every folder has a line.
const std::set<std::string> top_floors = {"desktop/app", "desktop/shell"};

bool is_test_file(const std::string& name) {
  // Tests of a lower folder may drive it through the entry points above it;
  // the rules bind what the program is built from.
  return name.ends_with("_test.cpp") || name.starts_with("test_") || name.ends_with("_fixture.h") ||
         name.ends_with("_test_support.h") || name.ends_with("_test.inc");
}

struct Upward {
  std::string file;
  int line = 0;
  std::string included;
};

bool within(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

std::vector<Upward> find_upward_includes(const fs::path& root, const std::vector<Rule>& rules) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Upward> found;
  for (const char* top : {"packages", "desktop"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
      if (is_test_file(entry.path().filename().string())) continue;
      const std::string relative = entry.path().lexically_relative(root).generic_string();
      std::vector<const Rule*> applying;
      for (const auto& rule : rules)
        if (within(relative, rule.folder)) applying.push_back(&rule);
      if (applying.empty()) continue;
      std::ifstream in(entry.path());
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        std::smatch match;
        if (!std::regex_search(text, match, include)) continue;
        const std::string target = match[1];
        for (const Rule* rule : applying)
          for (const auto& banned : rule->may_not_include)
            if (within(target, banned)) found.push_back({relative, number, target});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const Upward& a, const Upward& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  return found;
}

std::string describe(const std::vector<Upward>& found) {
  std::string text;
  for (const auto& u : found)
    text += u.file + ":" + std::to_string(u.line) + " includes " + u.included + "\n";
  return text;
}

TEST(IncludeRules, NoIncludeGoesUp) {
  const auto found = find_upward_includes(source_root, tree_rules());
  EXPECT_TRUE(found.empty()) << describe(found);
}

// A planted row that the tree breaks today shows that the check finds what
// it is meant to: the state does include the cloud client.
TEST(IncludeRules, APlantedRuleIsBroken) {
  auto rules = tree_rules();
  rules.push_back({"desktop/state", {"desktop/cloud"}});
  const auto found = find_upward_includes(source_root, rules);
  ASSERT_FALSE(found.empty());
  for (const auto& u : found) {
    EXPECT_TRUE(u.file.starts_with("desktop/state/")) << u.file;
    EXPECT_TRUE(u.included.starts_with("desktop/cloud/")) << u.included;
  }
}

TEST(IncludeRules, EveryFolderHasItsLine) {
  std::set<std::string> named(top_floors);
  for (const auto& rule : tree_rules()) named.insert(rule.folder);
  for (const auto& entry : fs::directory_iterator(source_root / "desktop")) {
    if (!entry.is_directory()) continue;
    const std::string folder = "desktop/" + entry.path().filename().string();
    EXPECT_TRUE(named.contains(folder)) << folder << " needs its line in the include rules";
  }
}

// The root of desktop/ holds the entry and the result alias; every other
// file lives in the folder of its floor.
TEST(IncludeRules, TheDesktopRootHoldsOnlyTheEntry) {
  for (const auto& entry : fs::directory_iterator(source_root / "desktop")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const auto name = entry.path().filename().string();
    EXPECT_TRUE(name == "main.cpp" || name == "result.h") << name;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: %s SOURCE_ROOT\n", argv[0]);
    return 2;
  }
  source_root = argv[1];
  return RUN_ALL_TESTS();
}

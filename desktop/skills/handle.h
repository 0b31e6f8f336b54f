#pragma once

// "skills" and "scratch" of the account's data folder.

#include <filesystem>

namespace plovern_lib {

struct SkillsStore {
  std::filesystem::path skills, scratch;
};

}  // namespace plovern_lib

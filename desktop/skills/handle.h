#pragma once

// The skills mirror: "skills" and "scratch" of the account's data folder,
// the organisation's list as the last pass read it, and the lock one pass
// holds from its start to its end.

#include <filesystem>
#include <mutex>
#include <vector>

#include "desktop/tasks/keyed_gate.h"
#include "skills/skill.h"

namespace plovern_lib {

struct SkillsStore {
  SkillsStore() = default;
  SkillsStore(std::filesystem::path folder_, std::filesystem::path scratch_)
      : folder(std::move(folder_)), scratch(std::move(scratch_)) {}

  const std::filesystem::path folder;   // the mirror
  const std::filesystem::path scratch;

  std::vector<plovern_core::skills::Skill> listed() const {
    std::lock_guard lock(skills_mutex);
    return skills;
  }
  void replace_listed(std::vector<plovern_core::skills::Skill> list) const {
    std::lock_guard lock(skills_mutex);
    skills = std::move(list);
  }

  // Held by one mirror pass at a time, across its requests; a waiter's stop
  // token ends its wait.
  // The store is shared by const reference; the list and this lock are the
  // only parts of it that change, each under its own guard.
  mutable tasks::KeyedGate mirror_lock{tasks::KeyedGate::Kind::plain_lock};

 private:
  mutable std::mutex skills_mutex;  // guards skills, held only to copy or replace it
  mutable std::vector<plovern_core::skills::Skill> skills;
};

}  // namespace plovern_lib

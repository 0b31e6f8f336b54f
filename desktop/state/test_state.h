#pragma once

// An application state for tests: the given cloud client and change
// notifier, a writer and a differ handle, the other services empty.

#include <memory>

#include "desktop/state/app_state.h"

namespace plovern_lib::testing {

inline std::shared_ptr<AppState> make_test_state(std::shared_ptr<CloudClient> cloud,
                                                 ChangeNotifier notify_changed = {},
                                                 std::shared_ptr<SkillsStore> skills = std::make_shared<SkillsStore>()) {
  Workers workers{.writer = std::make_shared<WriterHandle>(), .differ = std::make_shared<DifferHandle>()};
  auto state = std::make_shared<AppState>(nullptr, std::make_shared<MonitorHandle>(),
                                          std::make_shared<KnowledgeStore>(), std::move(skills),
                                          std::move(notify_changed), std::move(workers), nullptr, fs::path(),
                                          fs::path(), "0.0.0", nullptr, std::move(cloud));
  state->diff_progress = std::make_shared<DiffProgressSlot>();
  return state;
}

}  // namespace plovern_lib::testing

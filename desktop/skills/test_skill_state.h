#pragma once

// A signed-in state whose skills store lies in a temporary folder, with the
// stand-in cloud listing one skill "pdf" (id "s.1", version "v1"). For tests only.

#include <filesystem>

#include "desktop/remote/test_cards.h"
#include "desktop/skills/test_skills.h"
#include "desktop/state/changes.h"
#include "desktop/state/test_state.h"

namespace plovern_lib::skills::testing {

inline const std::string skills_org = plovern_lib::testing::cards::dotted_org;

class SkillStateTest : public plovern_lib::testing::cards::DottedOrgTest {
 protected:
  void SetUp() override {
    DottedOrgTest::SetUp();
    std::filesystem::create_directories(store->folder);
    state = plovern_lib::testing::make_test_state(
        cloud,
        make_change_notifier([this](std::string_view event, Json payload) {
          std::lock_guard lock(mutex);
          told.push_back(std::string(event) + " " + payload.dump());
        }),
        store);
    server.on("GET", skills_org + "/skills", plovern_testing::Reply::json(200, skills_json({pdf_json})));
    server.on("GET", skills_org + "/skills/s%2E1/versions/v1",
              plovern_testing::Reply::text(200, skill_archive("pdf"), "application/zip"));
  }
  // "METHOD target" of every request since `before`.
  std::vector<std::string> sent_since(std::size_t before) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests_since(before)) out.push_back(r.method + " " + r.target);
    return out;
  }

  std::string pdf_json = skill_json("s.1", "pdf", "v1");
  plovern_lib::testing::TestFolder data;
  std::shared_ptr<SkillsStore> store =
      std::make_shared<SkillsStore>(data.path() / "skills", data.path() / "scratch");
};

}  // namespace plovern_lib::skills::testing

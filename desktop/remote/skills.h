#pragma once

// The organisation's skills on the cloud server: the list, one version's
// archive, the upload of a zipped folder, turning one on or off, removing one.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "skills/skill.h"

namespace plovern_lib::remote {

using plovern_core::skills::Skill;

// GET /skills, shared with identical requests in flight, in the server's order.
Result<std::vector<Skill>> get_org_skills(const cloud::OrgSession& session, std::stop_token stop = {});

// The archive's bytes, or none when the server has no such version.
Result<std::optional<std::string>> fetch_skill_version_zip(const cloud::OrgSession& session, std::string_view id,
                                                           std::string_view version, std::stop_token stop = {});

struct SkillUpload {
  std::string path;  // "/skills" or "/skills/{id}/versions", ids encoded
  plovern_core::skills::Frontmatter front;
  plovern_core::skills::Source source = plovern_core::skills::Source::upload;
  std::optional<std::string> source_url;
  bool scripts = false;
  std::string archive;
};

// The upload's path and query, as sent after "/v1/orgs/{org}".
std::string skill_upload_target(const SkillUpload& upload);

// POST of the zip as a new skill or a new version; the saved skill.
Result<Skill> upload_skill_version(const cloud::OrgSession& session, SkillUpload upload, std::stop_token stop = {});

// PUT /skills/{id} {"enabled": …}: the skill as saved, or none for a 404.
Result<std::optional<Skill>> put_skill_enabled(const cloud::OrgSession& session, std::string_view id, bool enabled,
                                               std::stop_token stop = {});

// DELETE /skills/{id}: true when removed, false for a 404.
Result<bool> send_delete_skill(const cloud::OrgSession& session, std::string_view id, std::stop_token stop = {});

}  // namespace plovern_lib::remote

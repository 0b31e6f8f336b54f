/*
 * Lists, downloads, uploads, switches and deletes the org's skills on the server. JSON calls go
 * through the org helpers, which take a path inside the org. The zip calls build the full path
 * themselves, use the client's connection directly and so must also pass failures to
 * forget_session_if_signed_out. An id that cannot form a path is answered like a skill that does
 * not exist, without a request.
 */
#include "desktop/remote/skills.h"

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote {

namespace json = plovern_core::json;
using cloud::PathBuilder;

Result<std::vector<Skill>> get_org_skills(const cloud::OrgSession& session, std::stop_token stop) {
  auto listed = cloud::get_org_json<plovern_core::skills::Skills>(session, "/skills", stop);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->skills);
}

Result<std::optional<std::string>> fetch_skill_version_zip(const cloud::OrgSession& session, std::string_view id,
                                                           std::string_view version, std::stop_token stop) {
  auto area = PathBuilder().word("skills").id(id).word("versions").id(version).build();
  // None stands for "no such version", whether the id cannot be written in a path or the server
  // answers not found.
  if (!area) return std::optional<std::string>{};
  auto path = cloud::org_path(session.org, *area);
  // An unusable org is an error and not none, since it says nothing about whether the version
  // exists.
  if (!path) return std::unexpected(cloud::detail::unusable_org().text);
  auto got = cloud::fetch_cloud_bytes(session.client->connection(), *path, session.token, std::nullopt, stop);
  if (got) return std::optional<std::string>(std::move(got->bytes));
  // Tested before the session check and before the error is moved from, because a missing version
  // is a normal answer here.
  if (got.error().kind == cloud::CloudErrorKind::not_found) return std::optional<std::string>{};
  // The check takes an expected, so the error is wrapped in one without a value. It holds an error
  // in every case, which is why failed.error() is read without a test.
  auto failed = cloud::forget_session_if_signed_out(
      *session.client, session.token, std::expected<void, cloud::CloudError>(std::unexpect, std::move(got.error())));
  return std::unexpected(std::move(failed.error()));
}

// The request body is the zip alone, so everything else about the skill travels in the query.
std::string skill_upload_target(const SkillUpload& upload) {
  const auto& f = upload.front;
  return cloud::build_query_string(
      upload.path, {{"name", f.name},
                    {"description", f.description},
                    {"license", f.license},
                    {"compatibility", f.compatibility},
                    {"source", json::to_json(upload.source).get<std::string>()},
                    {"sourceUrl", upload.source_url},
                    {"scripts", std::string(upload.scripts ? "true" : "false")}});
}

// Taking the upload by value lets the archive be moved into the request instead of copied. After
// that move `upload.archive` must not be read again.
Result<Skill> upload_skill_version(const cloud::OrgSession& session, SkillUpload upload, std::stop_token stop) {
  auto path = cloud::org_path(session.org, skill_upload_target(upload));
  if (!path) return std::unexpected(cloud::detail::unusable_org().text);
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::upload_cloud_json<Skill>(session.client->connection(), cloud::Method::post, *path, session.token,
                                      "application/zip", std::move(upload.archive), {}, stop));
}

Result<std::optional<Skill>> put_skill_enabled(const cloud::OrgSession& session, std::string_view id, bool enabled,
                                               std::stop_token stop) {
  auto path = PathBuilder().word("skills").id(id).build();
  // None means there is no such skill to switch, as distinct from a request that failed.
  if (!path) return std::optional<Skill>{};
  return cloud::put_org_json_or_none<Skill>(session, *path, json::Json{{"enabled", enabled}}, stop);
}

// False means there was nothing to delete, which is not an error.
Result<bool> send_delete_skill(const cloud::OrgSession& session, std::string_view id, std::stop_token stop) {
  auto path = PathBuilder().word("skills").id(id).build();
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

}  // namespace plovern_lib::remote

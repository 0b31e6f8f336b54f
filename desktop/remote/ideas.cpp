#include "desktop/remote/ideas.h"

#include "desktop/cloud/requests.h"

namespace plovern_lib::remote::ideas {

Result<std::optional<Idea>> fetch_idea(const cloud::OrgSession& session, std::string_view id,
                                       std::stop_token stop) {
  auto path = cloud::PathBuilder().word("ideas").id(id).build();
  if (!path) return std::optional<Idea>{};
  return cloud::get_org_json_or_none<Idea>(session, *path, stop);
}

Result<std::optional<Idea>> put_idea_call(const cloud::OrgSession& session, std::string_view area_path,
                                          plovern_core::json::Json body, std::stop_token stop) {
  return cloud::put_org_json_or_none<Idea>(session, area_path, std::move(body), stop);
}

Result<std::vector<IdeaGroup>> request_groups(const cloud::OrgSession& session, cloud::Method method,
                                              std::string_view area_path, OptionalBody body,
                                              std::stop_token stop) {
  auto read = cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::request_org_json<plovern_core::ideas::Groups>(session, method, area_path, std::move(body), stop));
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(read->groups);
}

std::expected<ContentTag, cloud::CloudError> request_content_tag(const cloud::OrgSession& session,
                                                                 cloud::Method method, std::string_view area_path,
                                                                 OptionalBody body, std::stop_token stop) {
  return cloud::request_org_json<ContentTag>(session, method, area_path, std::move(body), stop);
}

std::expected<IdeaGroup, cloud::CloudError> request_idea_group(const cloud::OrgSession& session,
                                                               cloud::Method method, std::string_view area_path,
                                                               OptionalBody body, std::stop_token stop) {
  return cloud::request_org_json<IdeaGroup>(session, method, area_path, std::move(body), stop);
}

std::expected<IdeaComment, cloud::CloudError> request_idea_comment(const cloud::OrgSession& session,
                                                                   cloud::Method method,
                                                                   std::string_view area_path, OptionalBody body,
                                                                   std::stop_token stop) {
  return cloud::request_org_json<IdeaComment>(session, method, area_path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::ideas

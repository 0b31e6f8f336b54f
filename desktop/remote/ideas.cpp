/*
 * Builds the board's request paths and sends its calls, reading each answer into a typed record. A
 * caller gets a path from one of the path functions, checks that there is one, and hands it to a
 * request function with the method and body. Functions returning `Result` have already turned a
 * failure into a sentence, while those returning `CloudError` leave its kind for the caller to act
 * on. Nothing is kept between calls: the session comes in with each one.
 */
#include "desktop/remote/ideas.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::ideas::NewIdea);
PLOVERN_JSON_CODEC(plovern_lib::remote::ideas::IdeaChange);
PLOVERN_JSON_CODEC(plovern_lib::remote::ideas::Tags);
}  // namespace plovern_core::json

namespace plovern_lib::remote::ideas {

namespace {
// `area` is a fixed word from this code and only `id` comes from outside, so `id` alone decides
// whether there is a path: ("ideas", "a1") gives `/ideas/a1`.
std::optional<std::string> one_segment(std::string_view area, std::string_view id) {
  return cloud::PathBuilder().word(area).id(id).build();
}
}  // namespace

std::optional<std::string> idea_path(std::string_view id) {
  return one_segment("ideas", id);
}

std::optional<std::string> idea_place_path(std::string_view id) {
  // An unusable id in the middle makes the whole path none, so a shorter path that would reach
  // another resource is never built.
  return cloud::PathBuilder().word("ideas").id(id).word("place").build();
}

std::optional<std::string> idea_comments_path(std::string_view id) {
  return cloud::PathBuilder().word("ideas").id(id).word("comments").build();
}

std::optional<std::string> idea_comment_page_path(std::string_view id, const std::optional<std::string>& from,
                                                  std::uint32_t limit) {
  // An absent `from` leaves its parameter out, which asks for the first page: id "i1" with limit
  // 50 gives `/ideas/i1/comments?limit=50`, and from "c9" puts `from=c9&` before the limit.
  return cloud::PathBuilder()
      .word("ideas")
      .id(id)
      .word("comments")
      .query("from", from)
      .query("limit", std::to_string(limit))
      .build();
}

std::optional<std::string> idea_comment_path(std::string_view id) {
  // A comment is reached by its own id, so the caller needs no idea id here.
  return one_segment("idea-comments", id);
}

std::optional<std::string> idea_group_path(std::string_view id) {
  return one_segment("idea-groups", id);
}

std::optional<std::string> content_tag_path(std::string_view id) {
  return one_segment("content-tags", id);
}

std::expected<IdeaCommentPage, cloud::CloudError> request_idea_comment_page(const cloud::OrgSession& session,
                                                                          std::string_view area_path,
                                                                          std::stop_token stop) {
  return cloud::request_org_json<IdeaCommentPage>(session, cloud::Method::get, area_path, std::nullopt, stop);
}

std::expected<std::vector<ContentTag>, cloud::CloudError> request_content_tags(const cloud::OrgSession& session,
                                                                              std::stop_token stop) {
  auto read = cloud::request_org_json<Tags>(session, cloud::Method::get, "/content-tags", std::nullopt, stop);
  if (!read) return std::unexpected(std::move(read.error()));
  // The explicit move matters: `tags` is a member of a local, which a plain return would copy.
  return std::move(read->tags);
}

Result<std::optional<Idea>> fetch_idea(const cloud::OrgSession& session, std::string_view id,
                                       std::stop_token stop) {
  auto path = idea_path(id);
  // The typed empty optional makes this a success holding no idea, so callers treat an impossible
  // id just like one the server does not know.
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
  // The request runs first, as the argument, and its finished outcome is then checked for a 401.
  // `session.client` is dereferenced here, so it must not be null.
  auto read = cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::request_org_json<plovern_core::ideas::Groups>(session, method, area_path, std::move(body), stop));
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(read->groups);
}

std::expected<ContentTag, cloud::CloudError> request_content_tag(const cloud::OrgSession& session,
                                                                 cloud::Method method, std::string_view area_path,
                                                                 OptionalBody body, std::stop_token stop) {
  // The answer is read as one `ContentTag`, so this suits only calls that answer with the tag
  // itself.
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

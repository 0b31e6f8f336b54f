/*
 * Sends the requests that read and change the tags on leads and companies. Functions that return a
 * CloudError leave the sign-out and the wording of failures to their callers, while those that
 * return a Result give an error ready to show. The subject, lead or company, picks the path.
 */
#include "desktop/remote/tagging.h"

#include <fmt/format.h>

#include "desktop/cloud/requests.h"
#include "desktop/remote/tags.h"
#include "json/record.h"

namespace plovern_lib::remote::tagging {

std::expected<models::tagging::SubjectTag, cloud::CloudError> send_subject_tag_request(
    const cloud::OrgSession& session, cloud::Method method, const cloud::PathBuilder& path,
    std::optional<plovern_core::json::Json> body, std::stop_token stop) {
  auto built = path.build();
  if (!built) return std::unexpected(cloud::CloudError::not_found("no such tag"));
  return cloud::request_org_json<models::tagging::SubjectTag>(session, method, *built, std::move(body), stop);
}

std::expected<models::leads::Lead, cloud::CloudError> request_lead(
    const cloud::OrgSession& session, cloud::Method method, const cloud::PathBuilder& path,
    std::optional<plovern_core::json::Json> body, std::stop_token stop) {
  auto built = path.build();
  // An id that can't form a path is reported with the same error kind as a lead the server lacks,
  // so callers need a single branch for both.
  if (!built) return std::unexpected(cloud::CloudError::not_found("no such lead"));
  return cloud::request_org_json<models::leads::Lead>(session, method, *built, std::move(body), stop);
}

using plovern_core::tagging::Subject;

Result<std::vector<models::tagging::SubjectTag>> fetch_subject_tags(const cloud::OrgSession& session,
                                                                    Subject subject, std::stop_token stop) {
  // The subject's word fills the gap, so "lead" gives /lead-tags.
  const std::string path = fmt::format("/{}-tags", plovern_core::tagging::word(subject));
  auto got = cloud::get_org_json<models::tags::TagsOf<models::tagging::SubjectTag>>(session, path, stop);
  if (!got) return std::unexpected(std::move(got.error()));
  // The list is a member of the decoded wrapper, so without the move it would be copied.
  return std::move(got->tags);
}

Result<models::tagging::Retagged> send_retag(const cloud::OrgSession& session, Subject subject,
                                             plovern_core::json::Json body, std::stop_token stop) {
  // The plural "companies" can't be made by adding to the word "company", so the paths are written
  // out. Any subject other than lead takes the company path.
  const std::string path = subject == Subject::lead ? "/leads/tags" : "/companies/tags";
  return cloud::post_org_json<models::tagging::Retagged>(session, path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::tagging

/*
 * Sends requests about line annotations and their replies on an organisation session and decodes
 * the answers into Annotation and Reply. A caller first builds a path with one of the path
 * functions, checks that it got one, then passes it to a request function. Two of the request
 * functions hand back the raw CloudError; request_annotation builds on request_new_annotation and
 * turns its failures into a Result.
 */
#include "desktop/remote/annotations.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/worded.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::annotations::NewAnnotation);

namespace plovern_lib::remote::annotations {

using cloud::CloudError;
using cloud::PathBuilder;
using plovern_core::json::Json;

std::expected<Annotation, CloudError> request_new_annotation(const cloud::OrgSession& session,
                                                             cloud::Method method, std::string_view path,
                                                             std::optional<Json> body, std::stop_token stop) {
  return cloud::request_org_json<Annotation>(session, method, path, std::move(body), stop);
}

Result<std::optional<Annotation>> request_annotation(const cloud::OrgSession& session, std::string_view path,
                                                     Json body, std::stop_token stop) {
  // The body is handed over by move, so it can't be used again after this call.
  auto outcome = request_new_annotation(session, cloud::Method::put, path, std::move(body), stop);
  // This has to come before take_answer, which would turn a 404 into an error like the others. The
  // result is a success holding an empty optional, so a caller tests twice: first for an error,
  // then for an annotation.
  if (!outcome && outcome.error().kind == cloud::CloudErrorKind::not_found) return std::optional<Annotation>{};
  auto annotation = take_answer(session, std::move(outcome));
  if (!annotation) return std::unexpected(std::move(annotation.error()));
  return std::optional<Annotation>(std::move(*annotation));
}

std::expected<Reply, CloudError> request_annotation_reply(const cloud::OrgSession& session, cloud::Method method,
                                                          std::string_view path, std::optional<Json> body,
                                                          std::stop_token stop) {
  return cloud::request_org_json<Reply>(session, method, path, std::move(body), stop);
}

// The number goes in as decimal text. For repository r1 and pull request 7 the segments are
// repositories, r1, pulls, 7, annotations.
std::optional<std::string> pull_annotations_path(std::string_view repository_id, std::uint32_t number) {
  return PathBuilder()
      .word("repositories")
      .id(repository_id)
      .word("pulls")
      .word(std::to_string(number))
      .word("annotations")
      .build();
}

std::optional<std::string> annotation_path(std::string_view id) {
  return PathBuilder().word("annotations").id(id).build();
}

std::optional<std::string> annotation_resolved_path(std::string_view id) {
  return PathBuilder().word("annotations").id(id).word("resolved").build();
}

std::optional<std::string> annotation_replies_path(std::string_view id) {
  return PathBuilder().word("annotations").id(id).word("replies").build();
}

// A reply is addressed by its own id under a separate root, so the id of the annotation it belongs
// to isn't needed here.
std::optional<std::string> annotation_reply_path(std::string_view id) {
  return PathBuilder().word("annotation-replies").id(id).build();
}

}  // namespace plovern_lib::remote::annotations

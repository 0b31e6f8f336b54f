#pragma once

// Line annotations of a pull request and the replies in their threads, on
// the cloud server: the requests, and `NewAnnotation`, the lines to annotate
// as a caller gives them and as they are sent.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "annotations/annotation.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/connection.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::remote::annotations {

using plovern_core::annotations::Annotation;
using plovern_core::annotations::Annotations;
using plovern_core::annotations::Reply;
using plovern_core::annotations::Side;

struct NewAnnotation {
  std::string path;
  Side side = Side::head;
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::string commit;
  std::optional<std::string> body;
  bool operator==(const NewAnnotation&) const = default;
};

std::expected<Annotation, cloud::CloudError> request_new_annotation(
    const cloud::OrgSession& session, cloud::Method method, std::string_view path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});
// PUT: the annotation, none for a 404 (the caller words it), or the error's
// sentence (a 401 forgets the session first).
Result<std::optional<Annotation>> request_annotation(const cloud::OrgSession& session, std::string_view path,
                                                     plovern_core::json::Json body, std::stop_token stop = {});
std::expected<Reply, cloud::CloudError> request_annotation_reply(
    const cloud::OrgSession& session, cloud::Method method, std::string_view path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// The paths of the area; none for an id that cannot be a path segment.
std::optional<std::string> pull_annotations_path(std::string_view repository_id, std::uint32_t number);
std::optional<std::string> annotation_path(std::string_view id);
std::optional<std::string> annotation_resolved_path(std::string_view id);
std::optional<std::string> annotation_replies_path(std::string_view id);
std::optional<std::string> annotation_reply_path(std::string_view id);

}  // namespace plovern_lib::remote::annotations

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::annotations::NewAnnotation> = [] {
  using T = plovern_lib::remote::annotations::NewAnnotation;
  return record<T>(
      "plovern_lib::remote::annotations::NewAnnotation", closed,
      "Lines to annotate. In JSON: `{ \"path\": \"api/src/lib.rs\", \"side\": \"head\", \"startLine\": 40,\n"
      "\"endLine\": 42, \"commit\": \"9f3c1d2\", \"body\": \"Why twice?\" }`.",
      field("path", &T::path, required,
            "The changed file, by its path on the head (as list_pull_request_files lists it)."),
      field("side", &T::side, required,
            "\"head\" for lines after the change (kept or added, numbered as the head reads), \"base\" for\n"
            "lines taken out (numbered as the base reads)."),
      field("startLine", &T::start_line, required,
            "The first and last lines, both counted, from 1, at most 1,000 apart."),
      field("endLine", &T::end_line, required),
      field("commit", &T::commit, required,
            "The commit that side is at now: the pull request's head SHA for \"head\", its base SHA for\n"
            "\"base\" (list_pull_request_files' `headSha` and `baseSha`)."),
      field("body", &T::body, defaulted,
            "A comment in markdown, up to 10,000 characters; none to only highlight the lines."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::annotations::NewAnnotation);
}  // namespace plovern_core::json

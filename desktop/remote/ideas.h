#pragma once

// The Ideas board's requests: one idea read by its id, the PUTs that answer
// an idea, and the requests answering a content tag, the board's groups, one
// group or one comment. The calling operation builds the path (ids encoded)
// and the body, and words the outcome.

#include <expected>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "ideas/ideas.h"

namespace plovern_lib::remote::ideas {

using plovern_core::ideas::ContentTag;
using plovern_core::ideas::Idea;
using plovern_core::ideas::IdeaComment;
using plovern_core::ideas::IdeaGroup;
using OptionalBody = std::optional<plovern_core::json::Json>;

// GET /ideas/{id}: the idea, none when the server has none with that id (or
// the id cannot be one: nothing is sent), or the failure's sentence.
Result<std::optional<Idea>> fetch_idea(const cloud::OrgSession& session, std::string_view id,
                                       std::stop_token stop = {});
// PUT area_path with the body: the idea as it now is, none for a NotFound,
// or the failure's sentence (a 401 forgets).
Result<std::optional<Idea>> put_idea_call(const cloud::OrgSession& session, std::string_view area_path,
                                          plovern_core::json::Json body, std::stop_token stop = {});

// The board's groups left to right (the answer's `groups`), or the failure's
// sentence (a 401 forgets).
Result<std::vector<IdeaGroup>> request_groups(const cloud::OrgSession& session, cloud::Method method,
                                              std::string_view area_path, OptionalBody body = std::nullopt,
                                              std::stop_token stop = {});
// These keep the failure's kind: the calling operation words a NotFound and
// forgets the session on a 401 itself.
std::expected<ContentTag, cloud::CloudError> request_content_tag(const cloud::OrgSession& session,
                                                                 cloud::Method method, std::string_view area_path,
                                                                 OptionalBody body = std::nullopt,
                                                                 std::stop_token stop = {});
std::expected<IdeaGroup, cloud::CloudError> request_idea_group(const cloud::OrgSession& session,
                                                               cloud::Method method, std::string_view area_path,
                                                               OptionalBody body = std::nullopt,
                                                               std::stop_token stop = {});
std::expected<IdeaComment, cloud::CloudError> request_idea_comment(const cloud::OrgSession& session,
                                                                   cloud::Method method,
                                                                   std::string_view area_path,
                                                                   OptionalBody body = std::nullopt,
                                                                   std::stop_token stop = {});

}  // namespace plovern_lib::remote::ideas

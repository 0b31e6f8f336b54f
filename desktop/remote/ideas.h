#pragma once

// The Ideas board's requests: one idea read by its id, the PUTs that answer
// an idea, and the requests answering a content tag, the board's groups, one
// group or one comment. The calling operation builds the path (ids encoded)
// and the body, and words the outcome.

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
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
using plovern_core::ideas::IdeaCommentPage;
using OptionalBody = std::optional<plovern_core::json::Json>;

// The idea add_idea sends: every member written, `groupId` null for the
// board's first group.
struct NewIdea {
  std::string body;
  std::optional<std::string> group_id;
  std::vector<std::string> tag_ids;
  std::vector<std::string> ref_ids;
  bool operator==(const NewIdea&) const = default;
};

// What changes of an idea: only the parts given are written, each replacing
// the idea's whole value; the empty change keeps everything. Its group and
// place change only through a move.
struct IdeaChange {
  std::optional<std::string> body;
  std::optional<std::vector<std::string>> tag_ids;
  std::optional<std::vector<std::string>> ref_ids;
  bool operator==(const IdeaChange&) const = default;
};

// The organisation's content tags, by name, as the server wraps them.
struct Tags {
  std::vector<ContentTag> tags;
  bool operator==(const Tags&) const = default;
};

// The board's paths; none for an id that cannot be a path segment.
std::optional<std::string> idea_path(std::string_view id);
std::optional<std::string> idea_place_path(std::string_view id);
std::optional<std::string> idea_comments_path(std::string_view id);
// The threads' query: `from` when given, then `limit`.
std::optional<std::string> idea_comment_page_path(std::string_view id, const std::optional<std::string>& from,
                                                  std::uint32_t limit);
std::optional<std::string> idea_comment_path(std::string_view id);
std::optional<std::string> idea_group_path(std::string_view id);
std::optional<std::string> content_tag_path(std::string_view id);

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

std::expected<IdeaCommentPage, cloud::CloudError> request_idea_comment_page(const cloud::OrgSession& session,
                                                                          std::string_view area_path,
                                                                          std::stop_token stop = {});
std::expected<std::vector<ContentTag>, cloud::CloudError> request_content_tags(const cloud::OrgSession& session,
                                                                              std::stop_token stop = {});

}  // namespace plovern_lib::remote::ideas

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::ideas::NewIdea> = [] {
  using T = plovern_lib::remote::ideas::NewIdea;
  return record<T>(
      "plovern_lib::remote::ideas::NewIdea", closed,
      "An idea to add. In JSON:\n"
      "`{ \"body\": \"Why we hire slowly\", \"groupId\": null, \"tagIds\": [\"…\"], \"refIds\": [] }`.",
      field("body", &T::body, required,
            "Its text, in markdown: a few words or a whole outline, up to 20,000 characters."),
      field("groupId", &T::group_id, defaulted, null_as_default,
            "The group it goes on top of (an id from list_idea_groups); none for the board's first."),
      field("tagIds", &T::tag_ids, defaulted, "Its content tags (ids from list_content_tags), each once, at most 20."),
      field("refIds", &T::ref_ids, defaulted, "The refs that go with it (ids from list_refs), each once, at most 50."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::ideas::NewIdea);

template <>
inline constexpr auto description<plovern_lib::remote::ideas::IdeaChange> = [] {
  using T = plovern_lib::remote::ideas::IdeaChange;
  return record<T>("plovern_lib::remote::ideas::IdeaChange", closed,
                   "What changes of an idea: each part given replaces what it had, each left out stays.",
                   field("body", &T::body, optional, omit_when_absent),
                   field("tagIds", &T::tag_ids, optional, omit_when_absent),
                   field("refIds", &T::ref_ids, optional, omit_when_absent));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::ideas::IdeaChange);

template <>
inline constexpr auto description<plovern_lib::remote::ideas::Tags> = [] {
  using T = plovern_lib::remote::ideas::Tags;
  return record<T>("plovern_lib::remote::ideas::Tags", open, "The org's content tags, by name.",
                   field("tags", &T::tags, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::ideas::Tags);
}  // namespace plovern_core::json

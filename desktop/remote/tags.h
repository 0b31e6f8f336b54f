#pragma once

// The organisation's activity tags: what a post or comment is about.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::models::tags {

struct Tag {
  std::string id;
  std::string name;
  std::string description;
  std::optional<std::uint32_t> priority;  // 0 the highest; none while unranked
  std::int64_t created_at = 0;
  bool operator==(const Tag&) const = default;
};

// A list answer of tags, in the order they were added.
template <class T>
struct TagsOf {
  std::vector<T> tags;
};
using Tags = TagsOf<Tag>;

}  // namespace plovern_lib::models::tags

namespace plovern_lib::remote::tags {

using models::tags::Tag;

// GET /tags, in the server's order.
Result<std::vector<Tag>> fetch_tags(const cloud::OrgSession& session, std::stop_token stop = {});
// The ids of the ranked tags, by priority (stable), the highest first.
Result<std::vector<std::string>> fetch_tag_list(const cloud::OrgSession& session, std::stop_token stop = {});
std::vector<std::string> ranked_tag_ids(const std::vector<Tag>& tags);

// POST /tags {name, description}. A 401 forgets the session.
Result<Tag> send_new_tag(const cloud::OrgSession& session, const std::string& name,
                         const std::string& description, std::stop_token stop = {});
// PUT /tags/{id} {name, description}; "there is no such tag" for an id the
// path cannot take. A 401 forgets the session.
Result<Tag> send_tag_change(const cloud::OrgSession& session, const std::string& id, const std::string& name,
                            const std::string& description, std::stop_token stop = {});
// DELETE /tags/{id}: whether the server had it (false for an id that can
// name no tag, nothing sent).
Result<bool> send_delete_tag(const cloud::OrgSession& session, const std::string& id,
                             std::stop_token stop = {});
// PUT /tags/priority {"ids"}: the tags as they now stand.
Result<std::vector<Tag>> send_priority_tags(const cloud::OrgSession& session,
                                            const std::vector<std::string>& ids, std::stop_token stop = {});

// The window's forms.
std::string tag_to_json(const Tag& tag);
std::string serialize_tag_list(const std::vector<Tag>& tags);

}  // namespace plovern_lib::remote::tags

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::tags::Tag> = [] {
  using T = plovern_lib::models::tags::Tag;
  return record<T>(
      "plovern_lib::models::tags::Tag", open, "", field("id", &T::id, required),
      field("name", &T::name, required, "\"Job post\"; unique whatever its case."),
      field("description", &T::description, required,
            "What it means, which Claude follows to decide whether an activity gets it."),
      field("priority", &T::priority, optional,
            "Its place among the tags the user ranked by interest, 0 the highest; `None` when not\n"
            "ranked. Runs check first the leads whose posts carry the highest-ranked tag\n"
            "(src/priority)."),
      field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::tags::Tag);
template <class E>
inline constexpr auto description<plovern_lib::models::tags::TagsOf<E>> = [] {
  using T = plovern_lib::models::tags::TagsOf<E>;
  return record<T>("plovern_lib::models::tags::Tags", open, "", field("tags", &T::tags, required));
}();
}  // namespace plovern_core::json

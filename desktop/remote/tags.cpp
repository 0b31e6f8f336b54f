#include "desktop/remote/tags.h"

#include <algorithm>

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::tags::Tag);
}  // namespace plovern_core::json

namespace plovern_lib::remote::tags {

namespace json = plovern_core::json;

Result<std::vector<Tag>> fetch_tags(const cloud::OrgSession& session, std::stop_token stop) {
  auto got = cloud::get_org_json<models::tags::Tags>(session, "/tags", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->tags);
}

std::vector<std::string> ranked_tag_ids(const std::vector<Tag>& tags) {
  std::vector<const Tag*> ranked;
  for (const auto& tag : tags)
    if (tag.priority) ranked.push_back(&tag);
  std::ranges::stable_sort(ranked, {}, [](const Tag* t) { return *t->priority; });
  std::vector<std::string> ids;
  ids.reserve(ranked.size());
  for (const Tag* t : ranked) ids.push_back(t->id);
  return ids;
}

Result<std::vector<std::string>> fetch_tag_list(const cloud::OrgSession& session, std::stop_token stop) {
  auto tags = fetch_tags(session, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  return ranked_tag_ids(*tags);
}

std::string tag_to_json(const Tag& tag) {
  return json::to_text(tag);
}
std::string serialize_tag_list(const std::vector<Tag>& tags) {
  return json::to_text(tags);
}

}  // namespace plovern_lib::remote::tags

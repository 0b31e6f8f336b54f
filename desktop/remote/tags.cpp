/*
 * Reads, ranks, creates, changes and deletes the org's tags, and writes them as JSON text for the
 * window. Creating and changing share send_tag, and the calls that name one tag share tag_path, so
 * an id is checked in one place. List answers arrive wrapped in an object, which is taken off
 * before the tags are returned.
 */
#include "desktop/remote/tags.h"

#include <algorithm>

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
// Goes with the codec declaration in the header, where the description of Tag sets the JSON names
// and which members are required.
PLOVERN_JSON_CODEC(plovern_lib::models::tags::Tag);
}  // namespace plovern_core::json

namespace plovern_lib::remote::tags {

namespace json = plovern_core::json;

Result<std::vector<Tag>> fetch_tags(const cloud::OrgSession& session, std::stop_token stop) {
  auto got = cloud::get_org_json<models::tags::Tags>(session, "/tags", stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->tags);
}

// Unranked tags are left out. Tags a (priority 2), b (none), c (0) and d (2) give c, a, d: equal
// priorities keep their order in the input.
std::vector<std::string> ranked_tag_ids(const std::vector<Tag>& tags) {
  // Pointers into the caller's list spare copying whole tags while sorting; they hold only as long
  // as that list is unchanged.
  std::vector<const Tag*> ranked;
  for (const auto& tag : tags)
    if (tag.priority) ranked.push_back(&tag);
  // Dereferencing the priority needs no check here, because the loop above kept only tags that
  // have one.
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
// Writes the list itself, without the "tags" wrapper that the server's answers have.
std::string serialize_tag_list(const std::vector<Tag>& tags) {
  return json::to_text(tags);
}

namespace {

// Takes the path as an optional so that a failed tag_path can be passed straight in and is refused
// before anything is sent. Both name and description go into the body each time, so a caller
// changing one must pass the other's present value too.
Result<Tag> send_tag(const cloud::OrgSession& session, cloud::Method method,
                     const std::optional<std::string>& path, const std::string& name,
                     const std::string& description, std::stop_token stop) {
  if (!path) return std::unexpected(std::string("there is no such tag"));
  json::Json body = json::Json::object();
  body["name"] = name;
  body["description"] = description;
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::request_org_json<Tag>(session, method, *path, std::move(body), stop));
}

std::optional<std::string> tag_path(const std::string& id) {
  return cloud::PathBuilder().word("tags").id(id).build();
}

}  // namespace

Result<Tag> send_new_tag(const cloud::OrgSession& session, const std::string& name,
                         const std::string& description, std::stop_token stop) {
  return send_tag(session, cloud::Method::post, "/tags", name, description, stop);
}

Result<Tag> send_tag_change(const cloud::OrgSession& session, const std::string& id, const std::string& name,
                            const std::string& description, std::stop_token stop) {
  return send_tag(session, cloud::Method::put, tag_path(id), name, description, stop);
}

// An unusable id is an ordinary false here, while send_tag_change reports the same id as an error.
Result<bool> send_delete_tag(const cloud::OrgSession& session, const std::string& id, std::stop_token stop) {
  auto path = tag_path(id);
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

// The ids go out in the order given, and an empty list is still sent as a request.
Result<std::vector<Tag>> send_priority_tags(const cloud::OrgSession& session,
                                            const std::vector<std::string>& ids, std::stop_token stop) {
  json::Json body = json::Json::object();
  body["ids"] = ids;
  auto saved = cloud::put_org_json<models::tags::Tags>(session, "/tags/priority", std::move(body), stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  return std::move(saved->tags);
}

}  // namespace plovern_lib::remote::tags

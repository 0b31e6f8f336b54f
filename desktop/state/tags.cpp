#include "desktop/state/tags.h"

#include "desktop/cloud/requests.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "json/record.h"
#include "tagging/check.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;

namespace {

Json tag_body(const std::string& name, const std::string& description) {
  Json body = Json::object();
  body["name"] = name;
  body["description"] = description;
  return body;
}

Result<Tag> send_tag(AppState& state, cloud::Method method, const std::optional<std::string>& path,
                     const std::string& name, const std::string& description, std::stop_token stop) {
  if (auto problem = plovern_core::tagging::describe_tag_problem(name, description))
    return std::unexpected(std::move(*problem));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!path) return std::unexpected(std::string("there is no such tag"));
  auto sent = cloud::forget_session_if_signed_out(
      *state.cloud, session->token,
      cloud::request_org_json<Tag>(*session, method, *path, tag_body(name, description), stop));
  if (!sent) return sent;
  state.notify_changed({Topic::tags});
  return sent;
}

std::optional<std::string> tag_path(const std::string& id) {
  return cloud::PathBuilder().word("tags").id(id).build();
}

}  // namespace

Result<Tag> create_tag(AppState& state, const std::string& name, const std::string& description,
                       std::stop_token stop) {
  return send_tag(state, cloud::Method::post, "/tags", name, description, stop);
}

Result<Tag> save_tag_change(AppState& state, const std::string& id, const std::string& name,
                            const std::string& description, std::stop_token stop) {
  return send_tag(state, cloud::Method::put, tag_path(id), name, description, stop);
}

Result<bool> delete_tag(AppState& state, const std::string& id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto path = tag_path(id);
  // An id that can name no tag removes nothing, and nothing is sent.
  if (!path) return false;
  auto removed = cloud::delete_org_path(*session, *path, stop);
  if (!removed) return removed;
  leads_changed(state, {Topic::leads});
  return removed;
}

Result<std::vector<Tag>> save_priority_tags(AppState& state, const std::vector<std::string>& ids,
                                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  Json body = Json::object();
  body["ids"] = ids;
  auto saved = cloud::put_org_json<models::tags::Tags>(*session, "/tags/priority", std::move(body), stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  leads_changed(state, {Topic::leads});
  return std::move(saved->tags);
}

}  // namespace plovern_lib::state

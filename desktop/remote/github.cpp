/*
 * Sends the repository, layer and GitHub query requests, and builds their paths and bodies. Asking
 * and reading are two steps: the request functions hand back the CloudError untouched, so a caller
 * can look at its kind, and the take functions then turn that outcome into a value or a sentence
 * through take_answer. For one repository and for layers the caller picks method and path, so one
 * function serves several calls. Nothing is kept between calls.
 */
#include "desktop/remote/github.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/worded.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::github::Repositories);
PLOVERN_JSON_CODEC(plovern_lib::remote::github::NewLayer);

namespace plovern_lib::remote::github {

namespace json = plovern_core::json;
using cloud::CloudError;
using cloud::PathBuilder;
using json::Json;

std::expected<Repositories, CloudError> request_repositories(const cloud::OrgSession& session,
                                                             std::stop_token stop) {
  return cloud::request_org_json<Repositories>(session, cloud::Method::get, "/repositories", std::nullopt, stop);
}

std::expected<Repository, CloudError> request_repository(const cloud::OrgSession& session, cloud::Method method,
                                                         std::string_view path, std::optional<Json> body,
                                                         std::stop_token stop) {
  // The answer must read as a Repository whatever the method, so a call answered with another
  // shape cannot go through here.
  return cloud::request_org_json<Repository>(session, method, path, std::move(body), stop);
}

Result<Repository> take_repository_answer(const cloud::OrgSession& session,
                                          std::expected<Repository, CloudError> outcome) {
  return take_answer(session, std::move(outcome));
}

std::expected<Layers, CloudError> request_layers(const cloud::OrgSession& session, cloud::Method method,
                                                 std::string_view path, std::optional<Json> body,
                                                 std::stop_token stop) {
  return cloud::request_org_json<Layers>(session, method, path, std::move(body), stop);
}

Result<std::vector<Layer>> take_list_answer(const cloud::OrgSession& session,
                                            std::expected<Layers, CloudError> outcome) {
  // Takes the outcome over and unwraps the record to its bare list; a failure keeps the sentence
  // take_answer gave it.
  auto layers = take_answer(session, std::move(outcome));
  if (!layers) return std::unexpected(std::move(layers.error()));
  return std::move(layers->layers);
}

std::expected<Json, CloudError> post_github_query(const cloud::OrgSession& session, Json body,
                                                 std::stop_token stop) {
  return cloud::request_org_json<Json>(session, cloud::Method::post, "/github/graphql", std::move(body), stop);
}

std::optional<std::string> repository_path(std::string_view id) {
  return PathBuilder().word("repositories").id(id).build();
}

std::optional<std::string> layers_path(std::string_view id) {
  return PathBuilder().word("repositories").id(id).word("layers").build();
}

Json repository_add_body(std::string_view repository, std::string_view description,
                         const std::optional<std::string>& context) {
  Json body = Json::object();
  body["repository"] = std::string(repository);
  body["description"] = std::string(description);
  // The key is written even when there is no context, as null. Wrapping both branches in Json
  // gives the conditional a single type.
  body["context"] = context ? Json(*context) : Json(nullptr);
  return body;
}

Json repository_change_body(std::string_view description, const std::optional<std::string>& context) {
  Json body = Json::object();
  body["description"] = std::string(description);
  // Null rather than a missing key, so a change without a context still states it.
  body["context"] = context ? Json(*context) : Json(nullptr);
  return body;
}

Json layers_body(const std::vector<NewLayer>& layers) {
  Json list = Json::array();
  // A layer without an id becomes an object of name and description alone, as NewLayer's
  // description omits an absent id. Position in the list is the only mark of order.
  for (const auto& layer : layers) list.push_back(json::to_json(layer));
  Json body = Json::object();
  body["layers"] = std::move(list);
  return body;
}

}  // namespace plovern_lib::remote::github

#pragma once

// The organisation's GitHub repositories and their layers on the cloud
// server: the requests and the reading of their answers. The state
// operations name the repository, build the path and word the failures.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/connection.h"
#include "desktop/result.h"
#include "github/repository.h"
#include "json/describe.h"
#include "json/json.h"
#include "layers/layer.h"

namespace plovern_lib::remote::github {

using plovern_core::github::Repository;
using plovern_core::layers::Layer;
using plovern_core::layers::Layers;

// The answer of GET /repositories, in the server's order.
struct Repositories {
  std::vector<Repository> repositories;
  bool operator==(const Repositories&) const = default;
};

// One layer as sent when a repository's layers are replaced; no id for a
// layer that is new.
struct NewLayer {
  std::optional<std::string> id;
  std::string name;
  std::string description;
  bool operator==(const NewLayer&) const = default;
};

// GET /repositories.
std::expected<Repositories, cloud::CloudError> request_repositories(const cloud::OrgSession& session,
                                                                    std::stop_token stop = {});
std::expected<Repository, cloud::CloudError> request_repository(
    const cloud::OrgSession& session, cloud::Method method, std::string_view path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});
// The repository, or the error's sentence (a 401 forgets the session first).
Result<Repository> take_repository_answer(const cloud::OrgSession& session,
                                          std::expected<Repository, cloud::CloudError> outcome);
std::expected<Layers, cloud::CloudError> request_layers(const cloud::OrgSession& session, cloud::Method method,
                                                        std::string_view path,
                                                        std::optional<plovern_core::json::Json> body = std::nullopt,
                                                        std::stop_token stop = {});
// The layers' list, or the error's sentence (a 401 forgets the session first).
Result<std::vector<Layer>> take_list_answer(const cloud::OrgSession& session,
                                            std::expected<Layers, cloud::CloudError> outcome);

// POST /github/graphql: GitHub's answer to the body's query, any JSON value,
// as it came; the server holds the token and runs the query.
std::expected<plovern_core::json::Json, cloud::CloudError> post_github_query(const cloud::OrgSession& session,
                                                                            plovern_core::json::Json body,
                                                                            std::stop_token stop = {});

// "/repositories/{id}" and "/repositories/{id}/layers"; none for an id that
// cannot be a path segment.
std::optional<std::string> repository_path(std::string_view id);
std::optional<std::string> layers_path(std::string_view id);

// {"repository", "description", "context"}: context null when none.
plovern_core::json::Json repository_add_body(std::string_view repository, std::string_view description,
                                             const std::optional<std::string>& context);
// {"description", "context"}: context null when none.
plovern_core::json::Json repository_change_body(std::string_view description,
                                                const std::optional<std::string>& context);
// {"layers": [NewLayer, …]} in the order given.
plovern_core::json::Json layers_body(const std::vector<NewLayer>& layers);

}  // namespace plovern_lib::remote::github

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::github::Repositories> = [] {
  using T = plovern_lib::remote::github::Repositories;
  return record<T>("plovern_lib::remote::github::Repositories", open.exact_array_form(),
                   "The org's repositories, in the server's order: `{ \"repositories\": [ … ] }`.",
                   field("repositories", &T::repositories, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::github::Repositories);
template <>
inline constexpr auto description<plovern_lib::remote::github::NewLayer> = [] {
  using T = plovern_lib::remote::github::NewLayer;
  return record<T>("plovern_lib::remote::github::NewLayer", closed,
                   "A layer as sent when a repository's layers are replaced; no `id` for a new one.",
                   field("id", &T::id, optional, omit_when_absent), field("name", &T::name, required),
                   field("description", &T::description, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::github::NewLayer);
}  // namespace plovern_core::json

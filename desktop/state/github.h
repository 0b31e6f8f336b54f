#pragma once

// The organisation's GitHub settings: the token kept as one of its secrets,
// the repositories it lists for the agent, and each repository's layers.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/remote/github.h"
#include "desktop/result.h"

namespace plovern_lib {

class AppState;

namespace state {

using remote::github::NewLayer;
using plovern_core::github::Repository;
using plovern_core::layers::Layer;

// Trimmed and checked before the session is taken; an empty token removes
// the secret. The token goes only into the secret's body.
Result<void> store_github_token(AppState& state, std::string_view token, std::stop_token stop = {});

Result<std::vector<Repository>> fetch_repositories(AppState& state, std::stop_token stop = {});
Result<Repository> create_repository(AppState& state, std::string_view repository, std::string_view description,
                                     const std::optional<std::string>& context, std::stop_token stop = {});
Result<Repository> change_repository(AppState& state, std::string_view repository, std::string_view description,
                                     const std::optional<std::string>& context, std::stop_token stop = {});
Result<void> delete_repository(AppState& state, std::string_view repository, std::stop_token stop = {});
Result<std::vector<Layer>> fetch_repository_layers(AppState& state, std::string_view repository,
                                                   std::stop_token stop = {});
Result<std::vector<Layer>> replace_repository_layers(AppState& state, std::string_view repository,
                                                     const std::vector<NewLayer>& layers, std::stop_token stop = {});
// The layers as read and as saved from them.
struct LayersChanged {
  std::vector<Layer> read;
  std::vector<Layer> saved;
};
using LayerChange = std::function<Result<std::vector<NewLayer>>(const std::vector<Layer>&)>;
// Reads the repository's layers and sends back whole the list `change` makes
// of them, holding the repository's layer list from the read to the save, so
// that two changes made at once both stand; a change that refuses sends
// nothing.
Result<LayersChanged> change_repository_layers(AppState& state, std::string_view repository, const LayerChange& change,
                                               std::stop_token stop = {});

// GitHub's answer as it came, with the secrets of the request that got it
// (the session token), which any failure worded from reading it cuts.
struct GithubAnswered {
  plovern_core::json::Json answer;
  cloud::Secrets secrets;
};

// GitHub's answer to a GraphQL query: the session first, then {"query",
// "variables"} (variables null when none). The document is never looked
// at: refusing a mutation is the server's.
Result<GithubAnswered> query_github(AppState& state, std::string_view query,
                                    const std::optional<plovern_core::json::Json>& variables,
                                    std::stop_token stop = {});

// An owner and a name as a user names a repository.
struct RepositoryName {
  std::string owner;
  std::string name;
  bool operator==(const RepositoryName&) const = default;
};
// The owner and name of "acme/app", its web address (with or without a
// scheme, "www." or what follows the name) or its SSH form; nothing is sent.
Result<RepositoryName> parse_repository_name(std::string_view text);
// The listed repository the text names (one GET /repositories).
Result<Repository> find_repository(const cloud::OrgSession& session, std::string_view repository,
                                   std::stop_token stop = {});

// The layers with one of them renamed, re-described or moved to `place`
// (1 for first; 0 or past the end puts it last); none when no layer has the
// id. Sends nothing.
std::optional<std::vector<NewLayer>> place_layer(const std::vector<Layer>& layers, std::string_view layer_id,
                                                 const std::optional<std::string>& name,
                                                 const std::optional<std::string>& description,
                                                 std::optional<std::uint64_t> place);

}  // namespace state
}  // namespace plovern_lib

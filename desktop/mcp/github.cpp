// The tools of GitHub repositories, layers, the token and queries. The token
// only goes to the server: no answer, sentence or log line carries it.
#include <fmt/format.h>

#include "desktop/mcp/github.h"

#include "desktop/cloud/error.h"
#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/models/github_host.h"
#include "desktop/state/github.h"
#include "edits/apply.h"
#include "json/record.h"

namespace plovern_lib::mcp::github {

using plovern_core::github::Repository;
using plovern_core::json::Json;
using plovern_core::layers::Layer;
using plovern_core::layers::Layers;

// A JSON object of any members, kept in the order given.
struct Variables {
  // Starts as an object, so that variables without members are written as {} and not as null.
  Json members = Json::object();
  bool operator==(const Variables&) const = default;
};

// An empty token is a meaningful value, the request to remove the saved one, so the field is
// required rather than optional.
struct GithubTokenArgs {
  std::string token;
};
struct RepositoryArgs {
  std::string repository;
};
struct LayerArgs {
  std::string repository;
  std::string layer;
};
// Changes the description only; the name and the place go through UpdateLayerArgs.
struct EditLayerArgs {
  std::string repository;
  std::string layer;
  std::vector<plovern_core::edits::Edit> edits;
};
// An absent name or place reaches place_layer as nullopt. There is no description member here, and
// update_repository_layer passes nullopt for it.
struct UpdateLayerArgs {
  std::string repository;
  std::string layer;
  std::optional<std::string> name;
  std::optional<std::uint64_t> place;
};
// `place` counts from 1, while add_repository_layer inserts at an index from 0 and does the
// conversion.
struct AddLayerArgs {
  std::string repository;
  std::string name;
  std::string description;
  std::optional<std::uint64_t> place;
};
// Unlike the optional members of UpdateLayerArgs, an absent context does not mean "keep it": by
// its field text it clears the context, so a caller who wants to keep it sends it again.
struct UpdateRepositoryArgs {
  std::string repository;
  std::string description;
  std::optional<std::string> context;
};
struct AddRepositoryArgs {
  std::string repository;
  std::string description;
  std::optional<std::string> context;
};
struct QueryGithubArgs {
  std::string query;
  std::optional<Variables> variables;
};
// Wraps the list so that the answer is a JSON object with a named member, not a bare array.
struct RepositoryList {
  std::vector<Repository> repositories;
};

namespace texts {
// Shared by the records that name a repository already listed. AddRepositoryArgs has a text of its
// own, since it takes an address as well as a name.
inline constexpr std::string_view repository = "The repository's name, from list_repositories: \"acme/app\".";
inline constexpr std::string_view layer = "The layer's id, from list_repository_layers.";
inline constexpr std::string_view token =
    "The GitHub token: a fine-grained personal access token, read-only, on the org's\n"
    "repositories (github_pat_…); empty to remove it.";
// The sentence is cut around the host, so that the host is spelled only in
// models::github_web_host. The pieces are named constants because a string literal cannot be a
// template argument.
inline constexpr std::string_view add_start = "Its name on GitHub, \"acme/app\", or its address, \"https://";
inline constexpr std::string_view add_end = "/acme/app\".";
inline constexpr std::string_view add_repository = models::Joined<add_start, models::github_web_host, add_end>::text;
}  // namespace texts

}  // namespace plovern_lib::mcp::github

namespace plovern_core::json {
namespace mcp_github = plovern_lib::mcp::github;

// Written by hand because the member names are the caller's, so there are no fixed fields to
// describe. It stands before the records because QueryGithubArgs holds a Variables, and an
// explicit specialization has to be declared before the first use that would instantiate the
// template.
template <>
struct Codec<mcp_github::Variables> {
  template <class Src>
  static void read(Src& src, mcp_github::Variables& out, const FieldOptions&) {
    // Cleared first, so that reading into a used value does not mix old members with new ones.
    out.members = Json::object();
    auto cursor = src.begin_object();
    std::string_view key;
    while (src.next_key(cursor, key)) {
      // Copied before the value is read, so that the name does not depend on the view outliving
      // that read. Should a name come twice, the later value replaces the earlier one.
      std::string name(key);
      out.members[name] = src.read_any();
    }
  }
  static Json write(const mcp_github::Variables& v, const FieldOptions&) { return v.members; }
  // Leaves names and values open, to match read(), which takes any member.
  static Json schema(SchemaGen&, const FieldOptions&) {
    return Json{{"type", "object"}, {"additionalProperties", true}};
  }
};

template <>
inline constexpr auto description<mcp_github::GithubTokenArgs> = record<mcp_github::GithubTokenArgs>(
    "plovern_lib::mcp::github::GithubTokenArgs", closed, "",
    field("token", &mcp_github::GithubTokenArgs::token, required, secret, mcp_github::texts::token));
template <>
inline constexpr auto description<mcp_github::RepositoryArgs> = record<mcp_github::RepositoryArgs>(
    "plovern_lib::mcp::github::RepositoryArgs", closed, "",
    field("repository", &mcp_github::RepositoryArgs::repository, required, mcp_github::texts::repository));
template <>
inline constexpr auto description<mcp_github::LayerArgs> = record<mcp_github::LayerArgs>(
    "plovern_lib::mcp::github::LayerArgs", closed, "",
    field("repository", &mcp_github::LayerArgs::repository, required, mcp_github::texts::repository),
    field("layer", &mcp_github::LayerArgs::layer, required, mcp_github::texts::layer));
template <>
inline constexpr auto description<mcp_github::EditLayerArgs> = record<mcp_github::EditLayerArgs>(
    "plovern_lib::mcp::github::EditLayerArgs", closed, "",
    field("repository", &mcp_github::EditLayerArgs::repository, required, mcp_github::texts::repository),
    field("layer", &mcp_github::EditLayerArgs::layer, required, mcp_github::texts::layer),
    field("edits", &mcp_github::EditLayerArgs::edits, required, "The changes to its description, made in turn."));
// `name` and `place` are defaulted to match their optional members, so a call may give one without
// the other. Each text says what leaving it out means, and has to stay true to what place_layer is
// passed in update_repository_layer.
template <>
inline constexpr auto description<mcp_github::UpdateLayerArgs> = record<mcp_github::UpdateLayerArgs>(
    "plovern_lib::mcp::github::UpdateLayerArgs", closed, "",
    field("repository", &mcp_github::UpdateLayerArgs::repository, required, mcp_github::texts::repository),
    field("layer", &mcp_github::UpdateLayerArgs::layer, required, mcp_github::texts::layer),
    field("name", &mcp_github::UpdateLayerArgs::name, defaulted, "Its new name; left out, it keeps its own."),
    field("place", &mcp_github::UpdateLayerArgs::place, defaulted,
          "Where it moves in the order, 1 for first; left out, it stays."));
// The text promises that a place left out means last, which add_repository_layer carries out by
// starting from the end of the list.
template <>
inline constexpr auto description<mcp_github::AddLayerArgs> = record<mcp_github::AddLayerArgs>(
    "plovern_lib::mcp::github::AddLayerArgs", closed, "",
    field("repository", &mcp_github::AddLayerArgs::repository, required, mcp_github::texts::repository),
    field("name", &mcp_github::AddLayerArgs::name, required,
          "One line, 1 to 40 characters, unique in the repository whatever its case, never \"Other\"."),
    field("description", &mcp_github::AddLayerArgs::description, required,
          "Which files it holds, in markdown, 1 to 300 characters: name folders and kinds of files\n"
          "(\"SQL migrations under `api/migrations`\"), which is how a changed file is placed in it."),
    field("place", &mcp_github::AddLayerArgs::place, defaulted,
          "Where it goes in the order, 1 for first; last when left out."));
template <>
inline constexpr auto description<mcp_github::UpdateRepositoryArgs> = record<mcp_github::UpdateRepositoryArgs>(
    "plovern_lib::mcp::github::UpdateRepositoryArgs", closed, "",
    field("repository", &mcp_github::UpdateRepositoryArgs::repository, required, mcp_github::texts::repository),
    field("description", &mcp_github::UpdateRepositoryArgs::description, required,
          "What it is, replacing what it said."),
    field("context", &mcp_github::UpdateRepositoryArgs::context, defaulted,
          "What to know when reading it, replacing what it said; left out or blank for nothing."));
// The repository's text comes from the joined constant, as this is the one record whose repository
// may be given as an address.
template <>
inline constexpr auto description<mcp_github::AddRepositoryArgs> = record<mcp_github::AddRepositoryArgs>(
    "plovern_lib::mcp::github::AddRepositoryArgs", closed, "",
    field("repository", &mcp_github::AddRepositoryArgs::repository, required, mcp_github::texts::add_repository),
    field("description", &mcp_github::AddRepositoryArgs::description, required,
          "What it is, at most 300 characters: \"The desktop app and its API\"."),
    field("context", &mcp_github::AddRepositoryArgs::context, defaulted,
          "What to know when reading it, at most 4,000 characters: where features land, how\n"
          "releases are tagged, what to skip. Left out for nothing."));
template <>
inline constexpr auto description<mcp_github::QueryGithubArgs> = record<mcp_github::QueryGithubArgs>(
    "plovern_lib::mcp::github::QueryGithubArgs", closed, "",
    field("query", &mcp_github::QueryGithubArgs::query, required,
          "A GraphQL document of GitHub's API v4: one or more queries and their fragments, never a\n"
          "mutation or a subscription. Pass values as `$variables` rather than writing them in."),
    field("variables", &mcp_github::QueryGithubArgs::variables, defaulted,
          "The query's variables by name: `{ \"q\": \"repo:acme/app is:pr is:merged merged:>=2026-10-19\" }`."));
// The one record described here that is an answer, not arguments: it is open where the argument
// records are closed.
template <>
inline constexpr auto description<mcp_github::RepositoryList> = record<mcp_github::RepositoryList>(
    "plovern_lib::mcp::github::RepositoryList", open,
    "The org's repositories: `{ \"repositories\": [ { \"owner\": \"acme\", \"name\": \"app\", … } ] }`.",
    field("repositories", &mcp_github::RepositoryList::repositories, required));

PLOVERN_JSON_CODEC(mcp_github::GithubTokenArgs);
PLOVERN_JSON_CODEC(mcp_github::RepositoryArgs);
PLOVERN_JSON_CODEC(mcp_github::LayerArgs);
PLOVERN_JSON_CODEC(mcp_github::EditLayerArgs);
PLOVERN_JSON_CODEC(mcp_github::UpdateLayerArgs);
PLOVERN_JSON_CODEC(mcp_github::AddLayerArgs);
PLOVERN_JSON_CODEC(mcp_github::UpdateRepositoryArgs);
PLOVERN_JSON_CODEC(mcp_github::AddRepositoryArgs);
PLOVERN_JSON_CODEC(mcp_github::QueryGithubArgs);
PLOVERN_JSON_CODEC(mcp_github::GithubAnswer);
PLOVERN_JSON_CODEC(mcp_github::RepositoryList);
}  // namespace plovern_core::json

namespace plovern_lib::mcp::github {

// Unicode scalar values of well-formed UTF-8: every byte but a continuation.
std::size_t scalar_count(std::string_view text) {
  // A continuation byte has the bits 10xxxxxx, so masking with 0xC0 leaves 0x80 and it is skipped.
  // The euro sign, E2 82 AC, counts once, for its first byte. Text that is not well-formed gives a
  // number that means little, so callers clean it first.
  std::size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Turns GitHub's raw JSON into the typed answer, in three steps: write it as compact text, refuse
// it when that text is too long, then read the text back as a GithubAnswer. The size is checked
// before the typed reading, so an oversized answer gets the advice to ask for less, whatever its
// shape. An answer of exactly answer_limit characters passes.
Result<GithubAnswer> read_github_answer(const Json& answer, const cloud::Secrets& secrets) {
  // No indent keeps layout out of the count, and not escaping to ASCII lets a character such as
  // the euro sign count as one, not six. The replace handler puts U+FFFD for ill-formed bytes,
  // where the default one would throw; it also gives scalar_count the well-formed text it needs.
  const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (const auto count = scalar_count(text); count > answer_limit)
    return std::unexpected(fmt::format(
        "GitHub answered {} characters, more than the {} that can be read at once: ask again for fewer items "
        "(`first`), fewer fields, or a file's part rather than all of it",
        count, answer_limit));
  auto read = plovern_core::json::from_text<GithubAnswer>(text);
  // The error is worded by shown_reading_error, which is given the secrets that came with the
  // answer. Putting read.error() into the sentence directly would go around that.
  if (!read)
    return std::unexpected("GitHub answered in a shape it never does: " +
                           cloud::shown_reading_error(read.error(), secrets));
  return std::move(*read);
}

namespace {

namespace edits = plovern_core::edits;
using state::NewLayer;

// One sentence for the update, edit and remove tools, naming the tool that lists valid ids so that
// the caller can recover.
std::string no_layer(std::string_view layer) {
  return fmt::format("no layer {} in this repository: its layers' ids are in list_repository_layers", layer);
}

// Keeps order and ids: the order is what `place` means, and an entry without an id is how
// add_repository_layer marks a new layer.
std::vector<NewLayer> as_sent(const std::vector<Layer>& layers) {
  std::vector<NewLayer> sent;
  sent.reserve(layers.size());
  for (const auto& layer : layers) sent.push_back(NewLayer{layer.id, layer.name, layer.description});
  return sent;
}

// Matches the id exactly, case included, and gives null when there is none. The pointer goes into
// the caller's vector, so it is good only while that vector lives and is not changed.
const Layer* layer_of(const std::vector<Layer>& layers, std::string_view id) {
  auto found = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.id == id; });
  return found == layers.end() ? nullptr : &*found;
}

Result<RepositoryList> list_repositories(AppState& state, std::stop_token stop) {
  auto listed = state::fetch_repositories(state, stop);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return RepositoryList{std::move(*listed)};
}
Result<GithubAnswer> query_github(AppState& state, const QueryGithubArgs& args, std::stop_token stop) {
  // Variables left out stay nullopt, while an empty object given by the caller is passed on as {}.
  std::optional<Json> variables;
  if (args.variables) variables = args.variables->members;
  auto answer = state::query_github(state, args.query, variables, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // The secrets travel with the answer, so that an error about its shape can be worded with them
  // at hand.
  return read_github_answer(answer->answer, answer->secrets);
}
Result<Repository> add_repository(AppState& state, const AddRepositoryArgs& args, std::stop_token stop) {
  return state::create_repository(state, args.repository, args.description, args.context, stop);
}
Result<Repository> update_repository(AppState& state, const UpdateRepositoryArgs& args, std::stop_token stop) {
  return state::change_repository(state, args.repository, args.description, args.context, stop);
}
// A successful deletion has no value to hand back, so it is reported as Removed; a failure passes
// its own error on.
Result<Removed> remove_repository(AppState& state, const RepositoryArgs& args, std::stop_token stop) {
  auto removed = state::delete_repository(state, args.repository, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{true};
}
// The layers are returned in the order fetched, which is the order `place` counts in for the add
// and update tools.
Result<Layers> list_repository_layers(AppState& state, const RepositoryArgs& args, std::stop_token stop) {
  auto layers = state::fetch_repository_layers(state, args.repository, stop);
  if (!layers) return std::unexpected(std::move(layers.error()));
  return Layers{std::move(*layers)};
}
// Each reads the whole list, changes it and sends it whole, holding the
// repository's list from the read to the save.
Result<Layer> add_repository_layer(AppState& state, const AddLayerArgs& args, std::stop_token stop) {
  // The callback gets the list as read and returns the whole list to save; an error from it is the
  // tool's error. The result holds both lists, `read` and `saved`, which the search for the new
  // layer below relies on.
  auto changed = state::change_repository_layers(
      state, args.repository,
      [&](const std::vector<Layer>& read) -> Result<std::vector<NewLayer>> {
        auto sent = as_sent(read);
        // Places count from 1; 0, none or past the end puts it last.
        std::size_t at = sent.size();
        // Testing for at least 1 first keeps the unsigned subtraction from wrapping on 0. With
        // three layers, place 1 gives index 0 and place 3 gives index 2, before the last one;
        // place 4 fails 3 < 3 and stays at the end. The comparison is made before the cast, so a
        // huge place cannot be narrowed into a valid one.
        if (args.place && *args.place >= 1 && *args.place - 1 < sent.size())
          at = static_cast<std::size_t>(*args.place - 1);
        // No id marks the layer as new; the others keep theirs from as_sent.
        sent.insert(sent.begin() + static_cast<std::ptrdiff_t>(at),
                    NewLayer{std::nullopt, args.name, args.description});
        return sent;
      },
      stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  // The new layer is the first saved one whose id was not in the list read: with a, b read and a,
  // n, b saved, it is n. Going by id does not depend on the name coming back as it was sent.
  // Reaching the error below means that the save itself went through.
  for (const auto& layer : changed->saved)
    if (!layer_of(changed->read, layer.id)) return layer;
  return std::unexpected(std::string("the layer was saved without an id"));
}
Result<Layer> update_repository_layer(AppState& state, const UpdateLayerArgs& args, std::stop_token stop) {
  auto changed = state::change_repository_layers(
      state, args.repository,
      [&](const std::vector<Layer>& read) -> Result<std::vector<NewLayer>> {
        // The nullopt is the description, which this tool leaves alone. An empty result is taken
        // to mean that the id is not in the list, and returning an error here ends the change with
        // that sentence.
        auto placed = state::place_layer(read, args.layer, args.name, std::nullopt, args.place);
        if (!placed) return std::unexpected(no_layer(args.layer));
        return std::move(*placed);
      },
      stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  // Looked up in the saved list, not the one read, so the caller sees the layer as it was stored.
  // The id is the key because the name may just have changed.
  if (const Layer* layer = layer_of(changed->saved, args.layer)) return *layer;
  return std::unexpected(no_layer(args.layer));
}
Result<edits::Edited> edit_repository_layer(AppState& state, const EditLayerArgs& args, std::stop_token stop) {
  // Declared outside the callback, which can return only the list to save; the hunks come out
  // through this variable.
  edits::Edited made;
  auto changed = state::change_repository_layers(
      state, args.repository,
      [&](const std::vector<Layer>& read) -> Result<std::vector<NewLayer>> {
        // The edits are made on the description read within this same change, not on an older copy
        // the caller may have seen.
        const Layer* layer = layer_of(read, args.layer);
        if (!layer) return std::unexpected(no_layer(args.layer));
        // A failed edit returns before any list is built, so nothing is sent and the caller gets
        // edit_text's own error.
        auto edited = edits::edit_text(layer->description, args.edits);
        if (!edited) return std::unexpected(std::move(edited.error()));
        // Only the text is given: the two nullopts, for name and place, leave those alone.
        auto placed = state::place_layer(read, args.layer, std::nullopt, edited->text, std::nullopt);
        if (!placed) return std::unexpected(no_layer(args.layer));
        // Filled in last, once the edit and the placing have both worked. The function returns
        // `made` only after the save has succeeded too, so hunks are not reported for a change
        // that failed.
        made.hunks = std::move(edited->hunks);
        return std::move(*placed);
      },
      stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  return made;
}
Result<Removed> remove_repository_layer(AppState& state, const LayerArgs& args, std::stop_token stop) {
  auto changed = state::change_repository_layers(
      state, args.repository,
      [&](const std::vector<Layer>& read) -> Result<std::vector<NewLayer>> {
        // Without this check an unknown id would filter nothing out, and the unchanged list would
        // be sent and reported as a removal.
        if (!layer_of(read, args.layer)) return std::unexpected(no_layer(args.layer));
        std::vector<NewLayer> kept;
        // Copies the others in their order with their ids, so taking one out only closes the gap:
        // a, b, c without b is sent as a, c.
        for (const auto& layer : read)
          if (layer.id != args.layer) kept.push_back(NewLayer{layer.id, layer.name, layer.description});
        return kept;
      },
      stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  return Removed{true};
}
// The answer is a fixed sentence, so nothing of the token comes back in it. An empty token takes
// the same path as a new one, and is passed on as given.
Result<Done> set_github_token(AppState& state, const GithubTokenArgs& args, std::stop_token stop) {
  auto stored = state::store_github_token(state, args.token, stop);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return Done{"Saved."};
}

}  // namespace
}  // namespace plovern_lib::mcp::github

namespace plovern_lib::mcp {

namespace github_tools_texts {
// The character limit quoted here is the one read_github_answer enforces through answer_limit,
// counted in characters and not bytes. The two are written separately, so a change to either needs
// the other.
constexpr std::string_view query_github = "Asks GitHub's GraphQL API (v4) a query about the org's repositories (list_repositories), with the org's token, which you never see, and returns GitHub's answer as it came: `data`, and `errors` for what it couldn't read (a repository the token can't see, a field that doesn't exist). Only reads: a mutation or a subscription is refused. Use it for what the org shipped and is making: pull requests merged in a span (search with `repo:acme/app is:pr is:merged merged:>=2026-10-19`), releases and their notes, commits on the default branch, issues, a file's text (`object(expression: \"main:README.md\") { ... on Blob { text } }`). Ask for the fields you need and at most 50 items at a time, paging with `pageInfo { hasNextPage endCursor }` and `after:`; an answer over 100,000 characters is refused, to ask again for less. Follow the github skill's recipes when it is there.";
}  // namespace github_tools_texts

namespace github_args = github;

// clang-format off
const Tool github_tools_rows[] = {
    tool<github_args::RepositoryList, &github_args::list_repositories>("list_repositories", "The org's GitHub repositories, the source of truth on its product: each by `owner` and `name` (\"acme/app\"), with its `description` (what it is) and `context` (what to know when reading it: where features land, how releases are tagged, what to skip). Read them before query_github, to pick the right one and read it as the org means."),
    tool<github_args::QueryGithubArgs, github_args::GithubAnswer, &github_args::query_github>("query_github", github_tools_texts::query_github),
    tool<github_args::AddRepositoryArgs, github_args::Repository, &github_args::add_repository>("add_repository", "Lists one of the org's GitHub repositories for the agent to read, when the user asks: by its name or address, with what it is and what to know when reading it. Only an admin can; at most 20, each once. Returns the repository."),
    tool<github_args::UpdateRepositoryArgs, github_args::Repository, &github_args::update_repository>("update_repository", "Says anew what one of the org's repositories is and what to know when reading it, when the user asks: both replace what they said. Only an admin can. Returns the repository."),
    tool<github_args::RepositoryArgs, Removed, &github_args::remove_repository>("remove_repository", "Takes one of the org's repositories off the list the agent reads, when the user asks. Only an admin can."),
    tool<github_args::RepositoryArgs, github_args::Layers, &github_args::list_repository_layers>("list_repository_layers", "A repository's layers (by its name from list_repositories: \"acme/app\"), in the order its pull requests' changed files are read, the base first: each with its `id` (what the other layer tools take), its `name` (\"Schema\") and its `description` in markdown, of the files it holds (\"SQL migrations under `api/migrations`\"). A changed file is placed in one of them, in that order; one fitting none goes to \"Other\", last. None until an admin sets them."),
    tool<github_args::AddLayerArgs, github_args::Layer, &github_args::add_repository_layer>("add_repository_layer", "Adds a layer to a repository (by its name: \"acme/app\"), when the user asks: its one-line `name` (unique whatever its case, never \"Other\", kept for what fits no layer), its `description` in markdown of the files it holds (name folders and kinds of files: that is how a changed file is placed in it), and its `place` in the order, 1 for first (the base: schema, models, … the UI last), last when left out. At most 12 layers. Only an admin can. Returns the layer, with its new id."),
    tool<github_args::UpdateLayerArgs, github_args::Layer, &github_args::update_repository_layer>("update_repository_layer", "Renames one of a repository's layers (by its `layer` id from list_repository_layers) and moves it to a `place` in the order (1 for first), each when given, when the user asks; the others keep their places. Its description is changed with edit_repository_layer, never here. Only an admin can. Returns the layer, its id kept."),
    tool<github_args::EditLayerArgs, plovern_core::edits::Edited, &github_args::edit_repository_layer>("edit_repository_layer", "Edits one of a repository's layers' description (by its `layer` id from list_repository_layers), when the user asks, as a file is edited: each of `edits` names a piece of the description exactly as it stands now (`old`, read with list_repository_layers; with enough around it to stand only once, or `all` for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give only what changes, never the description again. The description stays 1 to 300 characters of markdown saying which files the layer holds. Only an admin can. A piece not there, or there more than once, is refused and nothing changes. Returns the changes made."),
    tool<github_args::LayerArgs, Removed, &github_args::remove_repository_layer>("remove_repository_layer", "Removes one of a repository's layers (by its `layer` id from list_repository_layers); the others keep their order, and the files it held go to the layers left, or to \"Other\". Only an admin can, and only when the user asks."),
    tool<github_args::GithubTokenArgs, Done, &github_args::set_github_token>("set_github_token", "Saves the org's GitHub token, which query_github reads the repositories with, replacing any saved one; an empty token removes it. Only an admin can. The token can be set but never read back: it stays on Plovern's server."),
};
// clang-format on
const ToolTable github_tools{github_tools_rows};

}  // namespace plovern_lib::mcp

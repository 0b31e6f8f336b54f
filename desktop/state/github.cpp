/*
 * Manages an org's GitHub token, repositories and repository layers through the server, and passes
 * GraphQL queries on. Operations on a repository already listed go through on_repository, which
 * takes the session, finds the repository by the name given and lets the request work with its id.
 * Edits of layers add a hold on an edit key around that request, so a save cannot fall between
 * another edit's read and its save. Changes to repositories and layers notify settings once the
 * server has accepted them, and reads notify nothing.
 */
#include "desktop/state/github.h"

#include <algorithm>

#include "desktop/cloud/requests.h"
#include "desktop/models/github_host.h"
#include "desktop/remote/worded.h"
#include "desktop/state/app_state.h"
#include "desktop/state/edit_keys.h"
#include "desktop/state/settings.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace github = remote::github;
namespace unicode = plovern_core::unicode;
using cloud::Method;

namespace {

constexpr std::string_view github_token_secret = "github-token";

bool has_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto ch = unicode::decode_at(text, at);
    // An ill-formed sequence has no code point to judge, so it is stepped over and does not count
    // as white space. The loop advances by `ch.size` in both cases and relies on it being at least
    // 1.
    if (!ch.ill_formed && unicode::is_white_space(ch.code_point)) return true;
    at += ch.size;
  }
  return false;
}

// Unlike std::isalnum, this depends on no locale and accepts negative char values. The bytes of a
// letter such as é fall outside all three ranges, so such a letter is refused in owners and names.
bool ascii_alnum(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// Leaves `text` untouched when the prefix is missing, so several prefixes can be tried in a row on
// the same view.
bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::string address_sentence() {
  return "name a repository as owner/name (acme/app) or by its address on " + std::string(models::github_web_host);
}

// Lowering ASCII alone is enough here, because parse_repository_name lets no other letters through
// in the wanted owner and name.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  return unicode::ascii_lower(a) == unicode::ascii_lower(b);
}

std::string not_listed(std::string_view named) {
  return "the org lists no repository " + std::string(named) + ": list_repositories gives those it does";
}

// Session, then the named repository, then the request on its path; a 404
// on that path is the repository not being listed.
template <class Send>
auto on_repository(AppState& state, std::string_view repository, std::stop_token stop, Send send)
    -> decltype(send(std::declval<const cloud::OrgSession&>(), std::declval<const Repository&>(),
                     std::string())) {
  // The trailing return type is that of `send`, so the errors here convert to whichever Result the
  // caller answers. `stop` is not passed on to `send`; a callback that needs it captures it.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto found = find_repository(*session, repository, stop);
  if (!found) return std::unexpected(std::move(found.error()));
  // The repository can leave the list between the look-up and the request, so `send` gets the
  // sentence for that case ready made, with the name as the user typed it.
  return send(*session, *found, not_listed(unicode::trim(repository)));
}

}  // namespace

Result<void> store_github_token(AppState& state, std::string_view token, std::stop_token stop) {
  const auto trimmed = unicode::trim(token);
  // A pasted link is recognised by "://" anywhere, or by the web host at its start when the scheme
  // was left out.
  if (trimmed.find("://") != std::string_view::npos || trimmed.starts_with(models::github_web_host))
    return std::unexpected(std::string("that looks like a link, not a GitHub token"));
  // The trim has already removed white space at both ends, so what is found here lies inside the
  // token, such as a line break picked up while copying. An empty token passes, since it stands
  // for removing the secret.
  if (!trimmed.empty() && has_white_space(trimmed))
    return std::unexpected(std::string("a GitHub token has no spaces in it"));
  return set_org_secret(state, github_token_secret, std::string(trimmed), stop);
}

Result<RepositoryName> parse_repository_name(std::string_view text) {
  const auto named = unicode::trim(text);
  std::string_view rest = named;
  const std::string host(models::github_web_host);
  std::optional<std::string_view> part;
  if (take_prefix(rest, "git@" + host + ":")) {
    part = rest;
  } else {
    const bool scheme = take_prefix(rest, "https://") || take_prefix(rest, "http://");
    take_prefix(rest, "www.");
    if (take_prefix(rest, host + "/")) {
      part = rest;
    } else {
      // With a scheme the text must be an address, and the host did not match, so it cannot be
      // read as owner/name.
      if (scheme) return std::unexpected(address_sentence());
      // Without a scheme, a dot before the first slash marks a host, as an owner cannot contain
      // one. "example.org/acme/app" is refused here, while "acme/app.js" passes because its dot
      // comes after the slash. Text with no slash is looked at whole.
      if (named.substr(0, named.find('/')).find('.') != std::string_view::npos)
        return std::unexpected(address_sentence());
      part = named;
    }
  }
  // `part` is set on every path that gets here; the other paths have returned.
  const auto slash = part->find('/');
  if (slash == std::string_view::npos) return std::unexpected(std::string("name a repository as owner/name: acme/app"));
  RepositoryName out;
  out.owner = std::string(part->substr(0, slash));
  auto after = part->substr(slash + 1);
  // Whatever follows a second slash is dropped, so "acme/app/issues/4" gives "app". With no second
  // slash, find answers npos and substr keeps everything.
  std::string_view name = after.substr(0, after.find('/'));
  // Clone addresses end in ".git", so "acme/app.git" names "app". A name that is nothing but
  // ".git" becomes empty and fails the name check below.
  if (name.size() >= 4 && name.ends_with(".git")) name.remove_suffix(4);
  out.name = std::string(name);

  const auto& owner = out.owner;
  // The empty test must come first: front() and back() are undefined on an empty string. An owner
  // of 39 characters passes and one of 40 does not.
  const bool owner_ok = !owner.empty() && owner.size() <= 39 && owner.front() != '-' && owner.back() != '-' &&
                        std::all_of(owner.begin(), owner.end(), [](char ch) { return ascii_alnum(ch) || ch == '-'; });
  if (!owner_ok)
    return std::unexpected(
        std::string("a repository's owner is 1 to 39 letters, digits and hyphens, neither first nor last"));
  // "." and ".." would pass the character test, but in a path they mean the folder itself and the
  // one above it, so they are refused by name.
  const bool name_ok =
      !name.empty() && name.size() <= 100 && name != "." && name != ".." &&
      std::all_of(name.begin(), name.end(),
                  [](char ch) { return ascii_alnum(ch) || ch == '.' || ch == '-' || ch == '_'; });
  if (!name_ok)
    return std::unexpected(
        std::string("a repository's name is 1 to 100 letters, digits, dots, hyphens and underscores"));
  return out;
}

Result<Repository> find_repository(const cloud::OrgSession& session, std::string_view repository,
                                   std::stop_token stop) {
  // Parsed before the request, so a malformed name costs no round trip.
  auto wanted = parse_repository_name(repository);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  // The list is fetched anew for each look-up and not kept, so the id found is the one the server
  // lists at that moment.
  auto listed = remote::take_answer(session, github::request_repositories(session, stop));
  if (!listed) return std::unexpected(std::move(listed.error()));
  for (auto& candidate : listed->repositories) {
    // Names are matched without regard to case, so "ACME/App" finds "acme/app", and the answer
    // carries the server's spelling.
    if (ascii_equal_ignoring_case(candidate.owner, wanted->owner) &&
        ascii_equal_ignoring_case(candidate.name, wanted->name))
      return std::move(candidate);
  }
  // Quotes the text as typed apart from the trim, so a user who gave an address sees that address
  // again.
  return std::unexpected(not_listed(unicode::trim(repository)));
}

Result<std::vector<Repository>> fetch_repositories(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto listed = remote::take_answer(*session, github::request_repositories(*session, stop));
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->repositories);
}

Result<Repository> create_repository(AppState& state, std::string_view repository, std::string_view description,
                                     const std::optional<std::string>& context, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The repository is not listed yet, so there is nothing to find: this skips on_repository and
  // hands the text to the body builder as it came.
  auto made = github::take_repository_answer(
      *session, github::request_repository(*session, Method::post, "/repositories",
                                           github::repository_add_body(repository, description, context), stop));
  if (!made) return made;
  state.notify_changed({Topic::settings});
  return made;
}

Result<Repository> change_repository(AppState& state, std::string_view repository, std::string_view description,
                                     const std::optional<std::string>& context, std::stop_token stop) {
  return on_repository(state, repository, stop,
                       [&](const cloud::OrgSession& session, const Repository& found,
                           const std::string& missing) -> Result<Repository> {
                         auto path = github::repository_path(found.id);
                         // An id that gives no path is answered like a repository that is not
                         // listed, and no change is sent.
                         if (!path) return std::unexpected(missing);
                         auto changed = remote::take_answer(
                             session,
                             github::request_repository(session, Method::put, *path,
                                                        github::repository_change_body(description, context), stop),
                             missing);
                         if (!changed) return changed;
                         state.notify_changed({Topic::settings});
                         return changed;
                       });
}

Result<void> delete_repository(AppState& state, std::string_view repository, std::stop_token stop) {
  return on_repository(state, repository, stop,
                       [&](const cloud::OrgSession& session, const Repository& found,
                           const std::string& missing) -> Result<void> {
                         auto path = github::repository_path(found.id);
                         if (!path) return std::unexpected(missing);
                         auto removed = cloud::delete_org_path(session, *path, stop);
                         if (!removed) return std::unexpected(std::move(removed.error()));
                         // The outer result says whether the request worked, the inner one whether
                         // there was something to delete. False is therefore worded as not listed,
                         // and settings is not notified.
                         if (!*removed) return std::unexpected(missing);
                         state.notify_changed({Topic::settings});
                         return {};
                       });
}

Result<GithubAnswered> query_github(AppState& state, std::string_view query,
                                    const std::optional<plovern_core::json::Json>& variables,
                                    std::stop_token stop) {
  // No repository is looked up here, so the query is not held to those the org lists.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  plovern_core::json::Json body = plovern_core::json::Json::object();
  body["query"] = std::string(query);
  body["variables"] = variables ? *variables : plovern_core::json::Json(nullptr);
  auto answer = remote::take_answer(*session, github::post_github_query(*session, std::move(body), stop));
  if (!answer) return std::unexpected(std::move(answer.error()));
  return GithubAnswered{std::move(*answer), {session->token}};
}

namespace {

// Takes a repository already found and holds no key itself. It can thus serve a plain read as well
// as the read inside change_repository_layers, where the key is already held.
Result<std::vector<Layer>> read_layers(const cloud::OrgSession& session, const Repository& found,
                                       const std::string& missing, std::stop_token stop) {
  auto path = github::layers_path(found.id);
  if (!path) return std::unexpected(missing);
  auto layers =
      remote::take_answer(session, github::request_layers(session, Method::get, *path, std::nullopt, stop), missing);
  if (!layers) return std::unexpected(std::move(layers.error()));
  return std::move(layers->layers);
}

}  // namespace

Result<std::vector<Layer>> fetch_repository_layers(AppState& state, std::string_view repository,
                                                   std::stop_token stop) {
  // A plain read takes no edit key, so the list may change as soon as it is answered. An edit that
  // builds on the current layers belongs in change_repository_layers, which reads them under the
  // key.
  return on_repository(state, repository, stop,
                       [&](const cloud::OrgSession& session, const Repository& found,
                           const std::string& missing) { return read_layers(session, found, missing, stop); });
}

namespace {

// Holding the repository's layer list by the repository found, whose list
// alone is then read and written: a second look-up could find another one
// under the name (the list changed meanwhile), whose key is not held.
template <class Edit>
auto holding_layers(AppState& state, std::string_view repository, std::stop_token stop, Edit edit)
    -> decltype(edit(std::declval<const cloud::OrgSession&>(), std::declval<const Repository&>(),
                     std::string())) {
  return on_repository(
      state, repository, stop,
      [&](const cloud::OrgSession& session, const Repository& found, const std::string& missing) {
        // The key is made from the org and the repository's id, so the look-up has to come first,
        // outside the hold. Different spellings of one repository, such as "acme/app" and its web
        // address, lead to the same key.
        return edit_keys::holding(state, edit_keys::layers(session.org, found.id), stop,
                                  [&] { return edit(session, found, missing); });
      });
}

// Must run while the repository's edit key is held, as both callers do through holding_layers. The
// request carries the complete list, so saving one built from an outdated read would undo another
// edit.
Result<std::vector<Layer>> save_layers(AppState& state, const cloud::OrgSession& session,
                                       const Repository& found, const std::string& missing,
                                       const std::vector<NewLayer>& layers, std::stop_token stop) {
  auto path = github::layers_path(found.id);
  if (!path) return std::unexpected(missing);
  auto saved = remote::take_answer(
      session, github::request_layers(session, Method::put, *path, github::layers_body(layers), stop),
      missing);
  if (!saved) return std::unexpected(std::move(saved.error()));
  state.notify_changed({Topic::settings});
  // Answers the layers from the server's reply, not the list that was sent.
  return std::move(saved->layers);
}

}  // namespace

Result<LayersChanged> change_repository_layers(AppState& state, std::string_view repository,
                                               const LayerChange& change, std::stop_token stop) {
  return holding_layers(state, repository, stop,
                        [&](const cloud::OrgSession& session, const Repository& found,
                            const std::string& missing) -> Result<LayersChanged> {
                          auto read = read_layers(session, found, missing, stop);
                          if (!read) return std::unexpected(std::move(read.error()));
                          // `change` runs with the key held and gets the list just read. An error
                          // from it returns before save_layers, so neither a request nor a
                          // notification follows.
                          auto changed = change(*read);
                          if (!changed) return std::unexpected(std::move(changed.error()));
                          auto saved = save_layers(state, session, found, missing, *changed, stop);
                          if (!saved) return std::unexpected(std::move(saved.error()));
                          // `change` saw the list through a const reference, so `*read` is still
                          // the state before the edit and can be moved out now that nothing else
                          // needs it.
                          return LayersChanged{std::move(*read), std::move(*saved)};
                        });
}

Result<std::vector<Layer>> replace_repository_layers(AppState& state, std::string_view repository,
                                                     const std::vector<NewLayer>& layers, std::stop_token stop) {
  return holding_layers(
      state, repository, stop,
      [&](const cloud::OrgSession& session, const Repository& found, const std::string& missing) {
        // Nothing is read first, yet the key is still needed: without it this save could land
        // between the read and the save of change_repository_layers and be overwritten there.
        return save_layers(state, session, found, missing, layers, stop);
      });
}

std::optional<std::vector<NewLayer>> place_layer(const std::vector<Layer>& layers, std::string_view layer_id,
                                                 const std::optional<std::string>& name,
                                                 const std::optional<std::string>& description,
                                                 std::optional<std::uint64_t> place) {
  std::vector<NewLayer> out;
  out.reserve(layers.size());
  // Every layer is carried over with its id, not just the one being changed, because the result is
  // meant to be saved as the complete list.
  for (const auto& layer : layers) out.push_back({layer.id, layer.name, layer.description});
  const auto found = std::find_if(out.begin(), out.end(), [&](const NewLayer& l) { return l.id == layer_id; });
  if (found == out.end()) return std::nullopt;
  // The index is taken and the layer moved out before the erase, which invalidates `found`.
  const auto from = static_cast<std::size_t>(found - out.begin());
  NewLayer moved = std::move(*found);
  out.erase(found);
  // An absent name or description keeps the old one, while an empty string that is given replaces
  // it.
  if (name) moved.name = *name;
  if (description) moved.description = *description;
  // Place 0 and places past the end both put it last; no index wraps.
  std::size_t to = from;
  // `out` lacks the moved layer by now, so its size is the index of the last place. Moving A of A,
  // B, C to place 2 leaves B, C, makes `to` 1 and gives B, A, C. Place 3 makes it 2 and gives B,
  // C, A; place 4 is past the end and gives the same. With no place, `to` stays at `from` and the
  // order is unchanged.
  if (place) to = (*place == 0 || *place - 1 > out.size()) ? out.size() : static_cast<std::size_t>(*place - 1);
  to = std::min(to, out.size());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return out;
}

}  // namespace plovern_lib::state

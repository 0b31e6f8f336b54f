/*
 * Checks repository-name parsing, layer placement, storing a GitHub token and the org's repository
 * calls against a scripted server. The pure functions run over tables of inputs. The fixture tests
 * call into `*state` and then compare three records: the requests that reached `server`, the
 * notices the window got and the log. Those records build up during a test, so the table loops
 * clear them or note the request count before each case. A reply set with `on` is a route's
 * standing answer, and one set with `once` is used ahead of it for a single request.
 */
#include "desktop/state/github.h"

#include <functional>

#include "desktop/models/github_host.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

using plovern_testing::Reply;
using testing::SignedInTest;

const std::string host(models::github_web_host);
// Has to stay below `host`: objects at namespace scope in one file are initialised in the order
// they are defined, and this one reads `host`.
const std::string address_sentence = "name a repository as owner/name (acme/app) or by its address on " + host;
constexpr const char* owner_sentence =
    "a repository's owner is 1 to 39 letters, digits and hyphens, neither first nor last";
constexpr const char* name_sentence = "a repository's name is 1 to 100 letters, digits, dots, hyphens and underscores";
// The single notice expected after a successful change, whether of the token or of a repository.
constexpr const char* settings_told = R"(monitor-changed ["settings"])";

// Runs each accepted way of writing a repository and each refusal through the parser. The
// sentences are compared whole, so a change of wording in the parser has to be made here too.
TEST(RepositoryName, EveryFormAndSentence) {
  struct Case {
    std::string text;
    // Holds the expected owner when `name` is set, and the expected error sentence when `name` is
    // left empty.
    std::string owner_or_error;
    std::string name = {};
  };
  // The lengths are tried on both sides of their limits: an owner of 39 letters passes and 40
  // fails, a name of 100 passes and 101 fails. One ".git" is taken off and no more, so "x.git.git"
  // gives "x.git", while ".git" alone leaves an empty name and is refused. Surrounding blanks go
  // too, the no-break space U+00A0 among them, but the letter case is kept.
  const Case cases[] = {
      {"acme/app", "acme", "app"},
      {"  Acme/App\u00a0", "Acme", "App"},
      {"acme/app.git", "acme", "app"},
      {"https://" + host + "/acme/app", "acme", "app"},
      {"http://" + host + "/acme/app", "acme", "app"},
      {"https://www." + host + "/acme/app", "acme", "app"},
      {host + "/acme/app", "acme", "app"},
      {"www." + host + "/acme/app", "acme", "app"},
      {"https://" + host + "/acme/app/pull/118", "acme", "app"},
      {"https://" + host + "/acme/app/", "acme", "app"},
      {"git@" + host + ":acme/app.git", "acme", "app"},
      {"acme/x.git.git", "acme", "x.git"},
      {"acme", "name a repository as owner/name: acme/app"},
      {"https://" + host + "/acme", "name a repository as owner/name: acme/app"},
      {"https://gitlab.com/acme/app", address_sentence},
      {"gitlab.com/acme/app", address_sentence},
      // Prefixes are compared exactly: an upper-case scheme is not one.
      {"HTTPS://" + host + "/acme/app", owner_sentence},
      {"ftp://example.org/a", owner_sentence},
      {"-acme/app", owner_sentence},
      {"acme-/app", owner_sentence},
      {"/app", owner_sentence},
      {"ac_me/app", owner_sentence},
      {std::string(39, 'a') + "/app", std::string(39, 'a'), "app"},
      {std::string(40, 'a') + "/app", owner_sentence},
      {"acme/.git", name_sentence},
      {"acme/..", name_sentence},
      {"acme/.", name_sentence},
      {"acme/my app", name_sentence},
      {"acme/", name_sentence},
      {"acme/" + std::string(100, 'n'), "acme", std::string(100, 'n')},
      {"acme/" + std::string(101, 'n'), name_sentence},
      {"acme/é", name_sentence},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = state::parse_repository_name(c.text);
    // An empty expected name marks a case that must fail. The ASSERT comes first because the side
    // read after it exists only if it holds; when it does not, the whole test ends there and later
    // rows do not run.
    if (c.name.empty()) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.owner_or_error);
    } else {
      ASSERT_TRUE(parsed) << parsed.error();
      EXPECT_EQ(parsed->owner, c.owner_or_error);
      EXPECT_EQ(parsed->name, c.name);
    }
  }
}

// Places count from 1, so place 1 puts a layer first. Place 0 and any place past the end both mean
// last: with three layers, 0, 9 and UINT64_MAX all give the third position, so the largest value
// must not wrap round on its way to an index.
TEST(PlaceLayer, MovesRenamesAndEnds) {
  // Ids and names differ only in case. That makes the lookup of "B" telling: it would find a layer
  // if ids were compared without case or if names were searched.
  const std::vector<state::Layer> layers = {{"a", "A", "da"}, {"b", "B", "db"}, {"c", "C", "dc"}};
  struct Case {
    const char* what;
    const char* id;
    std::optional<std::string> name;
    std::optional<std::uint64_t> place;
    std::string order;  // ids then names, "" for nothing
  } cases[] = {
      {"B first", "b", std::nullopt, 1, "bac BAC"},
      {"A third", "a", std::nullopt, 3, "bca BCA"},
      {"A past the end", "a", std::nullopt, 9, "bca BCA"},
      {"A at 0 goes last", "a", std::nullopt, 0, "bca BCA"},
      {"the largest place", "b", std::nullopt, UINT64_MAX, "acb ACB"},
      {"a rename keeps the order", "b", "Beta", std::nullopt, "abc ABetaC"},
      {"rename and move", "c", "Gamma", 1, "cab GammaAB"},
      {"an unknown id", "z", std::nullopt, 1, ""},
      {"ids compare exactly", "B", std::nullopt, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The arguments after the id are the new name, the new description and the place. Each one
    // left as nullopt keeps what the layer has.
    auto placed = state::place_layer(layers, c.id, c.name, std::nullopt, c.place);
    if (c.order.empty()) {
      EXPECT_FALSE(placed);
      continue;
    }
    ASSERT_TRUE(placed);
    std::string ids, names;
    for (const auto& l : *placed) {
      // The id is optional in a layer, so reading it here relies on placement keeping the ids it
      // was given. For "c" renamed to Gamma at place 1 the two strings become "cab" and "GammaAB".
      ids += *l.id;
      names += l.name;
    }
    EXPECT_EQ(ids + " " + names, c.order);
  }
  // A description alone changes neither the position nor the name: "c" is still at index 2 and
  // still called "C".
  auto described = state::place_layer(layers, "c", std::nullopt, "new", std::nullopt);
  ASSERT_TRUE(described);
  EXPECT_EQ((*described)[2].description, "new");
  EXPECT_EQ((*described)[2].name, "C");
}

class GithubToken : public SignedInTest {};

// Blanks round the token are trimmed before anything else is decided. What is left is sent with
// PUT, and if nothing is left the stored token is removed with DELETE. A refused token makes no
// request and gives no notice.
TEST_F(GithubToken, TrimmedCheckedThenSaved) {
  server.on("PUT", "/v1/orgs/o1/secrets/github-token", Reply::json(200, R"({"hint":"gh…x"})"));
  server.on("DELETE", "/v1/orgs/o1/secrets/github-token", Reply::json(204, ""));
  struct Case {
    std::string token;
    // A DELETE has no body, so its expected text ends in the joining space: "DELETE ". An empty
    // string on a case that succeeds skips this comparison, as in the last row, where the host
    // followed directly by "x" is not taken for a link.
    std::string sent;  // "METHOD body" or the sentence
    bool fails = false;
  } cases[] = {
      {"  ghp_abc\n", R"(PUT {"value":"ghp_abc"})"},
      {"\u3000ghp_abc\u2028", R"(PUT {"value":"ghp_abc"})"},
      {"", "DELETE "},
      {" \t\u00a0", "DELETE "},
      {"ghp_a b", "a GitHub token has no spaces in it", true},
      {"ghp_a\tb", "a GitHub token has no spaces in it", true},
      {"ghp_a\u00a0b", "a GitHub token has no spaces in it", true},
      {"https://x.io/ghp", "that looks like a link, not a GitHub token", true},
      {"ghp://x y", "that looks like a link, not a GitHub token", true},
      {host + "/settings/tokens", "that looks like a link, not a GitHub token", true},
      {"www." + host + "x", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // The count before the call shows afterwards that a refused token added no request.
    const auto before = server.requests().size();
    told.clear();
    auto stored = state::store_github_token(*state, c.token);
    if (c.fails) {
      ASSERT_FALSE(stored);
      EXPECT_EQ(stored.error(), c.sent);
      EXPECT_EQ(server.requests().size(), before);
      EXPECT_TRUE(window().empty());
      continue;
    }
    ASSERT_TRUE(stored) << stored.error();
    const auto r = server.requests().back();
    if (!c.sent.empty()) {
      EXPECT_EQ(r.method + " " + r.body, c.sent);
    }
    EXPECT_EQ(r.target, "/v1/orgs/o1/secrets/github-token");
    EXPECT_EQ(window(), std::vector<std::string>{settings_told});
  }
  // The token reaches no log line and no sentence.
  server.once("PUT", "/v1/orgs/o1/secrets/github-token", Reply::refusal(422, "GitHub refused that token."));
  EXPECT_EQ(state::store_github_token(*state, "ghp_secret").error(), "GitHub refused that token.");
  // The log is not cleared in this test, so the search covers what the whole run has written, the
  // refused request included.
  EXPECT_EQ(log.text().find("ghp_secret"), std::string::npos);
}

class SignedOutToken : public testing::AccountTest {};

// Neither call may reach the server. The token with a space gets its own sentence even with nobody
// signed in, and only the well-formed one gets as far as the missing session.
TEST_F(SignedOutToken, CheckedBeforeTheSession) {
  EXPECT_EQ(state::store_github_token(*state, "a b").error(), "a GitHub token has no spaces in it");
  EXPECT_EQ(state::store_github_token(*state, "ghp_x").error(), testing::signed_out);
  EXPECT_TRUE(server.requests().empty());
}

// The id holds a slash on purpose: in a request path it must appear as "r%2F1", or it would split
// into two segments. The capitals in owner and name let the lookups show that case is ignored.
constexpr const char* acme_app =
    R"({"id":"r/1","owner":"Acme","name":"App","description":"d","context":null,"createdAt":1,"updatedAt":2})";
// The first repository has no "context" key and the second has it as null; the list must be
// readable with both forms.
const std::string listed = std::string(R"({"repositories":[{"id":"r0","owner":"acme","name":"web",)"
                                       R"("description":"w","createdAt":1,"updatedAt":1},)") +
                           acme_app + "]}";

class Repositories : public SignedInTest {
 protected:
  // Most calls on a repository first look its name up in the list, so the list is a standing reply
  // for every test of this fixture.
  void SetUp() override {
    SignedInTest::SetUp();
    server.on("GET", "/v1/orgs/o1/repositories", Reply::json(200, listed));
  }
};

// A lookup takes the same forms as the parser and ignores case, so "acme/app" finds "Acme/App".
// The sentence for one not listed quotes the parsed name, "acme/api", without the blanks typed
// round it.
TEST_F(Repositories, FindReadsTheListEachTime) {
  for (const std::string& text : {std::string("acme/app"), std::string("ACME/APP.git"),
                                   " https://" + host + "/Acme/App/pull/2 "}) {
    auto session = cloud::require_org_session(cloud).value();
    auto found = state::find_repository(session, text);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->id, "r/1");
  }
  auto session = cloud::require_org_session(cloud).value();
  EXPECT_EQ(state::find_repository(session, "  acme/api \n").error(),
            "the org lists no repository acme/api: list_repositories gives those it does");
  // Text that is no repository name is refused before the list is asked for, so the count stays as
  // it was.
  const auto before = server.requests().size();
  EXPECT_EQ(state::find_repository(session, "acme").error(), "name a repository as owner/name: acme/app");
  EXPECT_EQ(server.requests().size(), before);
}

// Each case compares the exact requests, in order, and whether the window was told. Changing,
// removing and reading layers begin with a GET of the list, which turns the name into the id used
// in the next path. Creating skips that step.
TEST_F(Repositories, RequestsBodiesAndNotices) {
  server.on("POST", "/v1/orgs/o1/repositories", Reply::json(200, acme_app));
  server.on("PUT", "/v1/orgs/o1/repositories/r%2F1", Reply::json(200, acme_app));
  server.on("DELETE", "/v1/orgs/o1/repositories/r%2F1", Reply::json(204, ""));
  server.on("GET", "/v1/orgs/o1/repositories/r%2F1/layers",
            Reply::json(200, R"({"layers":[{"id":"l1","name":"Schema","description":"sql"}]})"));
  server.on("PUT", "/v1/orgs/o1/repositories/r%2F1/layers",
            Reply::json(200, R"({"layers":[{"id":"l2","name":"N","description":"n"}]})"));
  using Run = std::function<bool()>;
  struct Case {
    const char* what;
    Run run;
    std::vector<std::string> sent;  // "METHOD target body"
    bool notifies;
  };
  // Creating sends the repository text untouched, blanks and all, and even "x" goes out, so
  // judging it is left to the server. A context not given is sent as null, whereas a new layer
  // without an id leaves the "id" key out altogether.
  const Case cases[] = {
      {"add without context",
       [&] { return state::create_repository(*state, " acme/new ", "D", std::nullopt).has_value(); },
       {R"(POST /v1/orgs/o1/repositories {"repository":" acme/new ","description":"D","context":null})"},
       true},
      {"add with context", [&] { return state::create_repository(*state, "x", "D", "C").has_value(); },
       {R"(POST /v1/orgs/o1/repositories {"repository":"x","description":"D","context":"C"})"},
       true},
      {"change",
       [&] { return state::change_repository(*state, "acme/app", "D2", std::nullopt).has_value(); },
       {"GET /v1/orgs/o1/repositories ",
        R"(PUT /v1/orgs/o1/repositories/r%2F1 {"description":"D2","context":null})"},
       true},
      {"remove", [&] { return state::delete_repository(*state, "acme/app").has_value(); },
       {"GET /v1/orgs/o1/repositories ", "DELETE /v1/orgs/o1/repositories/r%2F1 "},
       true},
      {"read layers", [&] { return state::fetch_repository_layers(*state, "acme/app")->size() == 1; },
       {"GET /v1/orgs/o1/repositories ", "GET /v1/orgs/o1/repositories/r%2F1/layers "},
       false},
      {"replace layers",
       [&] {
         // The scripted answer holds "l2", which is not among the layers sent, so this proves that
         // the result comes from the server's reply.
         return state::replace_repository_layers(*state, "acme/app", {{std::nullopt, "N", "n"}, {"l1", "S", "s"}})
                    ->at(0)
                    .id == "l2";
       },
       {"GET /v1/orgs/o1/repositories ",
        R"(PUT /v1/orgs/o1/repositories/r%2F1/layers {"layers":[{"name":"N","description":"n"},)"
        R"({"id":"l1","name":"S","description":"s"}]})"},
       true},
      {"replace with none", [&] { return state::replace_repository_layers(*state, "acme/app", {}).has_value(); },
       {"GET /v1/orgs/o1/repositories ", R"(PUT /v1/orgs/o1/repositories/r%2F1/layers {"layers":[]})"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = server.requests().size();
    told.clear();
    EXPECT_TRUE(c.run());
    auto all = server.requests();
    std::vector<std::string> sent;
    // Only the requests from `before` onwards belong to this case; the server keeps those of the
    // earlier ones.
    for (auto i = before; i < all.size(); ++i) sent.push_back(all[i].method + " " + all[i].target + " " + all[i].body);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(window(), c.notifies ? std::vector<std::string>{settings_told} : std::vector<std::string>{});
  }
}

// The name comes to stand for another repository (removed and added again)
// while a change of its layers is under way: the list read is saved back to
// the repository it was read from, whose key the change holds, and the list
// is looked up once.
TEST_F(Repositories, ALayerChangeWritesTheRepositoryItRead) {
  // The first list maps acme/app to "r/1" and the next would map it to "r2". A second lookup
  // during the change would therefore send the write to a different path and fail the comparison
  // below.
  server.once("GET", "/v1/orgs/o1/repositories", Reply::json(200, listed));
  server.once("GET", "/v1/orgs/o1/repositories",
              Reply::json(200, R"({"repositories":[{"id":"r2","owner":"acme","name":"app","description":"d",)"
                               R"("context":null,"createdAt":3,"updatedAt":3}]})"));
  const std::string layers = "/v1/orgs/o1/repositories/r%2F1/layers";
  server.on("GET", layers,
            Reply::json(200, R"({"layers":[{"id":"l1","name":"Schema","description":"sql"}]})"));
  server.on("PUT", layers, Reply::json(200, R"({"layers":[{"id":"l1","name":"S","description":"s"}]})"));
  // The callback gets the layers just read and returns the list to save. It carries the id over
  // from what it read, so the layer is changed and not replaced by a new one.
  auto changed = state::change_repository_layers(
      *state, "acme/app", [](const std::vector<state::Layer>& read) -> Result<std::vector<state::NewLayer>> {
        return std::vector<state::NewLayer>{{read.at(0).id, "S", "s"}};
      });
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(sent(),
            (std::vector<std::string>{"GET /v1/orgs/o1/repositories", "GET " + layers, "PUT " + layers}));
}

// The list still names the repository, but the request on its id is refused with a 404 sentence.
// All four calls turn that into the same answer as for a name that was never listed, and the
// window is told nothing.
TEST_F(Repositories, GoneInBetweenIsNotListed) {
  const std::string gone = "the org lists no repository acme/app: list_repositories gives those it does";
  server.on("PUT", "/v1/orgs/o1/repositories/r%2F1", Reply::refusal(404, "No such repository."));
  server.on("DELETE", "/v1/orgs/o1/repositories/r%2F1", Reply::refusal(404, "No such repository."));
  server.on("GET", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::refusal(404, "No such repository."));
  server.on("PUT", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::refusal(404, "No such repository."));
  EXPECT_EQ(state::change_repository(*state, "acme/app", "d", std::nullopt).error(), gone);
  EXPECT_EQ(state::delete_repository(*state, "acme/app").error(), gone);
  EXPECT_EQ(state::fetch_repository_layers(*state, "acme/app").error(), gone);
  EXPECT_EQ(state::replace_repository_layers(*state, "acme/app", {}).error(), gone);
  EXPECT_TRUE(window().empty());
  // A bare 404 is a server failure, never the not-listed sentence.
  server.once("DELETE", "/v1/orgs/o1/repositories/r%2F1", Reply::json(404, ""));
  EXPECT_EQ(state::delete_repository(*state, "acme/app").error(), "Plovern's server failed (404). Try again.");
  EXPECT_TRUE(window().empty());
}

// A success status is not enough for a create: the body must be one complete record. A missing
// description, an empty body, text after the record, a key given twice and a 204 are all errors,
// while a refusal passes on the server's own sentence.
TEST_F(Repositories, UnexpectedShapesAndSignedOut) {
  struct Case {
    const char* what;
    Reply reply;
    std::string error;
  } cases[] = {
      {"no description",
       Reply::json(200, R"({"id":"r","owner":"a","name":"b","createdAt":1,"updatedAt":2})"),
       "the server answered 200 OK in an unexpected shape"},
      {"empty body", Reply::json(200, ""), "the server answered 200 OK in an unexpected shape"},
      {"trailing text", Reply::json(200, std::string(acme_app) + " x"),
       "the server answered 200 OK in an unexpected shape"},
      {"204", Reply::json(204, ""), "the server answered 204 No Content in an unexpected shape"},
      {"a key twice", Reply::json(200, R"({"id":"r","id":"s","owner":"a","name":"b","description":"d",)"
                                       R"("createdAt":1,"updatedAt":2})"),
       "the server answered 200 OK in an unexpected shape"},
      {"conflict", Reply::refusal(409, "Already listed."), "Already listed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.once("POST", "/v1/orgs/o1/repositories", c.reply);
    // Cleared for each case, so that the count of one below means exactly one log line per
    // failure.
    log.clear();
    EXPECT_EQ(state::create_repository(*state, "a/b", "d", std::nullopt).error(), c.error);
    EXPECT_EQ(log.of("api-failed").size(), 1u);
  }
  EXPECT_TRUE(window().empty());
  // This comes last because a 401 ends the session: the call reports being signed out, and asking
  // for the org session afterwards fails.
  server.once("POST", "/v1/orgs/o1/repositories", Reply::json(401, "{}"));
  EXPECT_EQ(state::create_repository(*state, "a/b", "d", std::nullopt).error(), testing::signed_out);
  EXPECT_FALSE(cloud::require_org_session(cloud));
}

}  // namespace
}  // namespace plovern_lib

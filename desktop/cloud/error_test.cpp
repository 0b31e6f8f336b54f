/*
 * Pins down how a refused HTTP exchange becomes a kind the program can act on and a sentence a
 * person can read. `map_refusal` gets the most rows: status and body together choose the kind, the
 * body's own sentence is preferred as text, and secrets are cut from it. The remaining tests fix
 * the exact wording of the sentences, the reason phrases and the log labels. The tests share no
 * state, and expected strings are compared whole, so a changed full stop fails here.
 */
#include "desktop/cloud/error.h"

#include <gtest/gtest.h>

namespace plovern_lib::cloud {
namespace {

// One row of the table: the status and raw body go in, the kind and the sentence must come out.
struct RefusalCase {
  std::uint16_t status;
  std::string body;
  CloudErrorKind kind;
  std::string text;
};

// The rows come in groups that differ in one input. A 401 stays `signed_out` whatever its body
// holds, with a fixed sentence when none can be read. A 404 or 409 needs a readable sentence to be
// `not_found` or `conflict`: 404 with "Not here" falls back to `server_failed`. A 302 or 503 keeps
// the server's sentence but is still `server_failed`.
TEST(MapRefusal, StatusByBody) {
  // A readable body is an object with one string under "error", or an array of one string; outer
  // spaces and further keys such as "code" do no harm. A null, a number, a doubled key, trailing
  // text, two strings or a bare string count as unreadable, so even a 422 then ends as
  // `server_failed`.
  const std::vector<RefusalCase> cases = {
      {401, R"({"error":"Your session ended."})", CloudErrorKind::signed_out, "Your session ended."},
      {401, "", CloudErrorKind::signed_out, "You're signed out. Sign in again."},
      {401, "<html>no</html>", CloudErrorKind::signed_out, "You're signed out. Sign in again."},
      {404, R"({"error":"no such lead"})", CloudErrorKind::not_found, "no such lead"},
      {404, "Not here", CloudErrorKind::server_failed, "Plovern's server failed (404). Try again."},
      {409, R"({"error":"taken","code":7})", CloudErrorKind::conflict, "taken"},
      {409, "", CloudErrorKind::server_failed, "Plovern's server failed (409). Try again."},
      {422, R"({"error":"too long"})", CloudErrorKind::refused, "too long"},
      {422, R"(["too long"])", CloudErrorKind::refused, "too long"},
      {413, R"(  {"error":"too big"}  )", CloudErrorKind::refused, "too big"},
      {503, R"({"error":"down for a minute"})", CloudErrorKind::server_failed, "down for a minute"},
      // A refusal that echoes the request: the bearer value goes.
      {400, R"({"error":"bad header Authorization: Bearer eyJ.abc-1_x"})", CloudErrorKind::refused,
       "bad header Authorization: Bearer (hidden)"},
      {500, "<html><body>Internal</body></html>", CloudErrorKind::server_failed,
       "Plovern's server failed (500). Try again."},
      {302, R"({"error":"moved"})", CloudErrorKind::server_failed, "moved"},
      {302, "", CloudErrorKind::server_failed, "Plovern's server failed (302). Try again."},
      // Unreadable refusals.
      {422, R"({"error":null})", CloudErrorKind::server_failed, "Plovern's server failed (422). Try again."},
      {422, R"({"error":"a","error":"b"})", CloudErrorKind::server_failed,
       "Plovern's server failed (422). Try again."},
      {422, R"({"error":"a"} trailing)", CloudErrorKind::server_failed,
       "Plovern's server failed (422). Try again."},
      {422, R"({"message":"a"})", CloudErrorKind::server_failed, "Plovern's server failed (422). Try again."},
      {422, R"({"error":5})", CloudErrorKind::server_failed, "Plovern's server failed (422). Try again."},
      {422, R"(["a","b"])", CloudErrorKind::server_failed, "Plovern's server failed (422). Try again."},
      {422, R"("a")", CloudErrorKind::server_failed, "Plovern's server failed (422). Try again."},
  };
  for (const auto& c : cases) {
    // No secrets are passed, so the row with the bearer value shows that the word "Bearer" is
    // enough to hide what follows it.
    const CloudError e = map_refusal(c.status, c.body, {});
    EXPECT_EQ(e.kind, c.kind) << c.status << " " << c.body;
    EXPECT_EQ(e.text, c.text) << c.status << " " << c.body;
  }
}

// What the server says is read as JSON, so a secret it quotes may stand
// bare, after "Bearer " or escaped, inside the sentence: none survives, and
// one holding a character no bearer value holds is cut whole.
TEST(MapRefusal, CutsTheRequestsSecretsHoweverTheServerQuotesThem) {
  // Unescaped, the first secret is key\with"quote: its backslash and quote change form when JSON
  // quotes it and don't belong in a bearer value. The second holds a slash, which JSON may write
  // bare or as \/.
  const Secrets secrets = {"key\\with\"quote", "tok/SECRET-1"};
  const struct {
    std::uint16_t status;
    std::string body;
    std::string text;
  } cases[] = {
      {403, R"({"error":"the token tok/SECRET-1 may not read this"})",
       "the token (hidden) may not read this"},
      {401, R"({"error":"Bearer tok/SECRET-1 ended"})", "Bearer (hidden) ended"},
      // The sentence itself quoting the request's JSON body: escaped twice.
      {422, R"({"error":"sent {\"key\":\"key\\\\with\\\"quote\"}"})", R"x(sent {"key":"(hidden)"})x"},
      {400, R"({"error":"Authorization: Bearer key\\with\"quote, refused"})",
       "Authorization: Bearer (hidden), refused"},
      {400, R"({"error":"got \"tok\\/SECRET-1\""})", R"x(got "(hidden)")x"},
      {500, R"({"error":"Bearer someone-else's"})", "Bearer (hidden)'s"},
  };
  // The last row's value is in neither secret: the cut after "Bearer " runs as far as bearer
  // characters go, so it stops at the apostrophe and leaves "'s" standing.
  for (const auto& c : cases) EXPECT_EQ(map_refusal(c.status, c.body, secrets).text, c.text) << c.body;
}

TEST(CloudErrorSentences, Fixed) {
  EXPECT_EQ(CloudError::unreachable("it took too long").text,
            "Plovern couldn't reach its server, check your connection: it took too long");
  EXPECT_EQ(unexpected_shape_sentence(200), "the server answered 200 OK in an unexpected shape");
  // A status without a known phrase, though inside the 2xx range, gets the placeholder and not the
  // phrase of 200.
  EXPECT_EQ(unexpected_shape_sentence(299),
            "the server answered 299 <unknown status code> in an unexpected shape");
  EXPECT_EQ(cut_short_sentence("x"), "the server's answer was cut short (x)");
  EXPECT_EQ(server_failed_sentence(404), "Plovern's server failed (404). Try again.");
}

TEST(ReasonPhrases, Table) {
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(204), "204 No Content");
  EXPECT_EQ(status_with_reason(422), "422 Unprocessable Entity");
  EXPECT_EQ(status_with_reason(503), "503 Service Unavailable");
  // Numbers outside the HTTP range, on either side, still give a sentence and no failure.
  EXPECT_EQ(status_with_reason(0), "0 <unknown status code>");
  EXPECT_EQ(status_with_reason(600), "600 <unknown status code>");
}

TEST(CloudErrorLabels, InVariantOrder) {
  EXPECT_EQ(log_label(CloudErrorKind::signed_out), "signed-out");
  EXPECT_EQ(log_label(CloudErrorKind::not_found), "not-found");
  EXPECT_EQ(log_label(CloudErrorKind::conflict), "conflict");
  // Two labels differ from their enumerator's name: `refused` logs as "said" and `server_failed`
  // as "unavailable". Renaming an enumerator must not change them.
  EXPECT_EQ(log_label(CloudErrorKind::refused), "said");
  EXPECT_EQ(log_label(CloudErrorKind::unreachable), "unreachable");
  EXPECT_EQ(log_label(CloudErrorKind::server_failed), "unavailable");
}

}  // namespace
}  // namespace plovern_lib::cloud

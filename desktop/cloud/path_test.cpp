/*
 * Pins how paths and queries are escaped and joined, and how a failed request is worded without
 * the address it went to. The path tests climb from one encoded segment to the query string, the
 * builder and the organisation's path; the last two give nullopt for an id they refuse. The final
 * test covers failure sentences and the host taken from a URL. No state is shared between tests.
 */
#include "desktop/cloud/path.h"

#include <gtest/gtest.h>

namespace plovern_lib::cloud {
namespace {

TEST(EncodePathSegment, Table) {
  // Escaping goes byte by byte, so the UTF-8 "é" gives two escapes. A "%" is escaped too, so input
  // that looks encoded is encoded again: "%41" becomes "%2541". The explicit length 3 keeps the
  // leading NUL, which would otherwise end the string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"abc-XYZ_019", "abc-XYZ_019"},
      {"a b", "a%20b"},
      {"a/b", "a%2Fb"},
      {"é", "%C3%A9"},
      {".", "%2E"},
      {"~", "%7E"},
      {"..", "%2E%2E"},
      {"a?b#c&d=e", "a%3Fb%23c%26d%3De"},
      {"%41", "%2541"},
      {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
      {"a,b", "a%2Cb"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(encode_path_segment(in), out) << in;
}

TEST(BuildQueryString, Table) {
  // A nullopt value drops its parameter, and with none left the "?" goes too.
  EXPECT_EQ(build_query_string("/ideas", {{"group", std::nullopt}, {"tag", std::nullopt}}), "/ideas");
  EXPECT_EQ(build_query_string("/ideas", {{"search", "a b&c"}}), "/ideas?search=a%20b%26c");
  EXPECT_EQ(build_query_string("/x", {{"q", ".~"}}), "/x?q=%2E%7E");
  EXPECT_EQ(build_query_string("/x", {{"q", "é"}}), "/x?q=%C3%A9");
  // An empty value still counts as given, unlike nullopt.
  EXPECT_EQ(build_query_string("/x", {{"q", ""}}), "/x?q=");
  EXPECT_EQ(build_query_string("/x", {{"a", std::nullopt}, {"b", "1"}, {"c", "2"}}), "/x?b=1&c=2");
  EXPECT_EQ(build_query_string("/x", {{"ids", "a,b"}}), "/x?ids=a%2Cb");
}

TEST(PathBuilder, WordsAndIdsApart) {
  EXPECT_EQ(PathBuilder().word("runs").id("r/1").word("finish").build(), "/runs/r%2F1/finish");
  EXPECT_EQ(PathBuilder().word("leads").query("from", "x y").query("limit", "5").build(),
            "/leads?from=x%20y&limit=5");
  // An empty or dot id fails the whole build, since URL parsers may resolve even "%2E%2E" as a
  // parent step; three dots are an ordinary name.
  EXPECT_EQ(PathBuilder().word("refs").id("").build(), std::nullopt);
  EXPECT_EQ(PathBuilder().word("refs").id(".").build(), std::nullopt);
  EXPECT_EQ(PathBuilder().word("refs").id("..").build(), std::nullopt);
  EXPECT_EQ(PathBuilder().word("refs").id("...").build(), "/refs/%2E%2E%2E");
}

TEST(OrgPath, EncodesTheOrgAsOneSegment) {
  EXPECT_EQ(org_path("o 1/é", "/leads"), "/v1/orgs/o%201%2F%C3%A9/leads");
  EXPECT_EQ(org_path("", "/leads"), std::nullopt);
  EXPECT_EQ(org_path("..", "/leads"), std::nullopt);
}

}  // namespace
}  // namespace plovern_lib::cloud

#include "desktop/cloud/http.h"

namespace plovern_lib::cloud {
namespace {

TEST(FailureText, LosesTheAddressAndRepeats) {
  EXPECT_EQ(failure_text({"Couldn't resolve host name", "Could not resolve host: api.example.com"},
                         "https://api.example.com/v1/me"),
            "Couldn't resolve host name: Could not resolve host");
  EXPECT_EQ(failure_text({"Timeout was reached", "Timeout was reached"}, "http://h/x"),
            "Timeout was reached");
  // curl's sentence, then its detail that ends with the same sentence: once.
  EXPECT_EQ(failure_text({"Couldn't connect to server",
                          "Failed to connect to 127.0.0.1 port 4711 after 0 ms: Couldn't connect to server"},
                         "http://127.0.0.1:4711/v1/me"),
            "Failed to connect to port 4711 after 0 ms: Couldn't connect to server");
  // The address goes whole, query included, and one blank remains where it stood.
  EXPECT_EQ(
      failure_text({"Failed: https://api.example.com/v1/me?x=1 broke"}, "https://api.example.com/v1/me?x=1"),
      "Failed: broke");
  // User, brackets and port are all stripped from the host.
  EXPECT_EQ(host_of("http://user@[::1]:80/x"), "::1");
  EXPECT_EQ(host_of("https://127.0.0.1:8443"), "127.0.0.1");
}

}  // namespace
}  // namespace plovern_lib::cloud

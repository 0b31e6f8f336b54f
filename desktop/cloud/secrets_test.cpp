#include "desktop/cloud/secrets.h"

#include <gtest/gtest.h>

#include "json/json.h"

namespace plovern_lib::cloud {
namespace {

TEST(WithoutSecrets, Table) {
  const struct {
    std::string_view text;
    std::string_view secret;
    std::string_view hidden;
  } cases[] = {
      {"Authorization: Bearer abc.DEF-1_~+/=, next", "", "Authorization: Bearer (hidden), next"},
      {R"({"h":"bearer   tok"})", "", R"x({"h":"bearer   (hidden)"})x"},
      {"BEARER\ttok and Bearer x", "", "BEARER\t(hidden) and Bearer (hidden)"},
      // The word alone, or glued to what follows, is no header.
      {"Bearer", "", "Bearer"},
      {"Bearer ", "", "Bearer "},
      {"Bearers abound", "", "Bearers abound"},
      {"token=s3cr3t&token=s3cr3t", "s3cr3t", "token=(hidden)&token=(hidden)"},
      {"Bearer s3cr3t", "s3cr3t", "Bearer (hidden)"},
      // A bearer value a secret was cut from shows neither of its ends,
      // whatever character the secret held.
      {"Bearer s3cr3t-tail, next", "s3cr3t", "Bearer (hidden), next"},
      {"Bearer head-s3cr3t-tail, next", "s3cr3t", "Bearer (hidden), next"},
      {R"(Bearer head"s3-tail next)", R"("s3)", "Bearer (hidden) next"},
      {"nothing to hide", "", "nothing to hide"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_secrets(c.text, {c.secret}), c.hidden) << c.text;
}

TEST(WithoutSecrets, ARequestsSecretsAlsoWrittenAsJson) {
  const std::vector<std::string> secrets = {"k\"1", "", "t\\2"};
  EXPECT_EQ(without_secrets(R"(sent {"key":"k\"1","token":"t\\2"} and k"1, t\2)", secrets),
            R"x(sent {"key":"(hidden)","token":"(hidden)"} and (hidden), (hidden))x");
  // One token given alone (a peer's own, such as Apify's) is cut the same
  // ways, and before the bearer value it may follow.
  EXPECT_EQ(without_secrets(R"(Bearer t\2 and "t\\2", "a\/b")", {"t\\2", "a/b"}),
            R"x(Bearer (hidden) and "(hidden)", "(hidden)")x");
}

// The inside of a JSON string holding `text`.
std::string as_json(std::string_view text) {
  const std::string quoted = plovern_core::json::dump(plovern_core::json::Json(std::string(text)));
  return quoted.substr(1, quoted.size() - 2);
}

// Several secrets at once: each is found in the text as it came, and the
// places found that overlap or touch become one marker, whatever the order
// of the secrets or what the markers already put hold. Every row is also
// written inside a JSON string and put after "Bearer ".
TEST(WithoutSecrets, SeveralSecretsAtOnce) {
  // A session token holding a quote and a backslash, and a short secret
  // standing inside it twice.
  const std::string_view token = R"(se"ss-x7Qd93\jfLq0Zx42)";
  const struct {
    std::string_view what;
    std::vector<std::string_view> secrets;
    std::string_view text;
    std::string_view hidden;
  } cases[] = {
      {"a short one inside a long one",
       {token, "x"},
       R"(se"ss-x7Qd93\jfLq0Zx42 said x)",
       "(hidden) said (hidden)"},
      {"a long one after a short one inside it",
       {"x", token},
       R"(se"ss-x7Qd93\jfLq0Zx42 said x)",
       "(hidden) said (hidden)"},
      {"two that overlap", {R"(ab"cd)", R"(cd\ef)"}, R"(ab"cd\ef and ab"cd)", "(hidden) and (hidden)"},
      {"two that overlap, the other first",
       {R"(cd\ef)", R"(ab"cd)"},
       R"(ab"cd\ef and cd\ef)",
       "(hidden) and (hidden)"},
      {"two that touch", {R"(ab"c)", R"(d\ef)"}, R"(ab"cd\ef, then d\efab"c)", "(hidden), then (hidden)"},
      {"pieces of the marker",
       {R"(k"1)", "hid", "en)", "("},
       R"(k"1 hid en) ( k"1en) hiden))",
       "(hidden) (hidden) (hidden) (hidden) (hidden) (hidden)"},
      {"the same one twice", {R"(k"1\x)", R"(k"1\x)"}, R"(k"1\x said)", "(hidden) said"},
      {"one standing twice",
       {R"(k"1\x)"},
       R"(k"1\x and k"1\x, k"1\xk"1\x)",
       "(hidden) and (hidden), (hidden)"},
      {"one overlapping itself", {R"(a"a)"}, R"(a"a"a a"a)", "(hidden) (hidden)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const std::string_view> secrets(c.secrets);
    // What shows no secret of four characters or more as it stands in
    // the text; shorter ones are the marker's own letters too.
    const auto expect_none_left = [&](const std::string& out, bool json) {
      for (const auto secret : c.secrets) {
        if (secret.size() < 4) continue;
        EXPECT_EQ(out.find(json ? as_json(secret) : std::string(secret)), std::string::npos) << out;
      }
    };
    const std::string sent = without_secrets(c.text, secrets);
    EXPECT_EQ(sent, c.hidden);
    expect_none_left(sent, false);
    const std::string json = without_secrets(as_json(c.text), secrets);
    EXPECT_EQ(json, as_json(c.hidden));
    expect_none_left(json, true);
    const std::string bearer = without_secrets("Bearer " + std::string(c.text), secrets);
    EXPECT_EQ(bearer, "Bearer " + std::string(c.hidden));
    expect_none_left(bearer, false);
  }
}

}  // namespace
}  // namespace plovern_lib::cloud

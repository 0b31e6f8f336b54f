#include "desktop/cloud/secrets.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace plovern_lib::cloud

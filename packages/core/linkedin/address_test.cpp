#include "linkedin/address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace plovern_core::linkedin {
namespace {

using std::nullopt;
using Maybe = std::optional<std::string_view>;

struct Row {
  std::string_view input;
  Maybe profile;
  Maybe company;
};

const Row rows[] = {
    // No scheme, the www host, a trailing "/", a query and capitals in the name.
    {"www.linkedin.com/in/Ab-Cd-12/?trk=x", "https://www.linkedin.com/in/ab-cd-12", nullopt},
    {"https://www.linkedin.com/in/ab-cd-12", "https://www.linkedin.com/in/ab-cd-12", nullopt},
    {"linkedin.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    // The scheme is found whatever its case, and the answer is always https.
    {"HTTP://linkedin.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    {"http://www.linkedin.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    {"HTTPS://WWW.LINKEDIN.COM/in/X", "https://www.linkedin.com/in/x", nullopt},
    // A text too short to hold a scheme gets one in front.
    {"http:/", nullopt, nullopt},
    // Hosts: the domain, or two or three letters before it.
    {"uk.linkedin.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    {"UK.LinkedIn.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    {"mobile.linkedin.com/in/x", nullopt, nullopt},
    {"m2.linkedin.com/in/x", nullopt, nullopt},
    {"m.linkedin.com/in/x", nullopt, nullopt},
    {"w-w.linkedin.com/in/x", nullopt, nullopt},
    {"a.www.linkedin.com/in/x", nullopt, nullopt},
    {"notlinkedin.com/in/x", nullopt, nullopt},
    {"www.linkedin.com.evil.com/in/x", nullopt, nullopt},
    {"linkedin.co/in/x", nullopt, nullopt},
    {"https://127.0.0.1/in/x", nullopt, nullopt},
    {"https://[::1]/in/x", nullopt, nullopt},
    {"www.linkedin.com./in/x", nullopt, nullopt},
    // A host reached through the URL rules: percent-decoding, UTS 46, "\".
    {"https://www.linked%69n.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    {"https://ｗｗｗ.linkedin.com/in/x", "https://www.linkedin.com/in/x", nullopt},
    {"https://www.linkedin.com\\in\\x", "https://www.linkedin.com/in/x", nullopt},
    // Without "https://" as written, the text is taken for one without a scheme.
    {"https:\\\\www.linkedin.com\\in\\x", nullopt, nullopt},
    // A port or user information plays no part.
    {"https://user:pw@www.linkedin.com:8443/in/x", "https://www.linkedin.com/in/x", nullopt},
    // The second piece may be empty, but must be there.
    {"linkedin.com/in/", "https://www.linkedin.com/in/", nullopt},
    {"linkedin.com/in", nullopt, nullopt},
    {"linkedin.com/", nullopt, nullopt},
    {"linkedin.com", nullopt, nullopt},
    {"linkedin.com/in/?x", "https://www.linkedin.com/in/", nullopt},
    // The first piece is compared case-sensitively.
    {"linkedin.com/In/x", nullopt, nullopt},
    {"linkedin.com/Company/x", nullopt, nullopt},
    // Pieces after the second are ignored; so are query and fragment.
    {"linkedin.com/in/x/recent-activity/all/", "https://www.linkedin.com/in/x", nullopt},
    {"linkedin.com/in/x#about", "https://www.linkedin.com/in/x", nullopt},
    {"linkedin.com/in/x/../y", "https://www.linkedin.com/in/y", nullopt},
    {"linkedin.com/in/x/%2e%2e/y", "https://www.linkedin.com/in/y", nullopt},
    {"linkedin.com/company/Ab-Cd/posts", nullopt, "https://www.linkedin.com/company/ab-cd"},
    {"https://www.linkedin.com/company/acme/", nullopt, "https://www.linkedin.com/company/acme"},
    {"linkedin.com/company/", nullopt, "https://www.linkedin.com/company/"},
    // Names: percent-decoded, lower-cased in full, encoded again.
    {"linkedin.com/in/j%C3%BCRGEN", "https://www.linkedin.com/in/j%C3%BCrgen", nullopt},
    {"linkedin.com/in/jÜrgen", "https://www.linkedin.com/in/j%C3%BCrgen", nullopt},
    {"linkedin.com/in/%FF", nullopt, nullopt},
    {"linkedin.com/in/%C3", nullopt, nullopt},
    {"linkedin.com/in/%2x", "https://www.linkedin.com/in/%252x", nullopt},
    {"linkedin.com/in/a%20b", "https://www.linkedin.com/in/a%20b", nullopt},
    {"linkedin.com/in/a b", "https://www.linkedin.com/in/a%20b", nullopt},
    {"linkedin.com/in/%C4%B0", "https://www.linkedin.com/in/i%CC%87", nullopt},
    {"linkedin.com/in/a.b_c~d", "https://www.linkedin.com/in/a.b_c~d", nullopt},
    {"linkedin.com/in/a%2Fb", "https://www.linkedin.com/in/a%2Fb", nullopt},
    // White space around the text, a line break included, is ignored.
    {"  \n linkedin.com/in/x \t\n", "https://www.linkedin.com/in/x", nullopt},
    {"\u00A0\u3000linkedin.com/in/x\u2028", "https://www.linkedin.com/in/x", nullopt},
    // Texts that are no address.
    {"", nullopt, nullopt},
    {"   ", nullopt, nullopt},
    {"ftp://linkedin.com/in/x", nullopt, nullopt},
    {"https://", nullopt, nullopt},
    {"linkedin.com:99999/in/x", nullopt, nullopt},
    {"\x01linkedin.com/in/x", nullopt, nullopt},
};

TEST(LinkedinAddress, CanonicalProfileAndCompany) {
  for (const auto& row : rows) {
    EXPECT_EQ(canonical_profile_url(row.input), row.profile) << "profile: " << row.input;
    EXPECT_EQ(canonical_company_url(row.input), row.company) << "company: " << row.input;
  }
}

TEST(LinkedinAddress, CanonicalSlug) {
  struct Case {
    std::string_view segment;
    Maybe name;
  };
  const Case cases[] = {
      {"", ""},
      {"Ab-Cd-12", "ab-cd-12"},
      {"j%C3%BCRGEN", "j%C3%BCrgen"},
      {"%2x", "%252x"},
      {"%", "%25"},
      {"%FF", nullopt},
      {"%e2%82", nullopt},
      {"ΟΔΟΣ", "%CE%BF%CE%B4%CE%BF%CF%82"},
      {"%C4%B0", "i%CC%87"},
      {"a+b@c", "a%2Bb%40c"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonical_slug(c.segment), c.name) << c.segment;
}

TEST(LinkedinAddress, CommentIdFromUrn) {
  using Ids = std::optional<std::pair<std::string_view, std::string_view>>;
  struct Case {
    std::string_view urn;
    Ids ids;
  };
  const Case cases[] = {
      {"urn:li:comment:(urn:li:activity:7300,7301)", std::pair{"7300", "7301"}},
      {"urn:li:comment:(activity:7300,7301)", std::pair{"7300", "7301"}},
      {"urn:li:comment:(ugcPost:1,2)", std::pair{"1", "2"}},
      {"urn:li:comment:(7300,7301)", nullopt},
      {"urn:li:comment:(activity:7300,73a1)", nullopt},
      {"urn:li:comment:(activity:,7301)", nullopt},
      {"urn:li:comment:(activity:7300,7301,7302)", nullopt},
      {"urn:li:comment:(activity:7300,)", nullopt},
      {"urn:li:comment:(activity:7300;7301)", nullopt},
      {"urn:li:comment:(activity:7300,7301", nullopt},
      {"urn:li:comment:(activity:7300,7301) ", nullopt},
      {" urn:li:comment:(activity:7300,7301)", nullopt},
      {"URN:li:comment:(activity:7300,7301)", nullopt},
      {"urn:li:comment:()", nullopt},
      {"urn:li:comment:(", nullopt},
      {"urn:li:comment:)", nullopt},
      {"", nullopt},
      {"urn:li:comment:(a:b:12,34)", std::pair{"12", "34"}},
      {"urn:li:comment:(activity:１,2)", nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(comment_id_from_urn(c.urn), c.ids) << c.urn;
  // The ids are views of the text given.
  const std::string urn = "urn:li:comment:(activity:7300,7301)";
  const auto ids = comment_id_from_urn(urn);
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->first.data(), urn.data() + 25);
  EXPECT_EQ(ids->second.data(), urn.data() + 30);
}

}  // namespace
}  // namespace plovern_core::linkedin

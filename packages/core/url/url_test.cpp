#include "url/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "url/host.h"
#include "url/percent.h"

namespace plovern_core::url {
namespace {

struct Row {
  std::string_view rule;
  std::string_view input;
  std::optional<std::string_view> href;  // none: the input is no http(s) URL
};

// One group of rows per rule of the URL Standard that the parser follows.
const Row rows[] = {
    {"leading and trailing C0 controls and spaces", " \x01https://example.com/\x1F  ", "https://example.com/"},
    {"leading and trailing C0 controls and spaces", std::string_view("\x00https://example.com\x00", 21),
     "https://example.com/"},
    {"tabs and line breaks anywhere", "ht\ttps://exa\nmple.com/p\ra/th?q\t=1#f\nx", "https://example.com/pa/th?q=1#fx"},
    {"scheme lower-cased", "HTTPS://EXAMPLE.COM", "https://example.com/"},
    {"scheme lower-cased", "HtTp://example.com/", "http://example.com/"},
    {"only http and https", "ftp://example.com/", std::nullopt},
    {"only http and https", "mailto:someone@example.com", std::nullopt},
    {"only http and https", "example.com/in/x", std::nullopt},
    {"only http and https", "1http://example.com", std::nullopt},
    {"only http and https", "", std::nullopt},
    {"only http and https", "https", std::nullopt},
    {"slashes after the scheme", "https:example.com/a", "https://example.com/a"},
    {"slashes after the scheme", "https:/example.com/a", "https://example.com/a"},
    {"slashes after the scheme", "https:////example.com/a", "https://example.com/a"},
    {"backslash as slash", "https:\\\\example.com\\a\\b", "https://example.com/a/b"},
    {"backslash as slash", "https://example.com\\in\\x", "https://example.com/in/x"},
    {"userinfo", "https://user:pass@example.com/", "https://user:pass@example.com/"},
    {"userinfo", "https://user:pa:ss@example.com/", "https://user:pa%3Ass@example.com/"},
    {"userinfo", "https://a@b@example.com/", "https://a%40b@example.com/"},
    {"userinfo", "https://us er;=x@example.com/", "https://us%20er%3B%3Dx@example.com/"},
    {"userinfo", "https://@example.com/", "https://example.com/"},
    {"userinfo", "https://user:@example.com/", "https://user@example.com/"},
    {"userinfo", "https://user@/", std::nullopt},
    {"userinfo", "https://user@", std::nullopt},
    {"port", "https://example.com:443/", "https://example.com/"},
    {"port", "http://example.com:80/", "http://example.com/"},
    {"port", "http://example.com:0080/", "http://example.com/"},
    {"port", "https://example.com:80/", "https://example.com:80/"},
    {"port", "https://example.com:8080", "https://example.com:8080/"},
    {"port", "https://example.com:0", "https://example.com:0/"},
    {"port", "https://example.com:65535/", "https://example.com:65535/"},
    {"port", "https://example.com:65536/", std::nullopt},
    {"port", "https://example.com:99999999999999999999999/", std::nullopt},
    {"port", "https://example.com:8a/", std::nullopt},
    {"port", "https://example.com:-1/", std::nullopt},
    {"port", "https://example.com:/x", "https://example.com/x"},
    {"port", "https://:443/", std::nullopt},
    {"empty host", "https://", std::nullopt},
    {"empty host", "https:///", std::nullopt},
    {"empty host", "https://?q", std::nullopt},
    {"host percent-decoded", "https://ex%61mple.com/", "https://example.com/"},
    {"host percent-decoded", "https://%45XAMPLE.com/", "https://example.com/"},
    {"host percent-decoded", "https://b%C3%BCcher.de/", "https://xn--bcher-kva.de/"},
    {"host percent-decoded", "https://ex%00ample.com/", std::nullopt},
    {"host percent-decoded", "https://%FF.com/", std::nullopt},
    {"UTS 46", "https://EXAMPLE.com/", "https://example.com/"},
    {"UTS 46", "https://bücher.de/", "https://xn--bcher-kva.de/"},
    {"UTS 46", "https://faß.de/", "https://xn--fa-hia.de/"},
    {"UTS 46", "https://ＥＸＡＭＰＬＥ．ｃｏｍ/", "https://example.com/"},
    {"UTS 46", "https://exa\u00ADmple.com/", "https://example.com/"},
    {"UTS 46", "https://\u00AD/", std::nullopt},
    {"UTS 46", "https://xn--bcher-kva.de/", "https://xn--bcher-kva.de/"},
    {"UTS 46", "https://xn--a-ecp.ru/", std::nullopt},
    {"UTS 46", "https://-x-.com/", "https://-x-.com/"},
    {"UTS 46", "https://ab--cd.com/", "https://ab--cd.com/"},
    {"UTS 46", "https://a..b/", "https://a..b/"},
    {"UTS 46", "https://example.com./", "https://example.com./"},
    {"UTS 46", "https://a\u05D0.com/", std::nullopt},
    {"UTS 46", "https://\uFFFD.com/", std::nullopt},
    {"forbidden host code points", "https://exa mple.com/", std::nullopt},
    {"forbidden host code points", "https://a<b.com/", std::nullopt},
    {"forbidden host code points", "https://a^b.com/", std::nullopt},
    {"forbidden host code points", "https://a|b.com/", std::nullopt},
    {"forbidden host code points", "https://a%25b.com/", std::nullopt},
    {"forbidden host code points", "https://a%b.com/", std::nullopt},
    {"forbidden host code points", "https://a%2Fb.com/", std::nullopt},
    {"forbidden host code points", "https://a\x7F" "b.com/", std::nullopt},
    {"forbidden host code points", "https://a]b.com/", std::nullopt},
    {"allowed host code points", "https://a*b_c.com/", "https://a*b_c.com/"},
    {"IPv4", "https://127.0.0.1/", "https://127.0.0.1/"},
    {"IPv4", "https://0x7f.1/", "https://127.0.0.1/"},
    {"IPv4", "https://2130706433/", "https://127.0.0.1/"},
    {"IPv4", "https://017.0.0.1/", "https://15.0.0.1/"},
    {"IPv4", "https://1.2.3.4./", "https://1.2.3.4/"},
    {"IPv4", "https://1.65536/", "https://1.1.0.0/"},
    {"IPv4", "https://256.0.0.1/", std::nullopt},
    {"IPv4", "https://1.2.3.4.5/", std::nullopt},
    {"IPv4", "https://4294967296/", std::nullopt},
    {"IPv4", "https://0x100000000/", std::nullopt},
    {"IPv4", "https://example.com.1/", std::nullopt},
    {"IPv4", "https://foo.0x/", std::nullopt},
    {"IPv4", "https://1..2/", std::nullopt},
    {"IPv4", "https://09.1/", std::nullopt},
    {"IPv4", "https://1.2.3.four/", "https://1.2.3.four/"},
    {"IPv6", "https://[::1]/", "https://[::1]/"},
    {"IPv6", "https://[2001:DB8:0:0:1:0:0:1]/", "https://[2001:db8::1:0:0:1]/"},
    {"IPv6", "https://[0:0:0:0:0:0:0:0]/", "https://[::]/"},
    {"IPv6", "https://[1:0:0:2:0:0:0:3]/", "https://[1:0:0:2::3]/"},
    {"IPv6", "https://[::ffff:192.168.0.1]/", "https://[::ffff:c0a8:1]/"},
    {"IPv6", "https://[::1]:8080/x", "https://[::1]:8080/x"},
    {"IPv6", "https://[1:2:3:4:5:6:7:8:9]/", std::nullopt},
    {"IPv6", "https://[1:2:3:4:5:6:7]/", std::nullopt},
    {"IPv6", "https://[1::2::3]/", std::nullopt},
    {"IPv6", "https://[:1]/", std::nullopt},
    {"IPv6", "https://[::1/", std::nullopt},
    {"IPv6", "https://[::1.2.3]/", std::nullopt},
    {"IPv6", "https://[::01.2.3.4]/", std::nullopt},
    {"IPv6", "https://[12345::]/", std::nullopt},
    {"IPv6", "https://[x]/", std::nullopt},
    {"dot segments", "https://x.com/a/./b/../c", "https://x.com/a/c"},
    {"dot segments", "https://x.com/a/%2e/b/%2E%2e/c", "https://x.com/a/c"},
    {"dot segments", "https://x.com/a/.%2E/b", "https://x.com/b"},
    {"dot segments", "https://x.com/a/%2e./b", "https://x.com/b"},
    {"dot segments", "https://x.com/..", "https://x.com/"},
    {"dot segments", "https://x.com/../../a", "https://x.com/a"},
    {"dot segments", "https://x.com/a/..?q", "https://x.com/?q"},
    {"dot segments", "https://x.com/a/.#f", "https://x.com/a/#f"},
    {"dot segments", "https://x.com/a/...", "https://x.com/a/..."},
    {"dot segments", "https://x.com/a/%2e%2f", "https://x.com/a/%2e%2f"},
    {"dot segments", "https://x.com/a\\..\\b", "https://x.com/b"},
    {"path percent-encode set", "https://x.com/a b\"<>`{}^|", "https://x.com/a%20b%22%3C%3E%60%7B%7D%5E|"},
    {"path percent-encode set", "https://x.com/ü/日", "https://x.com/%C3%BC/%E6%97%A5"},
    {"path percent-encode set", "https://x.com/%41%zz'", "https://x.com/%41%zz'"},
    {"path percent-encode set", "https://x.com/\x01\x7F", "https://x.com/%01%7F"},
    {"path percent-encode set", "https://x.com/\xFF", "https://x.com/%EF%BF%BD"},
    {"query percent-encode set", "https://x.com/?a b'\"<>`{}", "https://x.com/?a%20b%27%22%3C%3E`{}"},
    {"query percent-encode set", "https://x.com/?ü", "https://x.com/?%C3%BC"},
    {"fragment percent-encode set", "https://x.com/#a b\"<>`'#", "https://x.com/#a%20b%22%3C%3E%60'#"},
    {"query and fragment", "https://x.com/p?q=1#f", "https://x.com/p?q=1#f"},
    {"query and fragment", "https://x.com#f?g", "https://x.com/#f?g"},
    {"query and fragment", "https://x.com?", "https://x.com/?"},
    {"query and fragment", "https://x.com/p#", "https://x.com/p#"},
    {"query and fragment", "https://x.com/p?a?b#c#d", "https://x.com/p?a?b#c#d"},
};

TEST(Url, FollowsEachRuleOfTheStandard) {
  for (const auto& row : rows) {
    const auto url = parse(row.input);
    if (!row.href) {
      EXPECT_FALSE(url) << row.rule << ": " << row.input << " gave " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << row.rule << ": " << row.input << " gave none";
      continue;
    }
    EXPECT_EQ(url->href(), *row.href) << row.rule << ": " << row.input;
  }
}

TEST(Url, Parts) {
  const auto url = parse("HTTPS://User:Pw@WWW.Example.com:8443/a/%41b/?x=1#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "User");
  EXPECT_EQ(url->password, "Pw");
  EXPECT_EQ(url->host, (Host{HostKind::domain, "www.example.com"}));
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, (std::vector<std::string>{"a", "%41b", ""}));
  EXPECT_EQ(url->pathname(), "/a/%41b/");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "top");

  const auto bare = parse("http://example.com");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->path, std::vector<std::string>{""});
  EXPECT_FALSE(bare->port);
  EXPECT_FALSE(bare->query);
  EXPECT_FALSE(bare->fragment);

  EXPECT_EQ(parse("https://10.0.0.1")->host.kind, HostKind::ipv4);
  EXPECT_EQ(parse("https://[::1]")->host.kind, HostKind::ipv6);
}

TEST(Url, PercentEncodeSets) {
  const auto encoded = [](std::u32string_view points, EncodeSet set) {
    std::string out;
    for (const char32_t c : points) append_percent_encoded(out, c, set);
    return out;
  };
  const std::u32string_view all = U" \"#$%&'+,/:;<=>?@[\\]^`{|}~\x1F\x7F\u00E9";
  EXPECT_EQ(encoded(all, EncodeSet::c0_control), " \"#$%&'+,/:;<=>?@[\\]^`{|}~%1F%7F%C3%A9");
  EXPECT_EQ(encoded(all, EncodeSet::fragment), "%20%22#$%&'+,/:;%3C=%3E?@[\\]^%60{|}~%1F%7F%C3%A9");
  EXPECT_EQ(encoded(all, EncodeSet::query), "%20%22%23$%&'+,/:;%3C=%3E?@[\\]^`{|}~%1F%7F%C3%A9");
  EXPECT_EQ(encoded(all, EncodeSet::special_query), "%20%22%23$%&%27+,/:;%3C=%3E?@[\\]^`{|}~%1F%7F%C3%A9");
  EXPECT_EQ(encoded(all, EncodeSet::path), "%20%22%23$%&'+,/:;%3C=%3E%3F@[\\]%5E%60%7B|%7D~%1F%7F%C3%A9");
  EXPECT_EQ(encoded(all, EncodeSet::userinfo),
            "%20%22%23$%&'+,%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D~%1F%7F%C3%A9");
  EXPECT_EQ(encoded(all, EncodeSet::component),
            "%20%22%23%24%25%26'%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D~%1F%7F%C3%A9");
}

TEST(Url, PercentDecode) {
  EXPECT_EQ(percent_decode("a%41%c3%A9"), "aA\xC3\xA9");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%2x%%41"), "%2x%A");
  EXPECT_EQ(percent_decode("%FF"), "\xFF");
}

TEST(Url, Hosts) {
  EXPECT_EQ(parse_ipv4("1.2.3.4"), 0x01020304u);
  EXPECT_EQ(parse_ipv4("0"), 0u);
  EXPECT_EQ(parse_ipv4("0xffffffff"), 0xFFFFFFFFu);
  EXPECT_FALSE(parse_ipv4(""));
  EXPECT_EQ(serialize_ipv6(*parse_ipv6("1:0:0:0:2:0:0:0")), "[1::2:0:0:0]");
  EXPECT_EQ(serialize_ipv6(*parse_ipv6("0:0:1:0:0:0:0:1")), "[0:0:1::1]");
  EXPECT_EQ(serialize_ipv6(*parse_ipv6("1:2:3:4:5:6:7:0")), "[1:2:3:4:5:6:7:0]");
  EXPECT_EQ(serialize_ipv6(*parse_ipv6("::")), "[::]");
  EXPECT_FALSE(parse_ipv6(":"));
  EXPECT_FALSE(parse_ipv6("1:"));
  EXPECT_FALSE(parse_host(""));
  EXPECT_EQ(parse_host("[::]")->text, "[::]");
  EXPECT_FALSE(parse_host("["));
}

}  // namespace
}  // namespace plovern_core::url

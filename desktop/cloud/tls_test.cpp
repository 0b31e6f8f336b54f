// The client over TLS: verification is on, and both the request road and the
// feed's connect-only connection speak TLS to a server it trusts.

#include <gtest/gtest.h>

#include "desktop/cloud/client.h"
#include "desktop/cloud/feed_socket.h"
#include "testing/cloud_server.h"
#include "testing/log_lines.h"
#include "testing/tls_files.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Reply;

class TlsTest : public ::testing::Test {
 protected:
  plovern_testing::TlsFiles tls;
  plovern_testing::CloudServer server{8, tls};
};

TEST_F(TlsTest, AnUntrustedCertificateIsRefused) {
  server.on("GET", "/v1/me", Reply::json(200, "{}"));
  CloudConnection conn(server.url());
  CloudRequest request{std::nullopt, std::chrono::seconds(5), Method::get, "/v1/me", std::nullopt};
  auto got = send_cloud_request(conn, request);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, CloudErrorKind::unreachable);
  EXPECT_EQ(got.error().text.find("127.0.0.1"), std::string::npos) << got.error().text;
  EXPECT_EQ(server.requests().size(), 0u);

  auto feed = open_feed_socket(server.url(), "/v1/orgs/o/changes", "t", std::chrono::seconds(5),
                               std::chrono::seconds(5), HttpSettings{}, {});
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error().kind, CloudErrorKind::unreachable);
}

TEST_F(TlsTest, ATrustedServerIsReached) {
  server.on("GET", "/v1/me", Reply::json(200, R"({"ok":true})"));
  HttpSettings settings;
  settings.ca_file = tls.certificate;
  CloudConnection conn(server.url(), {}, settings);
  CloudRequest request{std::nullopt, std::chrono::seconds(5), Method::get, "/v1/me", std::string("t")};
  auto got = send_cloud_request(conn, request);
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->body, R"({"ok":true})");

  // The stand-in answers the upgrade with a refusal: read over TLS and mapped.
  server.on("GET", "/v1/orgs/o/changes", Reply::refusal(403, "Not for you."));
  auto feed = open_feed_socket(server.url(), "/v1/orgs/o/changes", "t", std::chrono::seconds(5),
                               std::chrono::seconds(5), settings, {});
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error(), CloudError::refused("Not for you."));
  EXPECT_EQ(server.requests().back().header("Upgrade"), "websocket");
}

}  // namespace
}  // namespace plovern_lib::cloud

/*
 * Runs the account calls against a test server, then reads the JSON records that carry tool and
 * request arguments. The call tests start signed out or sign in through keep_session, set the
 * server's reply, and check the answer, the body that was sent and the messages the window got.
 * The lists of requests and messages grow through a test, so its counts depend on the order of the
 * steps.
 */
#include "desktop/state/me.h"

#include <fstream>

#include "desktop/pictures/decode.h"
#include "desktop/pictures/test_images.h"
#include "desktop/state/account_test_fixture.h"
#include "desktop/state/org_people.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;
using testing::AccountTest;
using testing::ann_json;

// Binary mode keeps the bytes as given, without newline translation. The stream is a temporary,
// closed at the end of the statement, so a read straight after the call sees the whole file.
void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(AccountTest, UpdatingTheAccount) {
  EXPECT_EQ(state::update_account(*state, {}).error(), "You're signed out. Sign in again.");
  keep_session(R"({"token":"tok","org":null})");
  server.on("PUT", "/v1/me", Reply::json(200, ann_json));
  // An empty change goes out as `{}`, and a name with spaces around it goes out as typed: nothing
  // on this side trims it.
  for (const auto& [change, body] : std::vector<std::pair<cloud::AccountChange, std::string>>{
           {{}, "{}"}, {{" Ann "}, R"({"name":" Ann "})"}}) {
    auto user = state::update_account(*state, change);
    ASSERT_TRUE(user) << user.error();
    EXPECT_EQ(server.requests().back().body, body);
    EXPECT_EQ(json::to_text(*user), R"({"id":"u1","email":"ann@x.io","name":"Ann","pictureAt":null})");
  }
  EXPECT_EQ(window().back(), R"(monitor-changed ["settings","members"])");
  // Two updates went through and gave two messages; the signed-out attempt at the start added
  // none.
  EXPECT_EQ(window().size(), 2u);
}

TEST_F(AccountTest, ChangingThePassword) {
  keep_session(R"({"token":"tok","org":null})");
  // The reply's body is no JSON, and the change still counts as done: a 200 is enough.
  server.once("PUT", "/v1/me/password", Reply::json(200, "whatever"));
  ASSERT_TRUE(state::change_password(*state, "old", ""));
  EXPECT_EQ(server.requests().back().body, R"({"current":"old","password":""})");
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["settings"])"}));
  // A 401 hands back the server's own sentence and ends the session, both the one held by the
  // cloud object and the stored text. The window's count stays at 1, since a refused change
  // announces nothing.
  server.once("PUT", "/v1/me/password", Reply::refusal(401, "expired"));
  EXPECT_EQ(state::change_password(*state, "old", "new").error(), "expired");
  EXPECT_FALSE(cloud->session());
  EXPECT_FALSE(session_text());
  EXPECT_EQ(window().size(), 1u);
}

TEST_F(AccountTest, SettingThePicture) {
  const auto png = folder.path() / "me.jpg";  // a PNG, whatever its name says
  write_file(png, pictures::testing::png_file(300, 200, 4, 8, [](std::uint32_t x, std::uint32_t) {
               return pictures::testing::Pixel{255, 0, 0, x < 150 ? 0u : 255u};
             }));
  // Read and made first, then refused while signed out.
  EXPECT_EQ(state::set_picture(*state, png).error(), "You're signed out. Sign in again.");
  EXPECT_TRUE(server.requests().empty());

  keep_session(R"({"token":"tok","org":null})");
  server.on("PUT", "/v1/me/picture",
            Reply::json(200, R"({"id":"u1","email":"ann@x.io","name":"Ann","pictureAt":1700000000000})"));
  auto user = state::set_picture(*state, png);
  ASSERT_TRUE(user) << user.error();
  EXPECT_EQ(user->pictureAt, 1700000000000);
  auto sent = server.requests().back();
  EXPECT_EQ(sent.header("Content-Type"), "image/jpeg");
  // Decoding the sent body shows that the upload is a real picture. Both sides are 200, the
  // shorter side of the 300 by 200 source.
  auto decoded = pictures::decode_picture(
      std::span(reinterpret_cast<const std::uint8_t*>(sent.body.data()), sent.body.size()));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 200u);
  EXPECT_EQ(decoded->height, 200u);
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["settings","members"])"}));

  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    std::string error;
  };
  // Named outside the table because the file that the last row makes is used again after the loop.
  const auto big = folder.path() / "big.png";
  const Case refused[] = {
      {"missing", [](const auto&) {}, " can't be read: "},
      {"folder", [](const auto& p) { std::filesystem::create_directories(p); }, " can't be read: "},
      {"text.png", [](const auto& p) { write_file(p, "not a picture"); },
       "That isn't a PNG, JPEG, GIF or WebP image."},
      {"big.png",
       [](const auto& p) {
         // The file ends up 26,214,401 bytes long: the seek skips 26,214,400 and the put adds one.
         std::ofstream out(p, std::ios::binary);
         out.seekp(picture_file_cap);  // one byte more than allowed, read as nothing
         out.put('\0');
       },
       "A picture is at most 25 MB."},
  };
  // The session is still valid here, so an unchanged count after the loop means that each file was
  // refused before any upload.
  const auto before = server.requests().size();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const auto path = folder.path() / c.name;
    c.make(path);
    auto out = state::set_picture(*state, path);
    ASSERT_FALSE(out);
    // A substring is enough, because the message for an unreadable file has more text around the
    // part given in the table.
    EXPECT_NE(out.error().find(c.error), std::string::npos) << out.error();
  }
  EXPECT_EQ(server.requests().size(), before);
  // Exactly 25 MB is read: it fails only as no picture.
  std::filesystem::resize_file(big, picture_file_cap);
  // Cut down by one byte, the file passes the size check and gets as far as the decoder, which
  // finds no image in it.
  EXPECT_EQ(state::set_picture(*state, big).error(), "That isn't a PNG, JPEG, GIF or WebP image.");
}

TEST(AccountArguments, UnknownKeysAreRefusedByTheirRecords) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case change[] = {
      {R"({"email":"a@x.io"})", "unknown field `email`, expected `name`"},
      {R"({"name":"A","name":"B"})", "duplicate field `name`"},
      {R"({"name":1})", "invalid type: integer `1`, expected a string"},
  };
  // Errors are compared by their start, which leaves room for text after it.
  for (const auto& c : change) {
    auto read = json::from_text<cloud::AccountChange>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_TRUE(read.error().starts_with(c.error)) << read.error();
  }
  // A null name reads the same as one left out, so it can't be used to clear the name.
  EXPECT_EQ(json::from_text<cloud::AccountChange>(R"({"name":null})"), cloud::AccountChange{});
  // A record may also come as an array, its values in the order of the fields.
  EXPECT_EQ(json::from_text<cloud::AccountChange>(R"(["Ann"])"), cloud::AccountChange{"Ann"});
  EXPECT_EQ(json::to_text(cloud::AccountChange{}), "{}");

  auto picture = json::from_text<PictureArgs>(R"({"path":"/p","size":1})");
  ASSERT_FALSE(picture);
  EXPECT_TRUE(picture.error().starts_with("unknown field `size`, expected `path`")) << picture.error();
  EXPECT_EQ(json::from_text<PictureArgs>(R"(["/p"])"), PictureArgs{"/p"});

  auto org = json::from_text<OrgArgs>(R"({"orgId":"o1","limit":5})");
  ASSERT_FALSE(org);
  EXPECT_TRUE(org.error().starts_with("unknown field `limit`, expected `orgId`")) << org.error();
  org = json::from_text<OrgArgs>("{}");
  ASSERT_FALSE(org);
  EXPECT_TRUE(org.error().starts_with("missing field `orgId`")) << org.error();
}

}  // namespace
}  // namespace plovern_lib

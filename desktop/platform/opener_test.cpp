#include "desktop/platform/opener.h"

#include <gtest/gtest.h>

namespace plovern_lib::platform {
namespace {

using Commands = std::vector<std::vector<std::string>>;

TEST(Opener, CommandsWithoutAShell) {
  EXPECT_EQ(open_commands({OpenKind::file, "/k/chats/c1/m1/a b;rm.txt"}).value(),
            (Commands{{"xdg-open", "/k/chats/c1/m1/a b;rm.txt"}}));
  EXPECT_EQ(open_commands({OpenKind::folder, "/k"}).value(), (Commands{{"xdg-open", "/k"}}));
  for (const char* link : {"https://x.test/a?b=1", "HTTP://x.test", "mailto:a@x.test"})
    EXPECT_EQ(open_commands({OpenKind::link, link}).value(), (Commands{{"xdg-open", link}})) << link;
  const auto reveal = open_commands({OpenKind::reveal, "/k/a,b é.txt"}).value();
  ASSERT_EQ(reveal.size(), 2u);
  EXPECT_EQ(reveal[0][6], "array:string:file:///k/a%2Cb%20%C3%A9.txt");
  EXPECT_EQ(reveal[1], (std::vector<std::string>{"xdg-open", "/k"}));
  const OpenRequest refused[] = {{OpenKind::link, "file:///etc/passwd"}, {OpenKind::link, "javascript:x"},
                                 {OpenKind::link, "-x"},                 {OpenKind::file, "relative.txt"},
                                 {OpenKind::file, "--help"},             {OpenKind::file, std::string("/a\0b", 4)},
                                 {OpenKind::folder, ""}};
  for (const auto& r : refused) EXPECT_FALSE(open_commands(r)) << r.target;
}

}  // namespace
}  // namespace plovern_lib::platform

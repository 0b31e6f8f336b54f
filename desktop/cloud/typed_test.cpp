#include "desktop/cloud/typed.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/cloud/requests.h"
#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Reply;

// The filter is a template that reads only `file`; `id` is here to tell which links came back.
struct Link {
  std::string id;
  std::string file;
};

TEST(LinksToFetch, OnlyPlainNamesWithoutACopy) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("links-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "links");
  std::ofstream(folder / "links" / "kept.md") << "x";
  // Links 1, 2, 5, 6 and 7 have no plain name and 3 has its copy, which leaves 4 and 8.
  const std::vector<Link> links = {{"1", "../x"}, {"2", ".hidden"}, {"3", "kept.md"}, {"4", "new.md"},
                                   {"5", ""},     {"6", "a:b"},     {"7", "a\\b"},    {"8", "fresh.md"}};
  std::vector<std::string> ids;
  for (const Link* l : links_missing_pages(links, folder)) ids.push_back(l->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"4", "8"}));
  std::filesystem::remove_all(folder);
}

TEST_F(CloudTest, KeptBodies) {
  server.on("GET", "/v1/orgs/org%201/links/l1/body", Reply::json(200, R"({"data":"aGk=","size":2})"));
  server.on("GET", "/v1/orgs/org%201/links/l2/body", Reply::json(200, R"({"size":2})"));
  server.on("GET", "/v1/orgs/org%201/files", Reply::refusal(404, "no such file"));
  EXPECT_EQ(get_org_json_or_none<Data>(session(), "/links/l1/body").value()->data, "aGk=");
  // The second body lacks the required `data`, so a 200 still ends as an error.
  EXPECT_EQ(get_org_json_or_none<Data>(session(), "/links/l2/body").error(),
            "the server answered 200 OK in an unexpected shape");
  auto none = get_org_json_or_none<Data>(session(), build_query_string("/files", {{"name", "a b.md"}}));
  // A 404 is a success holding nothing, not an error.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  // The query value has its dot encoded as well as its space.
  EXPECT_EQ(requests().back().target, "/v1/orgs/org%201/files?name=a%20b%2Emd");
}

}  // namespace
}  // namespace plovern_lib::cloud

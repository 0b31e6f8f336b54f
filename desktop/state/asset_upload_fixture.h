#pragma once

// What the asset upload tests share: the stand-in's answer of a new asset,
// sparse files of any size, and a signed-in state whose library changes are
// counted. For tests only.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/state/signed_in_fixture.h"
#include "testing/test_folder.h"

namespace plovern_lib::testing {

inline std::string asset_answer(std::string_view id = "a.1", std::string_view note = {}) {
  return std::string(R"({"id":")") + std::string(id) +
         R"(","kind":"file","name":"f","mime":"text/plain","bytes":3,"purpose":"content","note":)" +
         (note.empty() ? std::string("null") : "\"" + std::string(note) + "\"") +
         R"(,"source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";
}

// A file of `size` bytes that takes no room: a hole, then "z" as its last byte.
inline std::filesystem::path sparse_file(const std::filesystem::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (size > 0) (void)::pwrite(fd, "z", 1, static_cast<off_t>(size - 1));
  ::close(fd);
  return path;
}

class AssetUploadTest : public SignedInTest {
 protected:
  // The window's "monitor-changed" events that name the assets.
  std::size_t assets_told() {
    const auto told = window();
    return static_cast<std::size_t>(
        std::count_if(told.begin(), told.end(), [](const std::string& t) { return t.find("assets") != std::string::npos; }));
  }
  std::size_t sent_count(std::string_view method, std::string_view path) const {
    return server.count(method, path);
  }
  TestFolder files;
};

inline constexpr const char* org_assets = "/v1/orgs/o1/assets";

}  // namespace plovern_lib::testing

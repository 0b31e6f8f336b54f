#include "desktop/scheme/cloud_reads.h"

#include <functional>
#include <vector>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/path.h"
#include "desktop/result.h"
#include "desktop/scheme/asset_range.h"
#include "desktop/tasks/joins.h"

namespace plovern_lib::scheme {
namespace {

FetchedFile from_cloud(cloud::CloudFile file) {
  return FetchedFile{file.status, std::move(file.bytes), std::move(file.content_type),
                     std::move(file.content_range)};
}

// An id that cannot go into a path is answered as the server answers an
// unknown one, and nothing is sent.
std::string no_such_file() {
  return cloud::server_failed_sentence(404);
}

}  // namespace

Result<FetchedFile> read_member_picture(const std::shared_ptr<cloud::CloudClient>& client,
                                                            std::string_view user_id) {
  auto session = cloud::require_org_session(client);
  if (!session) return std::unexpected(std::move(session.error()));
  auto token = cloud::require_token(*client);
  if (!token) return std::unexpected(std::move(token.error()));
  auto area = cloud::PathBuilder().word("members").id(user_id).word("picture").build();
  auto path = area ? cloud::org_path(session->org, *area) : std::nullopt;
  if (!path) return std::unexpected(no_such_file());
  auto fetched = cloud::fetch_cloud_bytes(client->connection(), *path, *token);
  auto file = cloud::forget_session_if_signed_out(*client, *token, std::move(fetched));
  if (!file) return std::unexpected(std::move(file.error()));
  return from_cloud(std::move(*file));
}

Result<FetchedFile> read_asset_file(const std::shared_ptr<cloud::CloudClient>& client,
                                                        std::string_view asset_id,
                                                        std::optional<std::string_view> range) {
  auto session = cloud::require_org_session(client);
  if (!session) return std::unexpected(std::move(session.error()));
  auto area = cloud::PathBuilder().word("assets").id(asset_id).word("file").build();
  auto found = area ? cloud::org_path(session->org, *area) : std::nullopt;
  if (!found) return std::unexpected(no_such_file());
  const std::string path = *found;
  const std::string token = session->token;

  auto get = [&](std::optional<std::string_view> asked) -> Result<FetchedFile> {
    auto fetched = cloud::fetch_cloud_bytes(client->connection(), path, token, asked);
    auto file = cloud::forget_session_if_signed_out(*client, token, std::move(fetched));
    if (!file) return std::unexpected(std::move(file.error()));
    return from_cloud(std::move(*file));
  };
  FileReader whole = get;
  BlockReader blocks =
      [&](std::span<const std::uint64_t> numbers) -> Result<std::vector<FileBlock>> {
    std::vector<FileBlock> out;
    out.reserve(numbers.size());
    for (std::size_t at = 0; at < numbers.size(); at += blocks_in_flight) {
      using Read = Result<FileBlock>;
      std::vector<std::move_only_function<Read()>> batch;
      for (std::size_t i = at; i < std::min(numbers.size(), at + blocks_in_flight); ++i) {
        batch.push_back([&get, n = numbers[i]]() -> Read {
          try {
            auto answer = get(block_range_header(n));
            if (!answer) return std::unexpected(std::move(answer.error()));
            return read_block_answer(n, std::move(*answer));
          } catch (...) {
            return std::unexpected(tasks::current_fault_text());
          }
        });
      }
      // The whole batch is waited for before its first failure answers.
      for (auto& d : tasks::wait_all(std::move(batch))) {
        if (!d) return std::unexpected(std::move(d.error()));
        out.push_back(std::move(*d));
      }
    }
    return out;
  };
  return read_file_range(range, whole, blocks);
}

}  // namespace plovern_lib::scheme

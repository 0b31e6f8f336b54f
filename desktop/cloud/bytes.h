#pragma once

// Files as raw bytes: downloads (whole or by range) and uploads (in pieces,
// with progress). Never shared, never repeated, 600 s each; a download that
// receives nothing for 30 s ends there.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"

namespace plovern_lib::cloud {

struct CloudFile {
  std::uint16_t status = 0;
  // Kept only when made of visible ASCII (and tab).
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
  std::string bytes;
  // A 200 to a Range "bytes=a-b" (a server that ignores Range), of which
  // only bytes a to b were held as the whole file passed: the whole's
  // length. `bytes` is then that part. For a streamed read, the count of
  // bytes taken.
  std::optional<std::uint64_t> whole_size;
};

// GET base + path with the bearer token and, when given, a Range header
// (a value holding CR, LF or NUL is refused). Logs its exchange.
std::expected<CloudFile, CloudError> fetch_cloud_bytes(CloudConnection& conn, std::string_view path,
                                                       std::string_view token,
                                                       std::optional<std::string_view> range = std::nullopt,
                                                       std::stop_token stop = {});

// fetch_cloud_bytes of the whole file (no Range), whose body is handed to
// `take` piece by piece as it arrives and never held; `take` answering
// false aborts it. The answer's `whole_size` is the count of bytes taken.
std::expected<CloudFile, CloudError> stream_cloud_bytes(CloudConnection& conn, std::string_view path,
                                                        std::string_view token,
                                                        const std::function<bool(std::string_view)>& take,
                                                        std::stop_token stop = {});

namespace detail {
// The GET of fetch_cloud_bytes, and the reading of its exchange (logged);
// fan_out_bytes sends the same requests on the multi handle.
std::expected<HttpRequest, CloudError> bytes_request(CloudConnection& conn, std::string_view path,
                                                     std::string_view token,
                                                     std::optional<std::string_view> range);
// With `keep_416`, a 416 that names the file's size in its Content-Range
// is an answer, not a refusal: a ranged read learns the size from it.
// `token` is the one the request sent, cut from what the server says.
std::expected<CloudFile, CloudError> bytes_outcome(CloudConnection& conn, std::string_view path,
                                                   std::string_view token, Clock::time_point start,
                                                   std::expected<HttpResponse, TransportFailure> response,
                                                   bool keep_416 = false);
// send_cloud_upload, its log lines naming it as sent at `start`; `left`
// says whether its caller gave it up once sent (it then goes on, and its end
// is logged when it comes).
std::expected<CloudAnswer, CloudError> send_upload(CloudConnection& conn, Method method,
                                                   std::string_view path, std::string_view token,
                                                   std::string_view content_type, std::string data,
                                                   std::function<void(std::uint64_t)> progress,
                                                   std::stop_token stop, Clock::time_point start, bool& left);
}  // namespace detail

// Sends `data` as the body; with `progress`, in pieces of 262,144 bytes, the
// callback given each piece's end before it is handed over. Does not log
// (but for the end of an upload under an edit key given up once sent, which
// is logged when it comes).
std::expected<CloudAnswer, CloudError> send_cloud_upload(CloudConnection& conn, Method method,
                                                         std::string_view path, std::string_view token,
                                                         std::string_view content_type, std::string data,
                                                         std::function<void(std::uint64_t)> progress = {},
                                                         std::stop_token stop = {});

// send_cloud_upload, logged, its answer read into T (a wrong shape is the
// unexpected-shape failure, logged "api-failed").
template <class T>
std::expected<T, CloudError> upload_cloud_json(CloudConnection& conn, Method method, std::string_view path,
                                               std::string_view token, std::string_view content_type,
                                               std::string data,
                                               std::function<void(std::uint64_t)> progress = {},
                                               std::stop_token stop = {}) {
  const auto start = conn.now();
  bool left = false;
  auto answer = detail::send_upload(conn, method, path, token, content_type, std::move(data),
                                    std::move(progress), stop, start, left);
  log_write_outcome(conn, method, path, start, answer, left);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return read_answer<T>(conn, method, path, start, *answer);
}

}  // namespace plovern_lib::cloud

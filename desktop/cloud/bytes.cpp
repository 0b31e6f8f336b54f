/*
 * Sends file downloads and uploads and turns each exchange into a result or a CloudError. A
 * download gets its request from bytes_request, performs it and hands the response to
 * bytes_outcome, which sorts the failures and logs; streaming takes the same road but passes the
 * body on piece by piece. An upload goes through send_upload to send_write, and its outcome is
 * left for the caller to log. On both roads the header values are checked before anything is sent.
 */
#include "desktop/cloud/bytes.h"

#include <fmt/format.h>

#include <charconv>

namespace plovern_lib::cloud {

namespace {

// One byte outside tab and 0x20 to 0x7E drops the whole value instead of being cut out of it; an
// empty value stays as it is.
std::optional<std::string> visible(std::optional<std::string> value) {
  if (!value) return std::nullopt;
  for (const char ch : *value) {
    const auto b = static_cast<unsigned char>(ch);
    if (!(b == '\t' || (b >= 0x20 && b <= 0x7E))) return std::nullopt;
  }
  return value;
}

// The one part of a Range "bytes=a-b" written plainly (digits only).
std::optional<HttpRequest::Part> closed_part(std::string_view range) {
  constexpr std::string_view unit = "bytes=";
  if (!range.starts_with(unit)) return std::nullopt;
  range.remove_prefix(unit.size());
  // Splits at the first dash, so an open range fails on its empty side ("bytes=100-",
  // "bytes=-500") and a list fails on its comma ("bytes=0-1,5-6" leaves "1,5-6").
  const auto dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view text) -> std::optional<std::uint64_t> {
    std::uint64_t value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9' ||
        std::from_chars(text.data(), text.data() + text.size(), value).ptr != text.data() + text.size())
      return std::nullopt;
    return value;
  };
  const auto first = number(range.substr(0, dash));
  const auto last = number(range.substr(dash + 1));
  // Both ends belong to the range, so "0-0" is one byte. A result of none does not stop the
  // request: bytes_request still sends the Range, with no part to hold.
  if (!first || !last || *last < *first) return std::nullopt;
  return HttpRequest::Part{*first, *last};
}

}  // namespace

namespace detail {

// What curl reads of a file's bytes at a time: a block's MiB comes in a few
// reads instead of sixty-four.
constexpr std::size_t bytes_receive_buffer = 262'144;

std::expected<HttpRequest, CloudError> bytes_request(CloudConnection& conn, std::string_view path,
                                                     std::string_view token,
                                                     std::optional<std::string_view> range) {
  // Checked before any header is built: a line break inside a value would start a header of its
  // own.
  if ((range && !safe_header_value(*range)) || !safe_header_value(token))
    return std::unexpected(CloudError::server_failed("the request can't carry that header"));
  HttpRequest request;
  request.method = "GET";
  request.url = conn.base() + std::string(path);
  request.timeout = conn.http().settings().bytes_timeout;
  // Besides the limit on the whole transfer, a download ends when nothing arrives for this long;
  // send_upload sets no such limit.
  request.stall = conn.http().settings().stall_limit;
  request.receive_buffer = bytes_receive_buffer;
  request.headers.emplace_back("Authorization", "Bearer " + std::string(token));
  if (range) {
    request.headers.emplace_back("Range", std::string(*range));
    // A server that ignores Range sends the whole file: only the part is held.
    request.part_of_whole = closed_part(*range);
  }
  return request;
}

std::expected<CloudFile, CloudError> bytes_outcome(CloudConnection& conn, std::string_view path,
                                                   std::string_view token, Clock::time_point start,
                                                   std::expected<HttpResponse, TransportFailure> response,
                                                   bool keep_416) {
  auto fail = [&](CloudError error) -> std::expected<CloudFile, CloudError> {
    log_api_failed(conn, Method::get, path, start, error);
    return std::unexpected(std::move(error));
  };
  if (!response) {
    // The order decides the sentence: a stop or an oversized answer is named as such even if the
    // headers had come. Of the rest, a break after the headers is a file cut short, and one before
    // them counts as a server that was not reached.
    if (response.error().stopped) return fail(stopped_error());
    if (response.error().too_large) return fail(CloudError::server_failed(response.error().text));
    if (response.error().after_headers)
      return fail(
          CloudError::server_failed(fmt::format("the file was cut short ({})", response.error().text)));
    return fail(CloudError::unreachable(response.error().text));
  }
  const bool sized_416 = keep_416 && response->status == 416 && response->header("Content-Range");
  // Other statuses go through as answers, so a caller that asked for a range must look at `status`
  // to tell a 206 from a 200.
  if (response->status >= 400 && response->status <= 599 && !sized_416)
    return fail(map_refusal(response->status, response->body, Secrets{std::string(token)}));
  CloudFile file{response->status, visible(response->header("Content-Type")),
                 visible(response->header("Content-Range")), std::move(response->body),
                 response->whole_length};
  // The size is read from `file`, since the body has been moved out of `response`.
  log_answer(conn, Method::get, path, start, file.status, file.bytes.size());
  return file;
}

}  // namespace detail

std::expected<CloudFile, CloudError> fetch_cloud_bytes(CloudConnection& conn, std::string_view path,
                                                       std::string_view token,
                                                       std::optional<std::string_view> range,
                                                       std::stop_token stop) {
  // Taken before the request is built, so a refused header is logged with its time too;
  // bytes_outcome is not reached then, which is why that line is written here.
  const auto start = conn.now();
  auto request = detail::bytes_request(conn, path, token, range);
  if (!request) {
    log_api_failed(conn, Method::get, path, start, request.error());
    return std::unexpected(std::move(request.error()));
  }
  return detail::bytes_outcome(conn, path, token, start, conn.http().perform(*request, stop));
}

std::expected<CloudFile, CloudError> stream_cloud_bytes(CloudConnection& conn, std::string_view path,
                                                        std::string_view token,
                                                        const std::function<bool(std::string_view)>& take,
                                                        std::stop_token stop) {
  const auto start = conn.now();
  auto request = detail::bytes_request(conn, path, token, std::nullopt);
  if (!request) {
    log_api_failed(conn, Method::get, path, start, request.error());
    return std::unexpected(std::move(request.error()));
  }
  std::uint64_t taken = 0;
  request->take_body = [&](std::string_view piece) {
    // Counts the piece before `take` answers, so a piece it turns down is counted as well.
    taken += piece.size();
    return take(piece);
  };
  auto file = detail::bytes_outcome(conn, path, token, start, conn.http().perform(*request, stop));
  // Replaces the length taken from the response with the count of bytes handed over.
  if (file) file->whole_size = taken;
  return file;
}

std::expected<CloudAnswer, CloudError> detail::send_upload(CloudConnection& conn, Method method,
                                                           std::string_view path, std::string_view token,
                                                           std::string_view content_type, std::string data,
                                                           std::function<void(std::uint64_t)> progress,
                                                           std::stop_token stop, Clock::time_point start,
                                                           bool& left) {
  // This return leaves `left` untouched, so callers set it to false first.
  if (!safe_header_value(content_type) || !safe_header_value(token))
    return std::unexpected(CloudError::server_failed("the request can't carry that header"));
  HttpRequest request;
  request.method = std::string(method_text(method));
  request.url = conn.base() + std::string(path);
  request.timeout = conn.http().settings().bytes_timeout;
  request.headers.emplace_back("Authorization", "Bearer " + std::string(token));
  request.headers.emplace_back("Content-Type", std::string(content_type));
  std::optional<UploadPieces> pieces;
  // `data` goes to one place: into pieces when progress is wanted, otherwise into the body.
  if (progress)
    pieces = UploadPieces{std::move(data), std::move(progress)};
  else
    request.body = std::move(data);
  // The same secrets go with the names used for logging an upload that outlives its caller, and
  // into the error returned here.
  Secrets secrets{std::string(token)};
  auto written =
      send_write(conn, std::move(request), CarriedKind::upload,
                 WriteNames{method, std::string(path), start, secrets}, std::move(stop), std::move(pieces));
  left = written.left;
  return map_exchange(std::move(written.exchange), secrets);
}

std::expected<CloudAnswer, CloudError> send_cloud_upload(CloudConnection& conn, Method method,
                                                         std::string_view path, std::string_view token,
                                                         std::string_view content_type, std::string data,
                                                         std::function<void(std::uint64_t)> progress,
                                                         std::stop_token stop) {
  // Dropped after the call; upload_cloud_json keeps its own, for its log line.
  bool left = false;
  return detail::send_upload(conn, method, path, token, content_type, std::move(data), std::move(progress),
                             std::move(stop), conn.now(), left);
}

}  // namespace plovern_lib::cloud

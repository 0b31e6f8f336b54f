/*
 * Uploads a file to the organisation's asset library, as one request or in numbered parts.
 * create_asset_record picks the road from the size recorded in the body, not from a fresh look at
 * the disk. In parts, the start request yields two names that the later requests carry, each part
 * is read just before it is sent, and the answers are gathered for the completion. A failure while
 * parts are being read or sent goes through the abandon step, while a refused start or completion
 * is returned directly. Both roads read files through read_file_span, which opens the file anew on
 * each call.
 */
#include "desktop/remote/asset_uploads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::assets {

// The server's names for one upload in parts, and for one part it took.
struct StartedUpload {
  // Becomes a path segment of the part, completion and abandon requests, so it is percent-encoded
  // before use.
  std::string asset;
  // Goes in the query of the part and abandon requests, and in the body of the completion.
  std::string upload;
};
struct SentPart {
  // The number as the server answered it, which may differ from the one in the request path. An
  // answer of 70000 doesn't fit 16 bits and fails to decode, which fails the upload.
  std::uint16_t part = 0;
  std::string etag;
};

}  // namespace plovern_lib::remote::assets

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::assets::StartedUpload> = [] {
  using T = plovern_lib::remote::assets::StartedUpload;
  // An open record accepts members that aren't listed, so the server may add some. Both listed
  // ones are required, and an answer lacking either is an error.
  return record<T>("plovern_lib::remote::assets::StartedUpload", open, "",
                   field("asset", &T::asset, required), field("upload", &T::upload, required));
}();
template <>
inline constexpr auto description<plovern_lib::remote::assets::SentPart> = [] {
  using T = plovern_lib::remote::assets::SentPart;
  return record<T>("plovern_lib::remote::assets::SentPart", open, "", field("part", &T::part, required),
                   field("etag", &T::etag, required));
}();
}  // namespace plovern_core::json

PLOVERN_JSON_CODEC(plovern_lib::remote::assets::StartedUpload);
PLOVERN_JSON_CODEC(plovern_lib::remote::assets::SentPart);

namespace plovern_lib::remote::assets {

namespace {

namespace json = plovern_core::json;
using cloud::Method;

// An enum value encodes as a JSON string; get takes out the bare word without quotes, so
// design_system becomes design-system in a query.
std::string purpose_word(Purpose purpose) {
  return json::to_json(purpose).get<std::string>();
}

// False if the value holds CR, LF or NUL. The length 3 is spelled out because a view made from the
// literal alone would stop at its NUL and leave that character unchecked.
bool carries_header(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The file whole, for the single request: at most one byte more than the
// size taken, so a file that grew since cannot balloon the request.
std::expected<std::string, Unreadable> whole_body(UploadBody& body) {
  // Moves the bytes out and leaves the body's string unspecified, so the size must be measured
  // before this call.
  if (auto* bytes = std::get_if<std::string>(&body)) return std::move(*bytes);
  const auto& file = std::get<FileOnDisk>(body);
  // The extra byte is what reveals growth: with a recorded size of 9, a read of up to 10 bytes
  // that returns 10 means the file is longer now. A file that became shorter passes and is sent as
  // it reads.
  auto read = read_file_span(file.path, 0, file.size + 1);
  if (read && read->size() > file.size) return std::unexpected(Unreadable{"the file changed while it was read"});
  return read;
}

std::expected<std::string, Unreadable> part_bytes(const UploadBody& body, std::uint64_t offset) {
  if (const auto* bytes = std::get_if<std::string>(&body)) {
    // substr throws when the offset lies past the end, so that case is answered with an empty part
    // first.
    if (offset >= bytes->size()) return std::string();
    return bytes->substr(offset, upload_part_bytes);
  }
  return read_file_span(std::get<FileOnDisk>(body).path, offset, upload_part_bytes);
}

std::expected<Asset, UploadError> cloud_failure(cloud::CloudError error) {
  return std::unexpected(UploadError(std::move(error)));
}

}  // namespace

// For a file on disk this is the size the caller recorded; the disk isn't touched, so it can't
// fail.
std::uint64_t upload_size(const UploadBody& body) {
  if (const auto* bytes = std::get_if<std::string>(&body)) return bytes->size();
  return std::get<FileOnDisk>(body).size;
}

std::expected<std::string, Unreadable> read_file_span(const std::filesystem::path& path, std::uint64_t offset,
                                                      std::uint64_t count) {
  // O_NONBLOCK matters before the type check below: opening a FIFO that has no writer would
  // otherwise block right here. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::unexpected(Unreadable{std::strerror(errno)});
  // Closes the descriptor on each return below. The error texts are built before it runs, so close
  // can't change the errno they report.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks about the open descriptor rather than the path, so the check holds for the very file that
  // is read even if the path is replaced.
  if (::fstat(fd, &info) != 0) return std::unexpected(Unreadable{std::strerror(errno)});
  // A FIFO or a device could hang the read or never end it.
  if (!S_ISREG(info.st_mode)) return std::unexpected(Unreadable{"it is not a regular file"});
  std::string out;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Reserves only what the file can supply. The comparison guards the unsigned subtraction: size
  // 10 with offset 20 would wrap to a huge number, while offset 8 and count 4 reserve 2 bytes.
  out.reserve(static_cast<std::size_t>(std::min(count, offset < size ? size - offset : 0)));
  char buffer[1 << 16];
  // pread may return fewer bytes than asked, so the loop goes on from offset plus what has been
  // gathered, until count is reached or the file ends.
  while (out.size() < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, count - out.size()));
    const ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(offset + out.size()));
    if (n < 0) {
      // A signal interrupted the read before it got data; the same span is asked for again.
      if (errno == EINTR) continue;
      return std::unexpected(Unreadable{std::strerror(errno)});
    }
    // End of file. An offset at or past the end arrives here on the first pass and gives an empty
    // string, not an error.
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::expected<Asset, UploadError> create_asset_record(const cloud::OrgSession& session, AssetToAdd asset,
                                                      std::stop_token stop) {
  // Checked before the road is chosen, so a bad media type is refused at either size, before a
  // file is opened.
  if (!carries_header(asset.mime))
    return cloud_failure(cloud::CloudError::server_failed("the request can't carry that header"));
  // Exactly 104,857,600 bytes still go in one request; 104,857,601 go in parts.
  if (upload_size(asset.body) > single_request_bytes)
    return upload_asset_in_parts(session, asset.name, asset.mime, asset.purpose, asset.body,
                                 std::move(asset.progress), stop);
  // The body is the file's raw bytes, so the details travel in the query. A missing source_url
  // leaves sourceUrl out.
  const auto target = cloud::build_query_string(
      "/assets", {{"name", asset.name},
                  {"purpose", purpose_word(asset.purpose)},
                  {"source", json::to_json(asset.source).get<std::string>()},
                  {"sourceUrl", asset.source_url}});
  auto path = cloud::org_path(session.org, target);
  if (!path) return cloud_failure(cloud::detail::unusable_org());
  auto body = whole_body(asset.body);
  if (!body) return std::unexpected(UploadError(std::move(body.error())));
  auto created = cloud::upload_cloud_json<Asset>(session.client->connection(), Method::post, *path, session.token,
                                                 asset.mime, std::move(*body), std::move(asset.progress), stop);
  if (!created) return cloud_failure(std::move(created.error()));
  return std::move(*created);
}

std::expected<Asset, UploadError> upload_asset_in_parts(const cloud::OrgSession& session, const std::string& name,
                                                        const std::string& mime, Purpose purpose,
                                                        const UploadBody& body, ProgressHook progress,
                                                        std::stop_token stop) {
  const std::uint64_t size = upload_size(body);
  json::Json start_body = json::Json::object();
  start_body["name"] = name;
  start_body["mime"] = mime;
  start_body["bytes"] = size;
  start_body["purpose"] = purpose_word(purpose);
  auto started = cloud::request_org_json<StartedUpload>(session, Method::post, "/assets/uploads",
                                                        std::move(start_body), stop);
  if (!started) return cloud_failure(std::move(started.error()));

  // Encoded for use inside a path: a.1 becomes a%2E1.
  const std::string asset = cloud::encode_path_segment(started->asset);
  auto& conn = session.client->connection();
  // The calls made straight on the connection need the organisation's path, while request_org_json
  // takes the session and a path without it.
  const auto upload_path = cloud::org_path(session.org, "/assets/uploads/" + asset);
  if (!upload_path) return cloud_failure(cloud::detail::unusable_org());
  // Every part reports positions in the whole file; the hook runs under
  // its lock only.
  auto shared = std::make_shared<std::pair<std::mutex, ProgressHook>>();
  shared->second = std::move(progress);

  // For failures between the start and the completion. The answer to the DELETE is dropped, so the
  // caller sees the failure that stopped the upload and not a second one from cleaning up.
  auto abandon = [&](UploadError failure) -> std::expected<Asset, UploadError> {
    // A cancelled upload stays unfinished on the server: nothing more goes out.
    if (!stop.stop_requested())
      (void)cloud::send_without_answer(conn, Method::delete_,
                                       cloud::build_query_string(*upload_path, {{"upload", started->upload}}),
                                       std::nullopt, session.token, stop);
    return std::unexpected(std::move(failure));
  };

  std::vector<SentPart> sent;
  // Rounds up: 104,857,601 bytes give 157,286,400 / 52,428,800 = 3 parts, the last holding one
  // byte. A size of 0 would give no parts.
  const std::uint64_t parts = (size + upload_part_bytes - 1) / upload_part_bytes;
  for (std::uint64_t k = 1; k <= parts; ++k) {
    // Part numbers start at 1 and offsets at 0, so part 3 starts at 104,857,600.
    const std::uint64_t offset = (k - 1) * upload_part_bytes;
    auto bytes = part_bytes(body, offset);
    if (!bytes) return abandon(UploadError(std::move(bytes.error())));
    // Stays empty when the caller gave no hook; a wrapper around an empty std::function would
    // throw when called.
    ProgressHook adapter;
    if (shared->second)
      adapter = [shared, offset](std::uint64_t done) {
        std::lock_guard lock(shared->first);
        // The connection counts within one part, so the part's offset is added: 262,144 bytes into
        // part 2 is reported as 52,690,944.
        shared->second(offset + done);
      };
    const auto part_path =
        cloud::build_query_string(*upload_path + "/" + std::to_string(k), {{"upload", started->upload}});
    auto answered = cloud::upload_cloud_json<SentPart>(conn, Method::put, part_path, session.token,
                                                       "application/octet-stream", std::move(*bytes),
                                                       std::move(adapter), stop);
    // A cancelled part comes this way too, and abandon then sends nothing.
    if (!answered) return abandon(UploadError(std::move(answered.error())));
    sent.push_back(std::move(*answered));
  }

  json::Json listed = json::Json::array();
  for (const auto& part : sent) {
    json::Json one = json::Json::object();
    // The server's own number is repeated back, not the loop's k, in the order the parts were
    // sent.
    one["part"] = part.part;
    one["etag"] = part.etag;
    listed.push_back(std::move(one));
  }
  json::Json completion = json::Json::object();
  completion["upload"] = started->upload;
  completion["parts"] = std::move(listed);
  auto completed =
      cloud::request_org_json<Asset>(session, Method::post, "/assets/uploads/" + asset, std::move(completion), stop);
  // Returned without abandon: a refused completion sends no DELETE.
  if (!completed) return cloud_failure(std::move(completed.error()));
  return std::move(*completed);
}

}  // namespace plovern_lib::remote::assets

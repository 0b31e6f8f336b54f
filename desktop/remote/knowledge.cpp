/*
 * Turns each operation on the organisation's files and links into cloud requests, and the base64
 * in the answers back into bytes. A body is read in three steps: a path function makes the path,
 * the answer is read as cloud::Data, and `decoded` unpacks it. The single fetches and the batch
 * share the first and last step, so both treat a missing body as a success that holds none, apart
 * from a failure.
 */
#include "desktop/remote/knowledge.h"

#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "desktop/cloud/typed.h"
#include "desktop/platform/base64.h"

namespace plovern_lib::remote {
namespace {

using cloud::PathBuilder;

const char* const not_base64 = "the server sent a file that is not base64";

std::optional<std::string> file_path(std::string_view name) {
  // Without this line an empty name would go into the query as an empty value; as none, it ends
  // the call before anything is sent.
  if (name.empty()) return std::nullopt;
  return PathBuilder().word("files").query("name", std::string(name)).build();
}
std::optional<std::string> body_path(std::string_view id) {
  return PathBuilder().word("links").id(id).word("body").build();
}

// Keeps three outcomes apart: a failure passes through, a body the server lacks stays an empty
// optional, and a present one is decoded. Callers should test the optional and not the string,
// since a body of zero bytes is still a body.
Result<std::optional<std::string>> decoded(Result<std::optional<cloud::Data>> got) {
  if (!got) return std::unexpected(std::move(got.error()));
  if (!*got) return std::optional<std::string>{};
  auto bytes = platform::decode_base64((*got)->data);
  if (!bytes) return std::unexpected(std::string(not_base64));
  return bytes;
}

Result<std::optional<std::string>> fetch_body(const cloud::OrgSession& session, std::optional<std::string> path,
                                              std::stop_token stop) {
  if (!path) return std::optional<std::string>{};
  return decoded(cloud::get_org_json_or_none<cloud::Data>(session, *path, stop));
}

}  // namespace

Result<knowledge::Kept> fetch_knowledge(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::get_org_json<knowledge::Kept>(session, "/knowledge", stop);
}

Result<std::optional<std::string>> fetch_knowledge_file(const cloud::OrgSession& session, std::string_view name,
                                                        std::stop_token stop) {
  return fetch_body(session, file_path(name), stop);
}

Result<std::optional<std::string>> fetch_link_body(const cloud::OrgSession& session, std::string_view id,
                                                   std::stop_token stop) {
  return fetch_body(session, body_path(id), stop);
}

Result<std::vector<std::optional<std::string>>> fetch_kept_bodies(const cloud::OrgSession& session,
                                                                  const std::vector<BodyToFetch>& bodies,
                                                                  std::stop_token stop) {
  // Starts with none in every place, so a body that is skipped below needs no write and the others
  // keep their index.
  std::vector<std::optional<std::string>> out(bodies.size());
  std::vector<cloud::CloudRequest> requests;
  std::vector<std::size_t> sent;  // the body each request fetches
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    auto area = bodies[i].kind == BodyToFetch::Kind::file ? file_path(bodies[i].key) : body_path(bodies[i].key);
    if (!area) continue;  // no such body can be asked for: none
    // The batch builds raw requests, so it has to put the organisation into the path itself; the
    // single fetches hand the shorter path and the session to a helper. An organisation that
    // cannot form a path fails the whole batch, whereas an unusable key costs just its own entry.
    auto path = cloud::org_path(session.org, *area);
    if (!path) return std::unexpected(cloud::detail::unusable_org().text);
    requests.push_back(cloud::CloudRequest{.body = std::nullopt, .path = std::move(*path), .token = session.token});
    // Request and body indexes drift apart after a skip. With a usable file, an empty file name
    // and a usable link, `sent` is {0, 2}, so the answer to request 1 lands in `out[2]`.
    sent.push_back(i);
  }
  if (requests.empty()) return out;
  auto& conn = session.client->connection();
  const auto start = conn.now();
  auto got = cloud::fan_out(conn, requests, {.join = cloud::Join::all}, stop);
  for (std::size_t r = 0; r < requests.size(); ++r) {
    auto& outcome = got.outcomes[r];
    // A request that failed outright is put into the same type as an answer that was read, so both
    // go through the not-found check and `decoded` below.
    std::expected<cloud::Data, cloud::CloudError> read =
        outcome ? cloud::read_answer<cloud::Data>(conn, cloud::Method::get, requests[r].path, start, *outcome)
                : std::expected<cloud::Data, cloud::CloudError>(std::unexpect, outcome.error());
    Result<std::optional<cloud::Data>> one = cloud::detail::none_on_not_found(session, std::move(read));
    auto bytes = decoded(std::move(one));
    // The loop follows the list and not the order of arrival, which makes the reported failure the
    // first by position. Bodies decoded before it are dropped.
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    out[sent[r]] = std::move(*bytes);
  }
  return out;
}

Result<knowledge::KeptFile> put_knowledge_file(const cloud::OrgSession& session, std::string_view name,
                                               std::string_view bytes, std::stop_token stop) {
  plovern_core::json::Json body = plovern_core::json::Json::object();
  body["name"] = std::string(name);
  // A JSON string holds text, so raw file bytes have to travel as base64.
  body["data"] = platform::encode_base64(bytes);
  return cloud::put_org_json<knowledge::KeptFile>(session, "/files", std::move(body), stop);
}

Result<links::Link> post_link(const cloud::OrgSession& session, plovern_core::json::Json body,
                              std::stop_token stop) {
  return cloud::post_org_json<links::Link>(session, "/links", std::move(body), stop);
}

Result<bool> send_delete_knowledge_file(const cloud::OrgSession& session, std::string_view name,
                                        std::stop_token stop) {
  auto path = file_path(name);
  // A name that cannot be asked for gets the same answer as a file the server does not have.
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

Result<bool> send_delete_link(const cloud::OrgSession& session, std::string_view id, std::stop_token stop) {
  auto path = PathBuilder().word("links").id(id).build();
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

}  // namespace plovern_lib::remote

#pragma once

// The organisation's knowledge on the cloud server: what it keeps (files and
// links), the bytes of one kept file or page, uploading a file, keeping a
// page, and deleting either. Names and ids reach a path only as encoded
// query values or segments; an unusable one sends nothing.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/knowledge.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::remote {

// GET /knowledge.
Result<knowledge::Kept> fetch_knowledge(const cloud::OrgSession& session, std::stop_token stop = {});
// GET /files?name=; none when the server has no file of that name.
Result<std::optional<std::string>> fetch_knowledge_file(const cloud::OrgSession& session, std::string_view name,
                                                        std::stop_token stop = {});
// GET /links/{id}/body; none when the server has no page for that id.
Result<std::optional<std::string>> fetch_link_body(const cloud::OrgSession& session, std::string_view id,
                                                   std::stop_token stop = {});

// One kept body to fetch: a file by its name, or a link's page by its id.
struct BodyToFetch {
  enum class Kind : std::uint8_t { file, link } kind = Kind::file;
  std::string key;
};
// All of them at once on one multi handle, waiting for every answer; their
// bytes in order (none where the server has none), or the first failure in
// the list's order.
Result<std::vector<std::optional<std::string>>> fetch_kept_bodies(const cloud::OrgSession& session,
                                                                  const std::vector<BodyToFetch>& bodies,
                                                                  std::stop_token stop = {});

// PUT /files {"name", "data"}: the file as the server keeps it.
Result<knowledge::KeptFile> put_knowledge_file(const cloud::OrgSession& session, std::string_view name,
                                               std::string_view bytes, std::stop_token stop = {});
// POST /links with the page's body (its keys in the server's order).
Result<links::Link> post_link(const cloud::OrgSession& session, plovern_core::json::Json body,
                              std::stop_token stop = {});
// DELETE /files?name=: true when deleted, false when there was none.
Result<bool> send_delete_knowledge_file(const cloud::OrgSession& session, std::string_view name,
                                        std::stop_token stop = {});
// DELETE /links/{id}: true when deleted, false when there was none.
Result<bool> send_delete_link(const cloud::OrgSession& session, std::string_view id, std::stop_token stop = {});

}  // namespace plovern_lib::remote

#pragma once

// One publication read whole, and the POSTs that answer one.

#include <optional>
#include <stop_token>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "publications/publications.h"

namespace plovern_lib::remote::publications {

using plovern_core::publications::Publication;

// GET /publications/{id}: the publication, none when the server has none
// with that id (or the id cannot be one: nothing is sent), or the sentence.
Result<std::optional<Publication>> fetch_publication(const cloud::OrgSession& session, std::string_view id,
                                                     std::stop_token stop = {});
// POST area_path with the body, read back as the publication it changed or
// made; every failure as its sentence (a 401 forgets).
Result<Publication> post_publication_call(const cloud::OrgSession& session, std::string_view area_path,
                                          plovern_core::json::Json body, std::stop_token stop = {});

}  // namespace plovern_lib::remote::publications

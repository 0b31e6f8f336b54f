#include "desktop/remote/notes.h"

#include "desktop/cloud/requests.h"

namespace plovern_lib::remote {

Result<std::vector<models::notes::Note>> fetch_lead_notes(const cloud::OrgSession& session,
                                                          std::string_view lead_id, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("leads").id(lead_id).word("notes").build();
  if (!path) return std::unexpected(std::string("there is no such lead"));
  auto notes = cloud::get_org_json<models::notes::Notes>(session, *path, stop);
  if (!notes) return std::unexpected(std::move(notes.error()));
  return std::move(notes->notes);
}

}  // namespace plovern_lib::remote

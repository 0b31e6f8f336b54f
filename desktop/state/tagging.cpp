#include "desktop/state/tagging.h"

#include "desktop/remote/tagging.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;
using models::tagging::Retagged;
using models::tagging::SubjectTag;

Result<std::vector<SubjectTag>> fetch_subject_tags(AppState& state, Subject subject, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::tagging::fetch_subject_tags(*session, subject, stop);
}

Result<Retagged> retag_subjects(AppState& state, const std::vector<std::string>& ids,
                                const RetagChange& change, Subject subject, std::stop_token stop) {
  auto tags = fetch_subject_tags(state, subject, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  auto resolve = [&](const std::vector<std::string>& names) {
    return models::tagging::resolve_subject_tags(subject, *tags, names);
  };
  json::Json body = json::Json::object();
  body["ids"] = ids;
  if (const auto* set = std::get_if<SetTags>(&change)) {
    auto set_ids = resolve(set->names);
    if (!set_ids) return std::unexpected(std::move(set_ids.error()));
    body["set"] = *set_ids;
  } else {
    const auto& add_remove = std::get<AddRemoveTags>(change);
    auto add_ids = resolve(add_remove.add);
    if (!add_ids) return std::unexpected(std::move(add_ids.error()));
    auto remove_ids = resolve(add_remove.remove);
    if (!remove_ids) return std::unexpected(std::move(remove_ids.error()));
    body["add"] = *add_ids;
    body["remove"] = *remove_ids;
  }
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto retagged = remote::tagging::send_retag(*session, subject, std::move(body), stop);
  if (!retagged) return std::unexpected(std::move(retagged.error()));
  leads_changed(state, {Topic::leads});
  if (subject == Subject::company) state.notify_changed({Topic::companies});
  return retagged;
}

}  // namespace plovern_lib::state

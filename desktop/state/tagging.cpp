/*
 * Reads and changes the lead tags and company tags of the working org, with the subject choosing
 * the path, the wording of refusals and the topics told. A change needs an org session, and only
 * once the server has accepted it is the window told, leads before tags or companies. Creating and
 * saving a tag share one helper, while retagging first fetches the tag set to turn names into ids.
 * Failures come back in the result and leave the notifications unsent.
 */
#include "desktop/state/tagging.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/tagging.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "json/record.h"
#include "tagging/check.h"

namespace plovern_lib::state {

namespace json = plovern_core::json;
using models::tagging::Retagged;
using models::tagging::SubjectTag;

Result<std::vector<SubjectTag>> fetch_subject_tags(AppState& state, Subject subject, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::tagging::fetch_subject_tags(*session, subject, stop);
}

namespace {

std::string no_such_tag(Subject subject) {
  return "no such " + std::string(plovern_core::tagging::word(subject)) + " tag";
}

// The root shared by creating, saving and deleting: a post uses it as it stands, while a put or
// delete appends the tag's id.
cloud::PathBuilder tag_set_path(Subject subject) {
  cloud::PathBuilder path;
  path.word(std::string(plovern_core::tagging::word(subject)) + "-tags");
  return path;
}

// Leads first, then the tag set's own kinds.
void tags_changed(AppState& state, Subject subject) {
  leads_changed(state, {Topic::leads});
  // A company tag's change tells both topics in one notification; a lead tag's leaves companies
  // alone.
  if (subject == Subject::company)
    state.notify_changed({Topic::tags, Topic::companies});
  else
    state.notify_changed({Topic::tags});
}

// Creating and saving differ only in the method and path passed in. Every refusal returns before
// tags_changed, so a failed change drops no snapshot and tells nobody.
Result<SubjectTag> send_tag(AppState& state, Subject subject, cloud::Method method, const cloud::PathBuilder& path,
                            std::string_view name, std::string_view description, std::stop_token stop) {
  // Bad texts end here, so they cost no request and are reported ahead of a missing session.
  if (auto problem = plovern_core::tagging::describe_subject_tag_problem(subject, name, description))
    return std::unexpected(std::move(*problem));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  json::Json body = {{"name", name}, {"description", description}};
  auto sent = remote::tagging::send_subject_tag_request(*session, method, path, std::move(body), stop);
  // Only a put names an existing tag, so only there does not_found mean that the tag is missing; a
  // post's goes on as an ordinary cloud error. This has to come before the next step, which moves
  // the result away and with it the error's kind.
  if (!sent && sent.error().kind == cloud::CloudErrorKind::not_found && method == cloud::Method::put)
    return std::unexpected(no_such_tag(subject));
  auto tag = cloud::forget_session_if_signed_out(*session->client, session->token, std::move(sent));
  if (!tag) return tag;
  tags_changed(state, subject);
  return tag;
}

}  // namespace

Result<SubjectTag> create_subject_tag(AppState& state, Subject subject, std::string_view name,
                                      std::string_view description, std::stop_token stop) {
  return send_tag(state, subject, cloud::Method::post, tag_set_path(subject), name, description, stop);
}

Result<SubjectTag> save_subject_tag_change(AppState& state, Subject subject, std::string_view id,
                                           std::string_view name, std::string_view description,
                                           std::stop_token stop) {
  auto path = tag_set_path(subject);
  path.id(id);
  return send_tag(state, subject, cloud::Method::put, path, name, description, stop);
}

Result<bool> delete_subject_tag(AppState& state, Subject subject, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto path = tag_set_path(subject).id(id).build();
  // An id that cannot form a path gets the same answer as a tag the server does not have, and no
  // request goes out.
  if (!path) return false;
  auto removed = cloud::delete_org_path(*session, *path, stop);
  // Both an error and a plain false leave here: in neither case was a tag removed, so there is no
  // change to tell.
  if (!removed || !*removed) return removed;
  tags_changed(state, subject);
  return true;
}

Result<models::leads::Lead> set_lead_tags(AppState& state, std::string_view lead_id,
                                          const std::vector<std::string>& tag_ids, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto path = cloud::PathBuilder().word("leads").id(lead_id).word("tags");
  // The list is the whole new set, not an addition: ids a and b go out as {"tagIds":["a","b"]}.
  auto sent = remote::tagging::request_lead(*session, cloud::Method::put, path, json::Json{{"tagIds", tag_ids}}, stop);
  // The kind is read here because the session check below takes the result over.
  if (!sent && sent.error().kind == cloud::CloudErrorKind::not_found)
    return std::unexpected(std::string("no such lead"));
  auto lead = cloud::forget_session_if_signed_out(*session->client, session->token, std::move(sent));
  if (!lead) return lead;
  // Topic::tags is not told, since this changes which tags a lead carries and not the tag set
  // itself.
  leads_changed(state, {Topic::leads});
  return lead;
}

Result<remote::companies::Company> set_company_tags(AppState& state, std::string_view company_id,
                                                    const std::vector<std::string>& tag_ids, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto path = cloud::PathBuilder();
  path.word("companies").id(company_id).word("tags");
  // A path that cannot be built names no company: nothing is sent.
  auto company = remote::companies::put_company_change({{"tagIds", tag_ids}}, *session, path, stop);
  if (!company) return std::unexpected(std::move(company.error()));
  // The result has two layers: the outer one holds a failure, and an empty inner one means that
  // there is no such company. Both must be ruled out before the double dereference at the end.
  if (!*company) return std::unexpected(std::string("no such company"));
  leads_changed(state, {Topic::leads});
  state.notify_changed({Topic::companies});
  return std::move(**company);
}

// Resolves every name before the retag request is sent, so one name that fails to resolve refuses
// the whole change and no subject is left half retagged by it. An empty list of ids is not caught
// here: the tags are still fetched and the request still sent.
Result<Retagged> retag_subjects(AppState& state, const std::vector<std::string>& ids,
                                const RetagChange& change, Subject subject, std::stop_token stop) {
  auto tags = fetch_subject_tags(state, subject, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  // Borrows the list fetched above, so the set, add and remove names are all matched against the
  // same reading of the tags.
  auto resolve = [&](const std::vector<std::string>& names) {
    return models::tagging::resolve_subject_tags(subject, *tags, names);
  };
  json::Json body = json::Json::object();
  body["ids"] = ids;
  // The body carries either "set" alone or both "add" and "remove", never a mix of the two forms.
  if (const auto* set = std::get_if<SetTags>(&change)) {
    auto set_ids = resolve(set->names);
    if (!set_ids) return std::unexpected(std::move(set_ids.error()));
    body["set"] = *set_ids;
  } else {
    // With two alternatives in the variant, whatever is not SetTags must be this one. A third
    // alternative would need its own branch, or std::get would throw here.
    const auto& add_remove = std::get<AddRemoveTags>(change);
    auto add_ids = resolve(add_remove.add);
    if (!add_ids) return std::unexpected(std::move(add_ids.error()));
    auto remove_ids = resolve(add_remove.remove);
    if (!remove_ids) return std::unexpected(std::move(remove_ids.error()));
    body["add"] = *add_ids;
    body["remove"] = *remove_ids;
  }
  // The fetch above took a session of its own and did not hand it back. If the member signs out in
  // between, the call stops here with nothing changed.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto retagged = remote::tagging::send_retag(*session, subject, std::move(body), stop);
  if (!retagged) return std::unexpected(std::move(retagged.error()));
  leads_changed(state, {Topic::leads});
  if (subject == Subject::company) state.notify_changed({Topic::companies});
  return retagged;
}

}  // namespace plovern_lib::state

/*
 * Sends the requests about followed companies and the leads linked to them, and unwraps the
 * answers into the values callers need. Paths with a company id start from company_path, and an id
 * that yields no path is answered without a request: with none, with false from
 * delete_company_path or with a not-found error from request_company. Most results therefore have
 * two levels, where the outer one tells a failed call and the inner one a company that is not
 * there. Only request_company keeps the CloudError; the others return the error as Result does.
 */
#include "desktop/remote/companies.h"

#include "desktop/cloud/paging.h"
#include "desktop/cloud/requests.h"
#include "desktop/remote/transcripts.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::CompanyFilter);
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::Followed);
// FoundCompany, Linked, Unlinked and CompanyList are shapes of answers that the functions below
// open, so that callers get the company, the count or the list inside.
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::FoundCompany);
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::Linked);
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::Unlinked);
PLOVERN_JSON_CODEC(plovern_lib::remote::companies::CompanyList);
}  // namespace plovern_core::json

namespace plovern_lib::remote::companies {

namespace {

using cloud::PathBuilder;
using plovern_core::json::Json;

// Returns the builder and not the finished text, so callers can add words or a query first.
// Whether the id is usable shows only when build() is called.
PathBuilder company_path(std::string_view id) {
  return PathBuilder().word("companies").id(id);
}

// The limit is brought into the page range before it becomes text: 0 gives "1" and 500 gives
// "100".
std::string limit_text(std::uint32_t limit) {
  return std::to_string(cloud::clamp_page_limit(limit));
}

}  // namespace

std::expected<Company, cloud::CloudError> request_company(std::optional<Json> body, cloud::Method method,
                                                          const cloud::OrgSession& session,
                                                          const PathBuilder& path, std::stop_token stop) {
  auto built = path.build();
  // An unusable id becomes a not-found error made here, so a caller that looks at the kind of
  // error needs no separate case for it.
  if (!built) return std::unexpected(cloud::CloudError::not_found(std::string(no_such_company)));
  return cloud::request_org_json<Company>(session, method, *built, std::move(body), stop);
}

// Shared by the assignee and details changes. The caller cannot tell an unusable id from a none
// returned by the cloud client: both arrive as an empty optional.
Result<std::optional<Company>> put_company_change(Json body, const cloud::OrgSession& session,
                                                  const PathBuilder& path, std::stop_token stop) {
  auto built = path.build();
  if (!built) return std::optional<Company>{};
  return cloud::put_org_json_or_none<Company>(session, *built, std::move(body), stop);
}

Result<Followed> post_followed_company(const cloud::OrgSession& session, const std::string& page,
                                       const std::optional<std::string>& name,
                                       const std::optional<std::string>& logo_url, std::stop_token stop) {
  Json body = Json::object();
  body["page"] = page;
  // An absent name or logo is sent as null, so the body has the same three keys each time.
  body["name"] = name ? Json(*name) : Json(nullptr);
  body["logoUrl"] = logo_url ? Json(*logo_url) : Json(nullptr);
  return cloud::post_org_json<Followed>(session, "/companies", std::move(body), stop);
}

Result<CompanyPage> fetch_company_page(const cloud::OrgSession& session, const CompanyFilter& filter,
                                       const std::optional<std::string>& from, std::uint32_t limit,
                                       std::stop_token stop) {
  // No id is part of this path, so there is no case without a path to handle, and the text can be
  // used directly.
  auto path = cloud::build_query_string("/companies", {{"search", filter.search},
                                                       {"assignee", filter.assignee},
                                                       {"from", from},
                                                       {"limit", limit_text(limit)}});
  return cloud::get_org_json<CompanyPage>(session, path, stop);
}

Result<std::optional<Company>> get_company_by_id(const cloud::OrgSession& session, std::string_view id,
                                                 std::stop_token stop) {
  auto path = company_path(id).build();
  if (!path) return std::optional<Company>{};
  return cloud::get_org_json_or_none<Company>(session, *path, stop);
}

// Goes through the transcript reader and hands back plain Json instead of a Company record. An
// unusable id gives none, as in get_company_by_id.
Result<std::optional<Json>> fetch_company_raw(const cloud::OrgSession& session, std::string_view id,
                                              std::stop_token stop) {
  auto path = company_path(id).word("raw").build();
  if (!path) return std::optional<Json>{};
  return fetch_transcript(session, *path, stop);
}

Result<std::optional<Company>> put_company_assignee(const cloud::OrgSession& session, std::string_view id,
                                                    const std::optional<std::string>& assignee,
                                                    std::stop_token stop) {
  Json body = Json::object();
  // No assignee is sent as {"assigneeId":null}; the key is never left out.
  body["assigneeId"] = assignee ? Json(*assignee) : Json(nullptr);
  // The builder passed here is a temporary taken by reference. It lives until the call returns, so
  // put_company_change may use it but must not keep it.
  return put_company_change(std::move(body), session, company_path(id).word("assignee"), stop);
}

Result<std::optional<Company>> put_company_details(const cloud::OrgSession& session, std::string_view id,
                                                   Json saved, std::stop_token stop) {
  // The saved details are the entire request body; nothing here checks or wraps them.
  return put_company_change(std::move(saved), session, company_path(id).word("details"), stop);
}

Result<bool> delete_company_path(const cloud::OrgSession& session, std::string_view id,
                                 std::stop_token stop) {
  auto path = company_path(id).build();
  // An unusable id reports false without a request, not an error.
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

// The flag picks both the path and the shape of the answer. For id "c1", linking posts to
// "/companies/c1/leads" and reads "linked"; unlinking posts to "/companies/c1/leads/remove" and
// reads "unlinked".
Result<std::optional<std::uint64_t>> post_company_leads(const cloud::OrgSession& session, std::string_view id,
                                                        const std::vector<std::string>& leads, bool unlink,
                                                        std::stop_token stop) {
  auto builder = company_path(id).word("leads");
  // The returned builder is ignored, which works because word() changes the builder it is called
  // on.
  if (unlink) builder.word("remove");
  auto path = builder.build();
  if (!path) return std::optional<std::uint64_t>{};
  Json body = Json::object();
  // An empty list is not caught here: it is sent as {"leads":[]}.
  body["leads"] = leads;
  // The answer types differ, so each direction has its own branch. Either one moves the body away,
  // and this one returns in every case, so the body is never used after the move.
  if (unlink) {
    auto answer = cloud::post_org_json_or_none<Unlinked>(session, *path, std::move(body), stop);
    if (!answer) return std::unexpected(std::move(answer.error()));
    // None is passed on as none and stays distinct from a count of 0, which comes back as an
    // optional holding 0.
    if (!*answer) return std::optional<std::uint64_t>{};
    return std::optional<std::uint64_t>((*answer)->unlinked);
  }
  auto answer = cloud::post_org_json_or_none<Linked>(session, *path, std::move(body), stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (!*answer) return std::optional<std::uint64_t>{};
  return std::optional<std::uint64_t>((*answer)->linked);
}

Result<std::optional<CompanyLeads>> fetch_company_leads_page(const cloud::OrgSession& session,
                                                             std::string_view id,
                                                             const std::optional<std::string>& from,
                                                             std::uint32_t limit, std::stop_token stop) {
  auto path = company_path(id).word("leads").query("from", from).query("limit", limit_text(limit)).build();
  if (!path) return std::optional<CompanyLeads>{};
  return cloud::get_org_json_or_none<CompanyLeads>(session, *path, stop);
}

Result<std::vector<Company>> fetch_companies_of_lead(const cloud::OrgSession& session,
                                                     std::string_view lead_id, std::stop_token stop) {
  auto path = PathBuilder().word("leads").id(lead_id).word("companies").build();
  // The plain list has no way to say "none", and an empty one would look like a lead without
  // companies, so an unusable lead id is an error here.
  if (!path) return std::unexpected(std::string("no such lead"));
  auto answer = cloud::get_org_json<CompanyList>(session, *path, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // The list is a member of the answer, so a plain return would copy it; the move hands it over.
  return std::move(answer->companies);
}

Result<std::optional<Company>> fetch_company_at(const cloud::OrgSession& session, const std::string& page,
                                                std::stop_token stop) {
  // The page's address goes into the query as "profile", not into a path segment, so no id check
  // applies.
  auto path = cloud::build_query_string("/companies/find", {{"profile", page}});
  auto answer = cloud::get_org_json<FoundCompany>(session, path, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // A page without a company is a normal answer whose company is none, so this uses the plain get
  // and not the variant that answers none.
  return std::move(answer->company);
}

}  // namespace plovern_lib::remote::companies

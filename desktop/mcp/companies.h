/*
 * Defines what the company tools accept and, for one of them, what it answers, pairing each struct
 * with a description of its JSON form. The structs come first because the descriptions point at
 * their members, giving each its JSON key, whether it may be left out, and its text. The
 * descriptions specialise a template of plovern_core::json, so they sit in that namespace, and the
 * codecs declared beside them are defined in companies.cpp. Checks here concern shape and type;
 * limits on page size and list length are applied later, by the handlers and the operations they
 * call.
 */
#pragma once

// The argument and answer records of the company tools. Every argument
// record refuses keys it does not declare.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/remote/companies.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::mcp::companies {

struct CompaniesArgs {
  // Can be left out but not null: {"filter":null} is refused, while a null cursor or limit counts
  // as not given.
  remote::companies::CompanyFilter filter;
  std::optional<std::string> cursor;
  // The type alone refuses -1, 2.5 and 4294967296, which is one more than it can hold. The range
  // of 1 to 100 is not checked here: page_limit moves a number outside it to the nearest end.
  std::optional<std::uint32_t> limit;
  bool operator==(const CompaniesArgs&) const = default;
};

struct FindCompanyArgs {
  // Kept as the caller wrote it. It is read as a company page only by the operation, so a refusal
  // can quote the caller's own text.
  std::string page;
  bool operator==(const FindCompanyArgs&) const = default;
};

// Shared by get_company, look_up_company, get_company_item and remove_company, so a change to it
// or to its description changes the input of all four.
struct CompanyArgs {
  std::string id;
  bool operator==(const CompanyArgs&) const = default;
};

struct AssignCompanyArgs {
  std::string id;
  // Empty stands for no one, and a call that leaves the key out gives the same empty value as one
  // that says null.
  std::optional<std::string> assignee_id;
  bool operator==(const AssignCompanyArgs&) const = default;
};

struct CompanyLeadsArgs {
  std::string id;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const CompanyLeadsArgs&) const = default;
};

// Serves both linking and unlinking, whose input schemas are expected to stay equal. Arguments may
// also come as an array, read in field order: ["c1",[]] gives company c1 and no leads. Changing
// the order of the fields would change what such a call means.
struct LinkArgs {
  std::string company_id;
  // The cap of 500 is not part of the type: a list of 501 parses, and then the operation refuses
  // it. Duplicates are kept.
  std::vector<std::string> leads;
  bool operator==(const LinkArgs&) const = default;
};

// The company router's own: its text names find_lead too.
struct LeadArgs {
  std::string lead_id;
  bool operator==(const LeadArgs&) const = default;
};

struct CompanyItem {
  // Any JSON value, with null meaning that nothing has been received yet. No structure is imposed
  // on it.
  plovern_core::json::Json item;
  bool operator==(const CompanyItem&) const = default;
};

// The server's answers are the tools' answers as they stand.
using remote::companies::CompanyList;
using remote::companies::FoundCompany;
using remote::companies::Linked;
using remote::companies::Unlinked;

}  // namespace plovern_lib::mcp::companies

namespace plovern_core::json {
namespace company_texts {
// Shared by the two paged records, so that their texts stay the same.
inline constexpr const char* cursor = "The previous page's `next`, for the page after it.";
inline constexpr const char* company_id = "The company's id.";
}  // namespace company_texts
template <>
inline constexpr auto description<plovern_lib::mcp::companies::CompaniesArgs> = [] {
  using T = plovern_lib::mcp::companies::CompaniesArgs;
  // Every field is defaulted, so {} is a full call: no filter, the first page, 50 companies.
  return record<T>("plovern_lib::mcp::companies::CompaniesArgs", closed, "",
                   field("filter", &T::filter, defaulted, "Which companies; all when left out."),
                   field("cursor", &T::cursor, defaulted, null_as_default, company_texts::cursor),
                   field("limit", &T::limit, defaulted, null_as_default,
                         "How many companies, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::CompaniesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::FindCompanyArgs> = [] {
  using T = plovern_lib::mcp::companies::FindCompanyArgs;
  return record<T>(
      "plovern_lib::mcp::companies::FindCompanyArgs", closed, "",
      field("page", &T::page, required, "A LinkedIn company page, or any of its subpages, in any form."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::FindCompanyArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::CompanyArgs> = [] {
  using T = plovern_lib::mcp::companies::CompanyArgs;
  return record<T>("plovern_lib::mcp::companies::CompanyArgs", closed, "",
                   field("id", &T::id, required, "The company's id, from list_companies or find_company."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::CompanyArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::AssignCompanyArgs> = [] {
  using T = plovern_lib::mcp::companies::AssignCompanyArgs;
  // The id is required, but `assigneeId` is optional, so {"id":"c1"} is accepted and clears the
  // assignment.
  return record<T>("plovern_lib::mcp::companies::AssignCompanyArgs", closed, "",
                   field("id", &T::id, required, company_texts::company_id),
                   field("assigneeId", &T::assignee_id, optional,
                         "The member it goes to (a user id from list_org_members); null for no one."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::AssignCompanyArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::CompanyLeadsArgs> = [] {
  using T = plovern_lib::mcp::companies::CompanyLeadsArgs;
  // Paging works as in CompaniesArgs, but the id has no default: without a company there is no
  // list to page through.
  return record<T>(
      "plovern_lib::mcp::companies::CompanyLeadsArgs", closed, "",
      field("id", &T::id, required, company_texts::company_id),
      field("cursor", &T::cursor, defaulted, null_as_default, company_texts::cursor),
      field("limit", &T::limit, defaulted, null_as_default, "How many leads, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::CompanyLeadsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::LinkArgs> = [] {
  using T = plovern_lib::mcp::companies::LinkArgs;
  return record<T>(
      "plovern_lib::mcp::companies::LinkArgs", closed, "",
      field("companyId", &T::company_id, required, company_texts::company_id),
      field("leads", &T::leads, required,
            "The leads, each its id (from list_leads) or its LinkedIn profile in any form; at most 500."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::LinkArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::LeadArgs> = [] {
  using T = plovern_lib::mcp::companies::LeadArgs;
  return record<T>("plovern_lib::mcp::companies::LeadArgs", closed, "",
                   field("leadId", &T::lead_id, required, "The lead's id, from list_leads or find_lead."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::LeadArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::companies::CompanyItem> = [] {
  using T = plovern_lib::mcp::companies::CompanyItem;
  // Open, unlike the argument records, as this is an answer. The field is required even though its
  // value may be null, so a reader can count on the `item` key.
  return record<T>("plovern_lib::mcp::companies::CompanyItem", open,
                   "The item HarvestAPI returned for a company, as received; null before its first look-up.",
                   field("item", &T::item, required,
                         "Everything HarvestAPI returned at the last look-up, as received; null before the\n"
                         "first."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::companies::CompanyItem);
}  // namespace plovern_core::json

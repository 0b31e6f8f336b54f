/*
 * Holds a followed company and the two page shapes that carry companies or their leads, and tells
 * the JSON code how they map to keys. Each struct has a `description` that ties members to keys,
 * followed by a codec declaration whose definition is in the source file. A new member needs a
 * matching `field` line, or it stays out of the JSON. An optional that is absent or null reads as
 * none and is written as null.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/leads.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::models::companies {

// A LinkedIn company page the organisation follows. `linkedin_id` to `phone`
// are what the last look-up gave (or what following sent, before one);
// `looked_up_at` stays none until a look-up succeeds.
struct Company {
  std::string id;
  std::string linkedin_url;  // canonical
  std::optional<std::string> linkedin_id;
  std::optional<std::string> name;
  std::optional<std::string> tagline;
  std::optional<std::string> description;
  std::optional<std::string> website;
  std::optional<std::string> logo_url;
  // Lists have no none state: an empty one is written as `[]`, and reading refuses both a null and
  // a missing key.
  std::vector<std::string> industries;
  std::vector<std::string> specialities;
  std::optional<std::int64_t> employee_count;
  // Separate from `employee_count`: this is the declared band as text, such as "11-50", so one
  // can't stand in for the other.
  std::optional<std::string> employee_range;
  std::optional<std::int64_t> follower_count;
  std::optional<std::int64_t> founded_year;
  std::optional<std::string> headquarters;
  std::optional<std::string> company_type;
  std::optional<std::string> phone;
  std::optional<std::string> assignee_id;
  std::string created_by;
  std::optional<std::int64_t> looked_up_at;
  // The 0 is just a start value for a record built in code; JSON without `leadCount` is refused,
  // not read as 0.
  std::int64_t lead_count = 0;  // leads on the list and archived ones
  // The ids come in no set order, but `==` below compares the lists place by place, so the same
  // tags in another order make two companies unequal.
  std::vector<std::string> tag_ids;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Compares member by member, so a new member joins the comparison by itself and must have `==`
  // of its own.
  bool operator==(const Company&) const = default;
};

// A page of the organisation's companies, the latest added first.
struct CompanyPage {
  std::vector<Company> companies;
  // Counts over every page, so it can be larger than `companies.size()`.
  std::int64_t total = 0;
  // None marks the last page, so a loop over pages can end on this without comparing list sizes
  // with `total`.
  std::optional<std::string> next;
  bool operator==(const CompanyPage&) const = default;
};

// A page of a company's leads, in the order they were linked.
struct CompanyLeads {
  std::vector<models::leads::Lead> leads;
  std::int64_t total = 0;
  std::optional<std::string> next;
  bool operator==(const CompanyLeads&) const = default;
};

// One company from a parsed JSON value (an answer, or an element of a list).
Result<Company> deserialize_company(const plovern_core::json::Json& value);

}  // namespace plovern_lib::models::companies

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::companies::Company> = [] {
  using T = plovern_lib::models::companies::Company;
  // The order of the `field` lines is part of the format: it sets the order keys are written in,
  // the places in the array form and which missing field is named first. `industries` is the ninth
  // line, so place 8 counted from 0, and the array `["c1","x"]` fails with length 8 because the
  // six optional fields between may be absent. Inserting a line in the middle moves the places of
  // those after it.
  return record<T>(
      "plovern_lib::models::companies::Company", open,
      "A company.\n\n"
      "```json\n"
      "{ \"id\": \"…\", \"linkedinUrl\": \"https://www.linkedin.com/company/tamrick/\", \"linkedinId\": "
      "\"76543210\",\n"
      "  \"name\": \"Tamrick\", \"industries\": [\"Software Development\"], \"employeeRange\": \"11-50\", "
      "…,\n"
      "  \"assigneeId\": \"…\", \"lookedUpAt\": 1767225600000, \"leadCount\": 3, \"tagIds\": [\"…\"], … }\n"
      "```",
      field("id", &T::id, required),
      field("linkedinUrl", &T::linkedin_url, required, "Always canonical: see [`canonical_url`]."),
      field("linkedinId", &T::linkedin_id, optional, "LinkedIn's numeric id of it, once HarvestAPI gave it."),
      field("name", &T::name, optional, "Null until the page it was added from, or HarvestAPI, names it."),
      field("tagline", &T::tagline, optional, "The one line under its name."),
      field("description", &T::description, optional, "Its \"About\"."),
      field("website", &T::website, optional),
      field("logoUrl", &T::logo_url, optional, "Its logo on LinkedIn's servers; the link may expire."),
      field("industries", &T::industries, required), field("specialities", &T::specialities, required),
      field("employeeCount", &T::employee_count, optional,
            "How many members LinkedIn counts as working there."),
      field("employeeRange", &T::employee_range, optional, "The size it declares: \"51-200\"."),
      field("followerCount", &T::follower_count, optional), field("foundedYear", &T::founded_year, optional),
      field("headquarters", &T::headquarters, optional, "\"Redmond, Washington, US\"."),
      field("companyType", &T::company_type, optional, "\"Privately Held\", \"Public Company\", …"),
      field("phone", &T::phone, optional),
      field("assigneeId", &T::assignee_id, optional,
            "The member it is assigned to (a user id); null while no one is."),
      field("createdBy", &T::created_by, required, "The member who added it."),
      field("lookedUpAt", &T::looked_up_at, optional,
            "When HarvestAPI last told of it; null while it is still being looked up."),
      field("leadCount", &T::lead_count, required,
            "How many of the org's leads (on the list or archived) work there."),
      field("tagIds", &T::tag_ids, required, "The org's company tags it has, by id, in no order."),
      field("createdAt", &T::created_at, required), field("updatedAt", &T::updated_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::companies::Company);
template <>
inline constexpr auto description<plovern_lib::models::companies::CompanyPage> = [] {
  using T = plovern_lib::models::companies::CompanyPage;
  return record<T>(
      "plovern_lib::models::companies::CompanyPage", open,
      "A page of the org's companies, the latest added first: `total` matching across every page,\n"
      "and the company the next page starts at (`next`), null after the last.",
      field("companies", &T::companies, required), field("total", &T::total, required),
      field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::companies::CompanyPage);
template <>
inline constexpr auto description<plovern_lib::models::companies::CompanyLeads> = [] {
  using T = plovern_lib::models::companies::CompanyLeads;
  // The leads are described by their own header, so a change to the lead record changes this
  // page's JSON and schema too.
  return record<T>(
      "plovern_lib::models::companies::CompanyLeads", open,
      "A page of a company's leads, in the order they were linked: `total` across every page, and\n"
      "the lead the next page starts at (`next`), null after the last.",
      field("leads", &T::leads, required), field("total", &T::total, required),
      field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::companies::CompanyLeads);
}  // namespace plovern_core::json

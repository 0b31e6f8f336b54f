#pragma once

// What a look-up saves of a company: the fifteen details read from the one
// item HarvestAPI's company actor answers. The item's shape varies (a value
// may come as a text, a number or an object), so every reading takes what
// it can and leaves the rest absent; nothing here fails.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::companies {

using plovern_core::json::Json;

struct CompanyDetails {
  std::optional<std::string> linkedin_id;
  std::optional<std::string> name;
  std::optional<std::string> tagline;
  std::optional<std::string> description;
  std::optional<std::string> website;
  std::optional<std::string> logo_url;
  std::vector<std::string> industries;
  std::vector<std::string> specialities;
  std::optional<std::int64_t> employee_count;
  std::optional<std::string> employee_range;
  std::optional<std::int64_t> follower_count;
  std::optional<std::int64_t> founded_year;
  std::optional<std::string> headquarters;
  std::optional<std::string> company_type;
  std::optional<std::string> phone;
  bool operator==(const CompanyDetails&) const = default;
};

// Reads any JSON value; one that is no object gives no detail.
CompanyDetails details_from_item(const Json& item);

// The readings of one value.
// A string as it is, a number as its decimal text; none for anything else.
std::optional<std::string> plain_text(const Json& value);
// Plain text, or for an object that of its "name", "title" or "text".
std::optional<std::string> item_text(const Json& value);
// An integer that fits 64 bits, or a text that is one (blanks around it allowed).
std::optional<std::int64_t> item_integer(const Json& value);
// The named texts of an array's elements, in order.
std::vector<std::string> item_texts(const Json& value);
// The texts trimmed, empty ones dropped.
std::vector<std::string> keep_trimmed_texts(std::vector<std::string> texts);
// A location's "city", "geographicArea" and "country", joined by ", ".
std::optional<std::string> location_parts(const Json& location);

}  // namespace plovern_lib::companies

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::companies::CompanyDetails> = [] {
  using T = plovern_lib::companies::CompanyDetails;
  return record<T>(
      "plovern_lib::companies::CompanyDetails", open, "", field("linkedinId", &T::linkedin_id, optional),
      field("name", &T::name, optional), field("tagline", &T::tagline, optional),
      field("description", &T::description, optional), field("website", &T::website, optional),
      field("logoUrl", &T::logo_url, optional), field("industries", &T::industries, required),
      field("specialities", &T::specialities, required), field("employeeCount", &T::employee_count, optional),
      field("employeeRange", &T::employee_range, optional),
      field("followerCount", &T::follower_count, optional), field("foundedYear", &T::founded_year, optional),
      field("headquarters", &T::headquarters, optional), field("companyType", &T::company_type, optional),
      field("phone", &T::phone, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::companies::CompanyDetails);
}  // namespace plovern_core::json

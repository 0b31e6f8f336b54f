/*
 * Defines the JSON codecs that the header declares for the company records, and reads one company
 * from an already parsed value.
 */
#include "desktop/models/companies.h"

#include "desktop/result.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::companies::Company);
PLOVERN_JSON_CODEC(plovern_lib::models::companies::CompanyPage);
PLOVERN_JSON_CODEC(plovern_lib::models::companies::CompanyLeads);
}  // namespace plovern_core::json

namespace plovern_lib::models::companies {

// A failed read comes back as the reader's own message, such as "missing field `linkedinUrl`".
Result<Company> deserialize_company(const plovern_core::json::Json& value) {
  return plovern_core::json::from_value<Company>(value);
}

}  // namespace plovern_lib::models::companies

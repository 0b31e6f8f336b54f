// Arbitrary text as what the company calls read: a HarvestAPI item (read into
// details without failing, every text trimmed and never empty), the cloud's
// company answers, and the company tools' and commands' arguments. The first
// byte picks the reader; whatever reads must write, and read back equal.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/companies/details.h"
#include "desktop/mcp/companies.h"
#include "desktop/remote/companies.h"
#include "desktop/state/companies.h"
#include "json/record.h"
#include "read_back.h"
#include "unicode/unicode.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;

namespace {

void check_text(const std::optional<std::string>& text) {
  if (text && (text->empty() || plovern_core::unicode::trim(*text).size() != text->size())) std::abort();
}

void check_details(std::string_view text) {
  const auto item = companies::Json::parse(text, nullptr, false);
  if (item.is_discarded()) return;
  const auto d = companies::details_from_item(item);
  for (const auto* t : {&d.linkedin_id, &d.name, &d.tagline, &d.description, &d.website, &d.logo_url,
                        &d.employee_range, &d.headquarters, &d.company_type, &d.phone})
    check_text(*t);
  for (const auto* list : {&d.industries, &d.specialities})
    for (const auto& t : *list) check_text(t);
  check_read_back<companies::CompanyDetails>(plovern_core::json::to_text(d));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 10) {
    case 0: check_details(text); break;
    case 1: check_read_back<state::companies::NewCompany>(text); break;
    case 2: check_read_back<remote::companies::Followed>(text); break;
    case 3: check_read_back<models::companies::CompanyPage>(text); break;
    case 4: check_read_back<models::companies::CompanyLeads>(text); break;
    case 5: check_read_back<remote::companies::FoundCompany>(text); break;
    case 6: check_read_back<remote::companies::Linked>(text); break;
    case 7: check_read_back<mcp::companies::CompaniesArgs>(text); break;
    case 8: check_read_back<mcp::companies::LinkArgs>(text); break;
    default: check_read_back<remote::companies::CompanyList>(text); break;
  }
  // clang-format on
  return 0;
}

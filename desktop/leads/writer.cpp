/*
 * Hands a lead, a list or a page to the same JSON serializer; only the single-lead form appends to
 * the caller's string.
 */
#include "desktop/leads/writer.h"

#include "json/record.h"

namespace plovern_lib::search {

void write_lead(const Lead& lead, std::string& out) {
  out += plovern_core::json::to_text(lead);
}

std::string write_lead_list(const std::vector<Lead>& leads) {
  return plovern_core::json::to_text(leads);
}

std::string write_lead_page(const Page& page) {
  return plovern_core::json::to_text(page);
}

}  // namespace plovern_lib::search

#pragma once

// The one JSON form of leads the window and agents get: every key of a Lead
// in its order, absent values as null; a page as {leads, total, next}.

#include <string>
#include <vector>

#include "desktop/leads/search.h"

namespace plovern_lib::search {

// Appends the lead as one JSON object to `out`.
void write_lead(const Lead& lead, std::string& out);
// A compact JSON array of the leads.
std::string write_lead_list(const std::vector<Lead>& leads);
// {"leads": [...], "total": n, "next": id or null}.
std::string write_lead_page(const Page& page);

}  // namespace plovern_lib::search

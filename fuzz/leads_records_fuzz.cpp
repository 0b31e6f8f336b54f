// Reads the records of the leads query, the run candidates, stage records
// (a lead's stage, the stage preview, recorded readings included),
// activity tags, channels, visits and filters from arbitrary text, as the
// cloud's answers and the tools' arguments reach them. The first byte picks
// the record; whatever reads must write, and read back from that text and
// from its value, equal.

#include <cstdint>
#include <string_view>
#include <vector>

#include "channels/channel.h"
#include "desktop/remote/companies.h"
#include "desktop/remote/leads.h"
#include "desktop/remote/socials.h"
#include "desktop/remote/stages.h"
#include "desktop/remote/tags.h"
#include "desktop/remote/visits.h"
#include "desktop/leads/search.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 13) {
    case 0: check_read_back<search::Query>(text); break;
    case 1: check_read_back<std::vector<remote::leads::Candidate>>(text); break;
    case 2: check_read_back<std::vector<remote::stages::ConnectionReading>>(text); break;
    case 3: check_read_back<remote::stages::StageChange>(text); break;
    case 4: check_read_back<std::vector<models::tags::Tag>>(text); break;
    case 5: check_read_back<std::vector<plovern_core::channels::Channel>>(text); break;
    case 6: check_read_back<std::vector<remote::visits::SentVisit>>(text); break;
    case 7: check_read_back<remote::companies::CompanyFilter>(text); break;
    case 8: check_read_back<models::socials::AccountFilter>(text); break;
    case 9: check_read_back<remote::stages::MemberConnection>(text); break;
    case 10: check_read_back<remote::stages::LeadStage>(text); break;
    case 11: check_read_back<remote::stages::StagePreview>(text); break;
    default: check_read_back<remote::stages::RecordedReadings>(text); break;
  }
  // clang-format on
  return 0;
}

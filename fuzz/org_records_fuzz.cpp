// Reads the desktop's records of chats, leads, Publora accounts and keys,
// tags and companies from arbitrary text, as the cloud's answers and the
// tools' arguments reach them. The first byte picks the record; whatever
// reads must write, and read back from that text and from its value, equal.

#include <cstdint>
#include <string_view>
#include <vector>

#include "desktop/models/chats.h"
#include "desktop/models/companies.h"
#include "desktop/models/keys.h"
#include "desktop/models/leads.h"
#include "desktop/models/messages.h"
#include "desktop/models/socials.h"
#include "desktop/models/tagging.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib::models;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 10) {
    case 0: check_read_back<messages::Message>(text); break;
    case 1: check_read_back<chats::Chat>(text); break;
    case 2: check_read_back<leads::Lead>(text); break;
    case 3: check_read_back<socials::PubloraAccount>(text); break;
    case 4: check_read_back<keys::PubloraKey>(text); break;
    case 5: check_read_back<keys::KeyChange>(text); break;
    case 6: check_read_back<tagging::SubjectTag>(text); break;
    case 7: check_read_back<tagging::Retagged>(text); break;
    case 8: check_read_back<companies::Company>(text); break;
    default: check_read_back<std::vector<companies::Company>>(text); break;
  }
  // clang-format on
  return 0;
}

// Reads the content answers of the cloud API (references, library assets,
// publications, the Ideas board) and what "@" answers the window, from
// arbitrary text. The first byte picks the record; whatever reads must write
// and read back equal.

#include <cstdint>
#include <string_view>

#include "assets/asset.h"
#include "desktop/remote/refs.h"
#include "desktop/state/references.h"
#include "ideas/ideas.h"
#include "json/record.h"
#include "publications/publications.h"
#include "read_back.h"
#include "refs/ref.h"

using namespace plovern_core;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 12) {
    case 0: {
      check_read_back<refs::Ref>(text);
      // The reference calls' reader agrees with the record's.
      const auto read = plovern_lib::remote::refs::decode_ref(text);
      if (read.has_value() != json::from_text<refs::Ref>(text).has_value())
        plovern_fuzz::fault("decode_ref disagrees with the Ref reader", std::string(text));
      break;
    }
    case 1: check_read_back<std::vector<refs::Media>>(text); break;
    case 2: check_read_back<assets::AssetPage>(text); break;
    case 3: check_read_back<publications::Publication>(text); break;
    case 4: check_read_back<publications::PublicationPage>(text); break;
    case 5: check_read_back<ideas::IdeaPage>(text); break;
    case 6: check_read_back<ideas::Idea>(text); break;
    case 7: check_read_back<ideas::Groups>(text); break;
    case 8: check_read_back<ideas::ContentTag>(text); break;
    case 9: check_read_back<ideas::IdeaGroup>(text); break;
    case 10: check_read_back<plovern_lib::state::references::ReferencePage>(text); break;
    default: check_read_back<refs::Posted>(text); break;
  }
  return 0;
}

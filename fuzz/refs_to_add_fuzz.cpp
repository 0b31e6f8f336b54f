// Reads what an agent or the window hands over to save as refs, from
// arbitrary text: a whole batch, one post, or a listing's filter. The first
// byte picks the record; whatever reads must write and read back equal, and
// a post that reads is checked without fault.

#include <cstdint>
#include <string_view>

#include "desktop/state/refs.h"
#include "json/record.h"
#include "read_back.h"
#include "refs/post.h"

using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  namespace refs = plovern_lib::state::refs;
  switch (data[0] % 4) {
    case 0: check_read_back<refs::RefsToAdd>(text); break;
    case 1: {
      const auto post = plovern_core::json::from_text<plovern_core::refs::Post>(text);
      plovern_fuzz::check_read_back_of(post);
      if (post) (void)refs::check_post_urn(*post);
      break;
    }
    case 2: check_read_back<refs::RefFilter>(text); break;
    default: check_read_back<refs::RefChange>(text); break;
  }
  return 0;
}

// Arbitrary bytes as "session.json", as the account's server answers and as
// the account tools' arguments: no reader crashes, and a session that reads
// writes back to a text that reads the same again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/account/session_file.h"
#include "desktop/account/sign_in.h"
#include "desktop/state/me.h"
#include "desktop/state/org_people.h"
#include "json/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace json = plovern_core::json;
  using namespace plovern_lib;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto saved = json::from_text<cloud::Saved>(text)) {
    auto again = json::from_text<cloud::Saved>(json::to_text(*saved));
    if (!again || !(*again == *saved)) std::abort();
  }
  (void)json::from_text<cloud::Started>(text);
  (void)json::from_text<account::Invited>(text);
  (void)json::from_text<account::Sessions>(text);
  (void)json::from_text<Invitations>(text);
  (void)json::from_text<Made>(text);
  (void)json::from_text<cloud::AccountChange>(text);
  (void)json::from_text<PictureArgs>(text);
  (void)json::from_text<OrgArgs>(text);
  return 0;
}

// Arbitrary text as the Publora key, profile view and channel answers and
// arguments read: whatever reads must write, and read back equal. A reader
// that refuses a key change or a new key never quotes the key given.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/mcp/channels.h"
#include "desktop/mcp/profile_views.h"
#include "desktop/mcp/publora.h"
#include "desktop/mcp/visits.h"
#include "desktop/models/keys.h"
#include "desktop/models/viewings.h"
#include "desktop/remote/channels.h"
#include "desktop/remote/socials.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;

namespace {

// The string standing for the key, where the text gives one: the whole
// text, or its "key" member, or the "key" of its "change".
std::string key_given(std::string_view text) {
  const auto value = plovern_core::json::Json::parse(text, nullptr, false);
  if (value.is_discarded()) return {};
  const plovern_core::json::Json* at = &value;
  if (at->is_object() && at->contains("change")) at = &(*at)["change"];
  if (at->is_object() && at->contains("key")) at = &(*at)["key"];
  return at->is_string() ? at->get<std::string>() : std::string();
}

template <class T>
void check_secret_kept(std::string_view text) {
  const auto read = plovern_core::json::from_text<T>(text);
  plovern_fuzz::check_read_back_of(read);
  const std::string key = key_given(text);
  // Short keys may stand in the message by chance ("a" in "a string").
  if (!read && key.size() >= 8 && read.error().find(key) != std::string::npos)
    plovern_fuzz::fault("a refusal quotes the key", read.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 12) {
    case 0: check_read_back<models::keys::KeyList>(text); break;
    case 1: check_read_back<models::keys::AddedKey>(text); break;
    case 2: check_read_back<models::keys::PubloraKey>(text); break;
    case 3: check_read_back<models::viewings::Viewers>(text); break;
    case 4: check_secret_kept<models::keys::KeyChange>(text); break;
    case 5: check_secret_kept<mcp::NewKeyArgs>(text); break;
    case 6: check_secret_kept<mcp::KeyChangeArgs>(text); break;
    case 7: check_read_back<mcp::ViewersArgs>(text); break;
    case 8: check_read_back<models::socials::AccountFilter>(text); break;
    case 9: check_read_back<mcp::ChannelOwnerArgs>(text); break;
    case 10: check_read_back<plovern_core::channels::Channel>(text); break;
    default: check_read_back<mcp::LinkedinPlanArgs>(text); break;
  }
  // clang-format on
  return 0;
}

// Arbitrary text as the Publora key, profile view and channel answers and
// arguments read: whatever reads must write, and read back equal. A reader
// that refuses a key change or a new key words its refusal alike whatever
// the key is.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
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

namespace json = plovern_core::json;

// Where the text gives a key (the whole text a string, or its "key" member,
// or the "key" of its "change"): the parsed text, and the key's place in it.
json::Json* key_in(json::Json& value) {
  json::Json* at = &value;
  if (at->is_object() && at->contains("change")) at = &(*at)["change"];
  if (at->is_object() && at->contains("key")) at = &(*at)["key"];
  return at->is_string() ? at : nullptr;
}

std::string before_position(const std::string& message) {
  return message.substr(0, message.find(" at line "));
}

// `given` and `swapped` differ only in what may be a secret (a field's
// name, a key): they must read alike and be refused in the same words.
template <class T>
void check_alike(const std::string& given, const std::string& swapped, std::string_view what) {
  const auto as_given = json::from_text<T>(given);
  const auto as_swapped = json::from_text<T>(swapped);
  if (as_given.has_value() != as_swapped.has_value())
    plovern_fuzz::fault((std::string(what) + " decides whether the text reads").c_str(), given);
  if (!as_given && before_position(as_given.error()) != before_position(as_swapped.error()))
    plovern_fuzz::fault((std::string("a refusal quotes ") + std::string(what)).c_str(),
                        as_given.error() + "\n" + as_swapped.error());
}

// A refusal reads the same whatever name a field the records do not have
// is given (a key may stand there too): each such name, at the top and in
// the change, is swapped for a marker of its length.
template <class T>
void check_names_kept(const json::Json& value) {
  static constexpr std::string_view own[] = {"id", "change", "name", "key", "publishes"};
  json::Json renamed = value;
  const auto rename = [](json::Json& object) {
    if (!object.is_object()) return true;
    json::Json out = json::Json::object();
    for (auto& [name, item] : object.items()) {
      const bool known = std::find(std::begin(own), std::end(own), name) != std::end(own);
      std::string marker = name;
      if (!known) marker = std::string(name.size(), name == std::string(name.size(), '#') ? '*' : '#');
      if (out.contains(marker)) return false;  // two names of one length: no clean swap
      out[marker] = item;
    }
    object = std::move(out);
    return true;
  };
  if (!rename(renamed)) return;
  if (renamed.is_object() && renamed.contains("change") && !rename(renamed["change"])) return;
  check_alike<T>(json::dump(value), json::dump(renamed), "a field's name");
}

// A refusal that never quotes the key reads the same whatever the key is:
// the text is read again with the key swapped for a marker of its length.
// (A key may well be a piece of a fixed sentence: that is no quote.)
template <class T>
void check_secret_kept(std::string_view text) {
  const auto read = json::from_text<T>(text);
  plovern_fuzz::check_read_back_of(read);
  auto value = json::Json::parse(text, nullptr, false);
  if (value.is_discarded()) return;
  check_names_kept<T>(value);
  // As a caller's arguments, a list is never read by place.
  if (value.is_array() && json::from_arguments<T>(value))
    plovern_fuzz::fault("a list read as arguments", std::string(text));
  json::Json* key = key_in(value);
  if (!key || key->get_ref<const std::string&>().empty()) return;
  const std::string given = json::dump(value);
  const std::string key_text = key->get<std::string>();
  *key = std::string(key_text.size(), key_text == std::string(key_text.size(), '#') ? '*' : '#');
  check_alike<T>(given, json::dump(value), "the key");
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

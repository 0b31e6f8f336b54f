// Arbitrary bytes through the readers of a strategy edit's tool arguments:
// items (kind first or value first), lists and whole-part changes. A record
// or a message, never a crash; what reads writes and reads again equal; an
// item reads the same whichever of its two members comes first; placing a
// read item at any position either lands or is refused, never past the end.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "desktop/state/drafting_codec.h"
#include "desktop/state/strategy.h"
#include "json/record.h"

namespace {
using namespace plovern_core;
using namespace plovern_lib::state;
using drafting::OrgItem;
using drafting::MemberItem;

template <class T>
std::optional<T> check(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (!r) {
    if (r.error().find(" at line ") == std::string::npos) std::abort();
    return std::nullopt;
  }
  auto again = json::from_value<T>(json::to_json(*r));
  if (!again || !(*again == *r)) std::abort();
  return r.value();
}

// The same object with `value` moved before `kind` reads alike.
template <class T>
void check_orders(const json::Json& parsed) {
  if (!parsed.is_object() || !parsed.contains("kind") || !parsed.contains("value")) return;
  json::Json kind_first = json::Json::object(), value_first = json::Json::object();
  kind_first["kind"] = parsed["kind"];
  kind_first["value"] = parsed["value"];
  value_first["value"] = parsed["value"];
  value_first["kind"] = parsed["kind"];
  auto a = json::from_value<T>(kind_first);
  auto b = json::from_value<T>(value_first);
  if (a.has_value() != b.has_value()) std::abort();
  if (a && !(*a == *b)) std::abort();
}

template <class L>
void place(L list, typename L::value_type item, std::uint64_t at) {
  const auto length = list.size();
  auto set = drafting::set_list_item(list, item, at, "item");
  if (set.has_value() != (at < length) || list.size() != length) std::abort();
  set = drafting::set_list_item(list, std::move(item), std::nullopt, "item");
  if (!set || list.size() != length + 1) std::abort();
  if (drafting::remove_list_item(list, at, "item").has_value() != (at < length + 1)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto org = check<OrgItem>(text);
  const auto own = check<MemberItem>(text);
  check<drafting::OrgList>(text);
  check<drafting::MemberList>(text);
  check<plovern_lib::state::strategy::StrategyChange>(text);
  check<plovern_lib::state::strategy::OwnStrategyChange>(text);
  const json::Json parsed = json::Json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) {
    check_orders<OrgItem>(parsed);
    check_orders<MemberItem>(parsed);
    if (parsed.is_object() && parsed.contains("kind")) {
      auto kind = json::from_value<drafting::OrgKind>(parsed["kind"]);
      if (kind) (void)drafting::decode_held_org_item_value(*kind, parsed.value("value", json::Json()));
    }
  }
  const std::uint64_t at = size == 0 ? 0 : (data[0] % 4 == 3 ? UINT64_MAX : data[0] % 4);
  if (org) place(std::vector<OrgItem>(2, *org), *org, at);
  if (own) place(std::vector<MemberItem>(1, *own), *own, at);
  return 0;
}

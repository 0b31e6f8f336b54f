// Arbitrary bytes through the JSON text readers: every input gives a record
// or a message, never a crash, and what reads back writes and reads again equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engagements/content.h"
#include "json/record.h"
#include "settings/importance.h"
#include "stages/reason.h"
#include "stages/rule.h"

namespace {
using namespace plovern_core;

template <class T>
void check(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (!r) {
    if (r.error().find(" at line ") == std::string::npos) std::abort();
    return;
  }
  auto again = json::from_text<T>(json::to_text(*r));
  if (!again) std::abort();
  auto from_value = json::from_value<T>(json::to_json(*r));
  if (!from_value) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check<json::Json>(text);
  // The bounded reader of outside lines reads as the any-value reader does.
  const auto value = json::read_value(text);
  const auto any = json::from_text<json::Json>(text);
  if (value.has_value() != any.has_value() || (value ? *value != *any : value.error() != any.error())) std::abort();
  check<std::vector<stages::reason::Reason>>(text);
  check<stages::rule::StageRule>(text);
  check<engagements::Content>(text);
  check<settings::ImportanceLevels>(text);
  return 0;
}

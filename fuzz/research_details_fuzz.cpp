// Arbitrary bytes as what a research reads from outside: a profile details
// item from the details actor (trimmed for the agent), the tool's arguments
// and its answer record. Trimming leaves no null, empty text, empty list or
// object, dropped key or text past the cut; the records read back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/mcp/extension.h"
#include "desktop/state/research.h"
#include "fuzz/round_trip.h"
#include "unicode/unicode.h"

namespace {

using plovern_lib::research::Json;

void check_trimmed(const Json& value) {
  if (value.is_null()) std::abort();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || plovern_core::unicode::count_chars(text) > plovern_lib::research::text_cut + 1) std::abort();
  }
  if (value.is_array()) {
    if (value.empty()) std::abort();
    for (const auto& element : value) check_trimmed(element);
  }
  if (value.is_object()) {
    if (value.empty()) std::abort();
    for (const auto& [key, element] : value.items()) {
      if (key == "id" || key == "query" || key.find("picture") != std::string::npos) std::abort();
      check_trimmed(element);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plovern_fuzz::check_round_trip<plovern_lib::mcp::ResearchArgs>(text);
  plovern_fuzz::check_round_trip<plovern_lib::research::Researched>(text);
  const Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  if (auto trimmed = plovern_lib::research::trim_details(value)) check_trimmed(*trimmed);
  return 0;
}

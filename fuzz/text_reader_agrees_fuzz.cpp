// The text reader against the one it replaced: the same bytes read through
// both must give the same record, or the same message at the same place. The
// first byte picks the record; the records cover tagged unions (tag first or
// not, unit, lenient, array form, nested), flattened records and unions,
// enumerations, secrets, widths, patches, maps and any values.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "channels/owner.h"
#include "engagements/content.h"
#include "fuzz/old_text_source.h"
#include "json/flatten_sample.h"
#include "json/record.h"
#include "json/secret_sample.h"
#include "refs/ref.h"
#include "settings/importance.h"
#include "skills/skill.h"
#include "stages/reason.h"
#include "stages/rule.h"

namespace plovern_fuzz::agree_probe {
using plovern_core::json::flatten_probe::Drawn;
using plovern_core::json::flatten_probe::Shape;
// Described below with object_form set, so both readers have to agree on that form of the
// enumeration too, not just on the bare names.
enum class Mood { calm, busy, gone };
struct Group {
  std::vector<Shape> shapes;
  // The description marks this field required, so the initial value only gives a new Group a
  // defined state and does not stand in for a missing key.
  Mood mood = Mood::calm;
  std::optional<Shape> spare;
  bool operator==(const Group&) const = default;
};
// A variant whose record holds another union and a field named like the tag.
struct Boxed {
  Shape inside;
  // Outer keeps its tag under "kind" as well, so inside an Outer both readers must settle in the
  // same way what that one key means.
  std::string kind;
  bool operator==(const Boxed&) const = default;
};
struct Empty {
  bool operator==(const Empty&) const = default;
};
// Deriving gives the union a type of its own, to which a description can be attached. The
// inherited constructors let it be built from any of the three alternatives, and comparison falls
// back on that of std::variant, which the defaulted one in Mixed needs.
struct Outer : std::variant<Boxed, Group, Empty> {
  using variant::variant;
};
// The integer members differ in width and sign so that range limits are reached: 256 does not fit
// small, nor -129 tiny, and both readers must respond to such numbers alike.
struct Mixed {
  std::uint8_t small = 0;
  std::int8_t tiny = 0;
  std::uint16_t mid = 0;
  std::int32_t wide = 0;
  std::uint64_t big = 0;
  double ratio = 0;
  bool on = false;
  plovern_core::json::Patch<std::string> title;
  std::map<std::string, std::uint32_t> counts;
  plovern_core::json::Json extra;
  // The default is not the empty string, so a reader that blanks the member instead of leaving its
  // default gives a different written record.
  std::string word = "w";
  std::vector<Outer> outers;
  std::optional<std::string> hidden;
  bool operator==(const Mixed&) const = default;
};
}  // namespace plovern_fuzz::agree_probe

namespace plovern_core::json {
namespace ap = plovern_fuzz::agree_probe;
// These specialisations must come before the first use that would instantiate the general template
// for the same type, so they stand ahead of the agree calls.
template <>
inline constexpr auto description<ap::Mood> = enumeration<ap::Mood>(
    "plovern_fuzz::agree_probe::Mood", EnumFlags{.object_form = true}, "", value(ap::Mood::calm, "calm"),
    value(ap::Mood::busy, "busy"), value(ap::Mood::gone, "gone"));
template <>
inline constexpr auto description<ap::Group> = record<ap::Group>(
    "plovern_fuzz::agree_probe::Group", closed, "", field("shapes", &ap::Group::shapes, defaulted),
    field("mood", &ap::Group::mood, required), field("spare", &ap::Group::spare, optional));
template <>
inline constexpr auto description<ap::Boxed> = record<ap::Boxed>(
    "plovern_fuzz::agree_probe::Boxed", closed, "", field("inside", &ap::Boxed::inside, required),
    field("kind", &ap::Boxed::kind, defaulted));
template <>
inline constexpr auto description<ap::Empty> = record<ap::Empty>("plovern_fuzz::agree_probe::Empty", closed, "");
template <>
inline constexpr auto description<ap::Outer> = tagged_union<ap::Outer>(
    "plovern_fuzz::agree_probe::Outer", "kind", open, "", variant<ap::Boxed>("boxed"), variant<ap::Group>("group"),
    variant<ap::Empty>("empty"));
template <>
inline constexpr auto description<ap::Mixed> = record<ap::Mixed>(
    "plovern_fuzz::agree_probe::Mixed", closed, "", field("small", &ap::Mixed::small, defaulted),
    field("tiny", &ap::Mixed::tiny, defaulted), field("mid", &ap::Mixed::mid, defaulted),
    field("wide", &ap::Mixed::wide, defaulted), field("big", &ap::Mixed::big, defaulted),
    field("ratio", &ap::Mixed::ratio, defaulted), field("on", &ap::Mixed::on, defaulted, null_as_default),
    field("title", &ap::Mixed::title, defaulted), field("counts", &ap::Mixed::counts, defaulted),
    field("extra", &ap::Mixed::extra, defaulted), field("word", &ap::Mixed::word, defaulted, null_as_default),
    field("outers", &ap::Mixed::outers, defaulted), field("hidden", &ap::Mixed::hidden, optional, secret));
}  // namespace plovern_core::json

namespace {
namespace json = plovern_core::json;
using plovern_fuzz::old_reader::OldTextSource;

// The text is a view with no terminating NUL, so its length goes to the format as a precision,
// which has to be an int. Printing still stops at a NUL inside the text. The abort is what makes
// libFuzzer report the input and keep it.
[[noreturn]] void differ(std::string_view text, const std::string& old_side, const std::string& new_side) {
  std::fprintf(stderr, "the readers differ on\n%.*s\nold: %s\nnew: %s\n", static_cast<int>(text.size()),
               text.data(), old_side.c_str(), new_side.c_str());
  std::abort();
}

// Turns a reading into one comparable string. The prefix keeps the outcomes apart: a failure with
// message x gives "error x", a record written as x gives "value x".
template <class T>
std::string shown(const std::expected<T, std::string>& r) {
  if (!r) return "error " + r.error();
  return "value " + json::to_text(*r);
}

// Runs the shared record reading over the old source and the new reader over the same text, then
// compares the two strings. Records are thus compared as written, so T needs no equality of its
// own, and two failures agree only if their messages match exactly.
template <class T>
void agree(std::string_view text) {
  OldTextSource old_source(text);
  const auto old_read = json::detail::read_with<T>(old_source);
  const auto new_read = json::from_text<T>(text);
  const std::string old_side = shown(old_read), new_side = shown(new_read);
  if (old_side != new_side) differ(text, old_side, new_side);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is nothing to choose by, and size - 1 below would wrap round to a
  // huge length.
  if (size == 0) return 0;
  namespace ap = plovern_fuzz::agree_probe;
  using namespace plovern_core;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A first byte of 65 gives 65 % 14 = 9, a Ref. A new record needs a larger modulus as well as a
  // case, and changing the modulus or the order makes saved inputs pick other records.
  switch (data[0] % 14) {
    case 0: agree<std::vector<stages::reason::Reason>>(text); break;
    case 1: agree<stages::reason::Reason>(text); break;
    case 2: agree<json::Json>(text); break;
    case 3: agree<stages::rule::StageRule>(text); break;
    case 4: agree<engagements::Content>(text); break;
    case 5: agree<settings::ImportanceLevels>(text); break;
    case 6: agree<json::secret_sample::Holder>(text); break;
    case 7: agree<skills::Skill>(text); break;
    case 8: agree<channels::Owner>(text); break;
    case 9: agree<refs::Ref>(text); break;
    case 10: agree<json::flatten_probe::Closed>(text); break;
    case 11: agree<std::vector<ap::Drawn>>(text); break;
    case 12: agree<std::vector<ap::Outer>>(text); break;
    // Only remainder 13 arrives here.
    default: agree<ap::Mixed>(text); break;
  }
  return 0;
}

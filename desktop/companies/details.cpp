/*
 * Turns one loosely shaped JSON item into a CompanyDetails. details_from_item looks up each key
 * and hands the value to a reader for that detail; the readers rest on plain_text for texts and
 * item_integer for numbers. A missing key or a value of the wrong kind comes back as an absent
 * value, so one odd field does not cost the others. Texts pass a last trim that turns blank ones
 * into none, which lets the readers return them untrimmed. Nothing is shared between the readings,
 * so their order does not matter.
 */
#include "desktop/companies/details.h"

#include <charconv>

#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::companies::CompanyDetails);

namespace plovern_lib::companies {

namespace {

// The pointer leads into the object and is good only as long as that lives. A key set to JSON null
// is still found, and it is then up to the reader to make it none.
const Json* item_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> item_integer_text(std::string_view text) {
  text = plovern_core::unicode::trim(text);
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a plus: "+42" reads as 42.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Anything but digits ends the reading, so "1,200", "1 200" and a second sign, as in "+-5", give
  // none instead of a part of the number.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // Read with its sign, so that the least 64-bit integer fits too.
  std::string signed_text = negative ? "-" + std::string(text) : std::string(text);
  std::int64_t out = 0;
  auto [end, error] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), out);
  // With only digits left, this catches the numbers that do not fit, such as
  // "9223372036854775808".
  if (error != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return out;
}

// Plain text of the value, or of the object's `key`.
std::optional<std::string> text_or_member(const Json& value, const char* key) {
  if (value.is_object()) {
    const Json* inner = item_member(value, key);
    return inner ? plain_text(*inner) : std::nullopt;
  }
  return plain_text(value);
}

// A start of "51" and an end of 200 give "51-200". A missing or unreadable end gives an open
// range, such as "11+", but without a start there is no range at all. The two are not compared
// with each other.
std::optional<std::string> range_text(const Json& value) {
  if (!value.is_object()) return plain_text(value);
  const Json* start = item_member(value, "start");
  auto from = start ? item_integer(*start) : std::nullopt;
  if (!from) return std::nullopt;
  const Json* end = item_member(value, "end");
  auto to = end ? item_integer(*end) : std::nullopt;
  return to ? std::to_string(*from) + "-" + std::to_string(*to) : std::to_string(*from) + "+";
}

std::optional<std::int64_t> year_of(const Json& value) {
  if (value.is_object()) {
    const Json* year = item_member(value, "year");
    return year ? item_integer(*year) : std::nullopt;
  }
  return item_integer(value);
}

std::optional<std::string> headquarters_of(const Json& locations) {
  if (!locations.is_array() || locations.empty()) return std::nullopt;
  // The first location stands unless a later one is flagged.
  const Json* chosen = &locations.front();
  for (const auto& location : locations) {
    // Only a boolean true counts; the text "true" does not. The first location flagged so wins.
    const Json* flag = item_member(location, "headquarter");
    if (flag && flag->is_boolean() && flag->get<bool>()) {
      chosen = &location;
      break;
    }
  }
  if (!chosen->is_object()) return std::nullopt;
  // A parsed text is returned even when blank. The last trim then makes it none, and the city and
  // country are not tried.
  if (const Json* parsed = item_member(*chosen, "parsed"); parsed && parsed->is_object())
    if (const Json* text = item_member(*parsed, "text"); text && (text->is_string() || text->is_number()))
      return plain_text(*text);
  return location_parts(*chosen);
}

// The final trim: a text empty after it is none.
std::optional<std::string> trimmed_detail(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  auto kept = plovern_core::unicode::trim(*text);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

template <class Read>
auto read_item_key(const Json& item, const char* key, Read read) -> decltype(read(item)) {
  // A missing key gives the empty value of whatever the reader returns: no value for an optional,
  // no elements for a vector.
  const Json* value = item_member(item, key);
  if (!value) return {};
  return read(*value);
}

}  // namespace

std::optional<std::string> plain_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

std::optional<std::string> item_text(const Json& value) {
  if (!value.is_object()) return plain_text(value);
  // The first key with a text or number ends the search, even an empty text:
  // {"name":"","title":"Public"} gives "". A null name is passed over, and the title is tried.
  for (const char* key : {"name", "title", "text"})
    if (const Json* inner = item_member(value, key); inner && (inner->is_string() || inner->is_number()))
      return plain_text(*inner);
  return std::nullopt;
}

std::optional<std::int64_t> item_integer(const Json& value) {
  if (value.is_number_integer()) {
    // The library holds large positive numbers as unsigned. One past INT64_MAX would turn negative
    // in the cast, so it is none.
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      return static_cast<std::int64_t>(n);
    }
    return value.get<std::int64_t>();
  }
  if (value.is_string()) return item_integer_text(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::vector<std::string> item_texts(const Json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  // Elements without a text are skipped, so places in the result need not match those in the
  // array.
  for (const auto& element : value)
    if (auto text = item_text(element)) out.push_back(std::move(*text));
  return out;
}

std::vector<std::string> keep_trimmed_texts(std::vector<std::string> texts) {
  std::vector<std::string> out;
  for (auto& text : texts)
    if (auto kept = trimmed_detail(std::move(text))) out.push_back(std::move(*kept));
  return out;
}

std::optional<std::string> location_parts(const Json& location) {
  std::string out;
  for (const char* key : {"city", "geographicArea", "country"}) {
    const Json* value = item_member(location, key);
    auto text = value ? plain_text(*value) : std::nullopt;
    // Blankness is judged on the trimmed text, but the part is added as it came: " Cairo " and "EG
    // " give " Cairo , EG ", of which the last trim cuts only the outer blanks.
    if (!text || plovern_core::unicode::trim(*text).empty()) continue;
    if (!out.empty()) out += ", ";
    out += *text;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

CompanyDetails details_from_item(const Json& item) {
  CompanyDetails d;
  if (!item.is_object()) return d;
  d.linkedin_id = trimmed_detail(read_item_key(item, "id", plain_text));
  d.name = trimmed_detail(read_item_key(item, "name", plain_text));
  d.tagline = trimmed_detail(read_item_key(item, "tagline", plain_text));
  d.description = trimmed_detail(read_item_key(item, "description", plain_text));
  d.website = trimmed_detail(read_item_key(item, "website", plain_text));
  d.logo_url =
      trimmed_detail(read_item_key(item, "logo", [](const Json& v) { return text_or_member(v, "url"); }));
  d.industries = keep_trimmed_texts(read_item_key(item, "industries", item_texts));
  d.specialities = keep_trimmed_texts(read_item_key(item, "specialities", item_texts));
  d.employee_count = read_item_key(item, "employeeCount", item_integer);
  d.employee_range = trimmed_detail(read_item_key(item, "employeeCountRange", range_text));
  d.follower_count = read_item_key(item, "followerCount", item_integer);
  d.founded_year = read_item_key(item, "foundedOn", year_of);
  d.headquarters = trimmed_detail(read_item_key(item, "locations", headquarters_of));
  d.company_type = trimmed_detail(read_item_key(item, "companyType", item_text));
  d.phone =
      trimmed_detail(read_item_key(item, "phone", [](const Json& v) { return text_or_member(v, "number"); }));
  return d;
}

}  // namespace plovern_lib::companies

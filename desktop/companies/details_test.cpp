// A HarvestAPI item read into a company's details: every form a value may
// take, and the items that are no object.
#include "desktop/companies/details.h"

#include <gtest/gtest.h>

#include "json/record.h"

namespace plovern_lib::companies {
namespace {

// The details of an item given as JSON text, written as JSON text.
std::string read_details(std::string_view item) {
  // Goes through the JSON writer, so a row also checks the names, the order and the nulls of the
  // written fields.
  return plovern_core::json::to_text(details_from_item(Json::parse(item)));
}
// The written details with only the given keys set over the empty ones.
std::string expected_details(Json set) {
  // Starts from empty details, so a row names only what its item should fill, and each detail it
  // leaves out is checked to be null or an empty list.
  Json all = plovern_core::json::to_json(CompanyDetails{});
  // A key that the details do not have would be added here, and the comparison would then fail, so
  // a misspelt key in a row does not go unnoticed.
  for (auto& [key, value] : set.items()) all[key] = value;
  return all.dump();
}

// Each row gives an item with just the keys it is about, and compares the whole record, so a value
// that ends up in the wrong detail fails too.
TEST(CompanyDetails, ReadEachFormOfAValue) {
  struct Row {
    const char* name;
    const char* item;
    Json details;  // the keys set; the others none or empty
  };
  // An empty {} for the details makes a null Json, which has no items to set, so that row expects
  // no detail at all. In the row on industries, seven elements leave four texts: " " is read but
  // dropped by the trim, 7 becomes "7", the two objects give their name and title, and null and
  // {"x":1} have no text. The rows at the limits of 64 bits take both ways in: 9223372036854775808
  // is refused as a number and as a text, while the least integer is read from a text with its
  // sign.
  const std::vector<Row> rows = {
      {"id as a number", R"({"id":76543210})", {{"linkedinId", "76543210"}}},
      {"id trimmed", R"({"id":"  7654 "})", {{"linkedinId", "7654"}}},
      {"plain texts",
       R"({"name":"Tamrick","tagline":"We build","description":"About","website":"https://t.io"})",
       {{"name", "Tamrick"}, {"tagline", "We build"}, {"description", "About"}, {"website", "https://t.io"}}},
      {"a blank name is none", R"({"name":" \u00a0\t"})", {}},
      {"texts of other kinds are none",
       R"({"name":true,"tagline":["a"],"description":{"text":"x"},"website":null})",
       {}},
      {"a fraction as a text", R"({"name":1.5})", {{"name", "1.5"}}},
      {"logo text", R"({"logo":"https://l/x.png"})", {{"logoUrl", "https://l/x.png"}}},
      {"logo object", R"({"logo":{"url":"https://l/y.png","width":3}})", {{"logoUrl", "https://l/y.png"}}},
      {"logo object without url", R"({"logo":{"href":"https://l"}})", {}},
      {"range text", R"({"employeeCountRange":"51-200"})", {{"employeeRange", "51-200"}}},
      {"range object", R"({"employeeCountRange":{"start":"51","end":200}})", {{"employeeRange", "51-200"}}},
      {"range from only", R"({"employeeCountRange":{"start":10001}})", {{"employeeRange", "10001+"}}},
      {"range to only", R"({"employeeCountRange":{"end":200}})", {}},
      {"range with an unreadable end",
       R"({"employeeCountRange":{"start":11,"end":"fifty"}})",
       {{"employeeRange", "11+"}}},
      {"founded object", R"({"foundedOn":{"year":2019,"month":3}})", {{"foundedYear", 2019}}},
      {"founded number", R"({"foundedOn":2019})", {{"foundedYear", 2019}}},
      {"founded text", R"({"foundedOn":" 2019 "})", {{"foundedYear", 2019}}},
      {"founded object without year", R"({"foundedOn":{"month":3}})", {}},
      {"count with a plus sign",
       R"({"employeeCount":"+42","followerCount":-3})",
       {{"employeeCount", 42}, {"followerCount", -3}}},
      {"count as a fraction", R"({"employeeCount":42.5})", {}},
      {"count with a comma", R"({"employeeCount":"1,200"})", {}},
      {"count with a blank inside", R"({"employeeCount":"1 200"})", {}},
      {"a lone sign", R"({"employeeCount":"-"})", {}},
      {"an empty text", R"({"employeeCount":""})", {}},
      {"the largest integer", R"({"employeeCount":9223372036854775807})", {{"employeeCount", INT64_MAX}}},
      {"past the largest integer",
       R"({"employeeCount":9223372036854775808,"followerCount":"9223372036854775808"})",
       {}},
      {"the least integer as text",
       R"({"employeeCount":"-9223372036854775808"})",
       {{"employeeCount", INT64_MIN}}},
      {"industries of every form",
       R"({"industries":["Software"," ",7,{"name":"Cloud"},{"title":"Data"},null,{"x":1}]})",
       {{"industries", {"Software", "7", "Cloud", "Data"}}}},
      {"specialities trimmed, duplicates kept",
       R"({"specialities":[" AI ","AI"]})",
       {{"specialities", {"AI", "AI"}}}},
      {"industries not an array", R"({"industries":"Software"})", {}},
      {"an empty name is taken, title not tried", R"({"companyType":{"name":"","title":"Public"}})", {}},
      {"type object", R"({"companyType":{"name":"Privately Held"}})", {{"companyType", "Privately Held"}}},
      {"type by title after a name of another kind",
       R"({"companyType":{"name":null,"title":"Public Company"}})",
       {{"companyType", "Public Company"}}},
      {"type object with none of the keys", R"({"companyType":{"code":"P"}})", {}},
      {"phone object", R"({"phone":{"number":2065550100}})", {{"phone", "2065550100"}}},
      {"phone boolean", R"({"phone":true})", {}},
      {"headquarters flagged wins",
       R"({"locations":[{"city":"Paris"},{"headquarter":true,"city":"Redmond","geographicArea":"Washington","country":"US"}]})",
       {{"headquarters", "Redmond, Washington, US"}}},
      {"a text flag takes the first",
       R"({"locations":[{"city":"Paris"},{"headquarter":"true","city":"Redmond"}]})",
       {{"headquarters", "Paris"}}},
      {"blank parts left out",
       R"({"locations":[{"city":"Cairo","geographicArea":"  ","country":"EG"}]})",
       {{"headquarters", "Cairo, EG"}}},
      {"parts kept untrimmed inside",
       R"({"locations":[{"city":" Cairo ","country":"EG "}]})",
       {{"headquarters", "Cairo , EG"}}},
      {"parsed text first",
       R"({"locations":[{"parsed":{"text":"Giza, EG"},"city":"Cairo"}]})",
       {{"headquarters", "Giza, EG"}}},
      {"blank parsed text is none", R"({"locations":[{"parsed":{"text":"  "},"city":"Cairo"}]})", {}},
      {"parsed without text tries the parts",
       R"({"locations":[{"parsed":{},"city":"Cairo"}]})",
       {{"headquarters", "Cairo"}}},
      {"first location no object", R"({"locations":["Cairo",{"city":"Giza"}]})", {}},
      {"no locations", R"({"locations":[]})", {}},
      {"locations not an array", R"({"locations":{"city":"Cairo"}})", {}},
  };
  // The row's name is printed on a failure, and the loop goes on, so one run shows every row that
  // fails.
  for (const auto& row : rows) EXPECT_EQ(read_details(row.item), expected_details(row.details)) << row.name;
}

// An array is not opened to look for an item: [{"name":"x"}] gives no name, just as a bare text,
// number, boolean or null gives none. A caller that holds a list has to pass the element itself.
TEST(CompanyDetails, AnItemThatIsNoObjectGivesNone) {
  // With nothing set, this is the text of the empty details.
  const std::string none = expected_details(Json::object());
  for (const char* item : {"[]", R"([{"name":"x"}])", R"("Tamrick")", "null", "3", "true"})
    EXPECT_EQ(read_details(item), none) << item;
  // The other expectations are built with the same writer as the results, so a renamed or moved
  // field would change both sides alike. This literal pins the written form itself: the fifteen
  // keys, their order, null for an absent value and [] for an empty list. It has to be changed by
  // hand when a detail is added.
  EXPECT_EQ(
      none,
      R"({"linkedinId":null,"name":null,"tagline":null,"description":null,"website":null,"logoUrl":null,)"
      R"("industries":[],"specialities":[],"employeeCount":null,"employeeRange":null,"followerCount":null,)"
      R"("foundedYear":null,"headquarters":null,"companyType":null,"phone":null})");
}

}  // namespace
}  // namespace plovern_lib::companies

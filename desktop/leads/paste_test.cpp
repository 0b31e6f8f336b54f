// Splitting pasted profiles: commas and Unicode white space separate, nothing
// else does, and empty pieces are dropped.
#include "desktop/leads/paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plovern_lib::search {
namespace {

TEST(PastedProfiles, SplitAtCommasAndWhiteSpaceOnly) {
  struct Row {
    std::string text;
    std::vector<std::string_view> entries;
  };
  const std::vector<Row> rows = {
      {"", {}},
      {" ,\t\n,, ", {}},
      {"a, b\tc\n\n d,,", {"a", "b", "c", "d"}},
      {"a\vb\fc\rd", {"a", "b", "c", "d"}},
      {"a\u0085b\u00a0c\u1680d", {"a", "b", "c", "d"}},
      {"a\u2000b\u200ac\u2028d\u2029e", {"a", "b", "c", "d", "e"}},
      {"a\u202fb\u205fc\u3000d", {"a", "b", "c", "d"}},
      // Not separators: a zero-width space, a semicolon, a full-width comma,
      // a byte that is no UTF-8.
      {"a\u200bb;c\uff0cd", {"a\u200bb;c\uff0cd"}},
      {"a\xa0" "b \xc2", {"a\xa0" "b", "\xc2"}},
      // Kept as given: case, form and duplicates.
      {"https://LinkedIn.com/in/A/ linkedin.com/in/a https://LinkedIn.com/in/A/",
       {"https://LinkedIn.com/in/A/", "linkedin.com/in/a", "https://LinkedIn.com/in/A/"}},
  };
  for (const auto& row : rows) EXPECT_EQ(split_pasted_profiles(row.text), row.entries) << row.text;
}

TEST(PastedProfiles, EntriesAreViewsIntoTheText) {
  const std::string text = "one two";
  const auto entries = split_pasted_profiles(text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].data(), text.data() + 4);
}

}  // namespace
}  // namespace plovern_lib::search

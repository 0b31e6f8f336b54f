/*
 * Tests page cutting with cards padded to an exact written size, so that the budget's edge can be
 * hit to the byte. The cases run through fit_card_page, then one page goes on through
 * record_result and apply_fields to show that projecting does not move the cut. The last test
 * calls kept_count and written_size on bare sizes and on values that cannot be made or written.
 */
#include "desktop/mcp/fitting.h"

#include <gtest/gtest.h>

#include "desktop/mcp/fields.h"
#include "json/record.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using models::activities::ActivityCard;
using state::CardPage;

// A card whose compact JSON is exactly `size` bytes, padded in its text.
ActivityCard sized(std::string id, std::size_t size) {
  ActivityCard card;
  card.activity.id = std::move(id);
  // Set before measuring, so that the two quotes are already in `bare` and each 'x' adds exactly
  // one byte; an unset text would be measured as null.
  card.activity.text = "";
  const std::size_t bare = compact_text(json::to_json(card)).size();
  // Both sizes are unsigned: without this check a too small `size` would wrap into a huge padding.
  if (size < bare) throw std::logic_error("a card takes at least " + std::to_string(bare) + " bytes");
  card.activity.text = std::string(size - bare, 'x');
  return card;
}

std::vector<std::string> ids(const CardPage& page) {
  std::vector<std::string> out;
  for (const auto& card : page.activities) out.push_back(card.activity.id);
  return out;
}

TEST(ListFitting, CutsAfterTheLeadingCardsWithinTheBudget) {
  // 10,000 characters of three bytes each count 30,000 bytes.
  ActivityCard wide = sized("w", 1000);
  wide.activity.text = std::string();
  for (int i = 0; i < 10'000; ++i) *wide.activity.text += "\xE2\x82\xAC";
  const std::size_t wide_size = compact_text(json::to_json(wide)).size();
  ASSERT_GT(wide_size, 30'000u);
  ASSERT_LT(wide_size, 31'000u);
  // Text that cannot be written counts nothing.
  ActivityCard unwritable = sized("u", 1000);
  // Neither byte can occur in UTF-8, so writing the card fails and written_size gives 0, which
  // leaves the whole 40,000 to the card after it.
  unwritable.activity.text = "\xFF\xFE";

  // Every member is written, nulls too, so even a bare card takes some 450
  // bytes: 80 of 500 bytes make the whole budget.
  std::vector<ActivityCard> eighty;
  for (int i = 0; i < 80; ++i) eighty.push_back(sized("s" + std::to_string(i), 500));

  struct Case {
    const char* name;
    std::vector<ActivityCard> cards;
    std::optional<std::string> next;
    std::vector<std::string> kept;
    std::optional<std::string> fitted_next;
  };
  // 20,000 + 10,000 leaves 10,000: a third card of 10,000 fits and `next` stays "s", one of 10,001
  // is cut and `next` becomes "c". A lone card over the budget is no cut, so its `next` stays as
  // it was, even when unset.
  const std::vector<Case> cases = {
      {"empty", {}, "n0", {}, "n0"},
      {"empty, last page", {}, std::nullopt, {}, std::nullopt},
      {"three of 15,000",
       {sized("a", 15'000), sized("b", 15'000), sized("c", 15'000)},
       std::nullopt,
       {"a", "b"},
       "c"},
      {"three of 15,000, server's next replaced",
       {sized("a", 15'000), sized("b", 15'000), sized("c", 15'000)},
       "z",
       {"a", "b"},
       "c"},
      {"exactly 40,000",
       {sized("a", 20'000), sized("b", 10'000), sized("c", 10'000)},
       "s",
       {"a", "b", "c"},
       "s"},
      {"one byte over", {sized("a", 20'000), sized("b", 10'000), sized("c", 10'001)}, "s", {"a", "b"}, "c"},
      {"first alone 55,000", {sized("a", 55'000), sized("b", 1000)}, std::nullopt, {"a"}, "b"},
      {"only card 55,000", {sized("a", 55'000)}, "s", {"a"}, "s"},
      {"only card 55,000, last page", {sized("a", 55'000)}, std::nullopt, {"a"}, std::nullopt},
      {"bytes, not characters", {wide, sized("b", 40'000 - wide_size + 1)}, std::nullopt, {"w"}, "b"},
      {"bytes, up to the budget", {wide, sized("b", 40'000 - wide_size)}, "s", {"w", "b"}, "s"},
      {"unwritable counts 0", {unwritable, sized("b", 40'000)}, "s", {"u", "b"}, "s"},
      {"eighty small", eighty, "s",
       [] {
         std::vector<std::string> all;
         for (int i = 0; i < 80; ++i) all.push_back("s" + std::to_string(i));
         return all;
       }(),
       "s"},
  };
  for (const auto& c : cases) {
    CardPage fitted = fit_card_page(CardPage{c.cards, c.next});
    EXPECT_EQ(ids(fitted), c.kept) << c.name;
    EXPECT_EQ(fitted.next, c.fitted_next) << c.name;
  }
}

TEST(ListFitting, AProjectionCutsWhereTheWholeAnswerDoes) {
  // Each card's id alone is tiny: were the projection measured, all four would fit.
  CardPage page{{sized("a", 15'000), sized("b", 15'000), sized("c", 15'000), sized("d", 15'000)}, "s"};
  CardPage fitted = fit_card_page(page);
  auto answer = record_result(json::to_json(fitted));
  ASSERT_TRUE(answer);
  // `next` has to be asked for by name: the other path matches a top-level member, so no unmatched
  // path is left to keep the page's plain values.
  Json projected = apply_fields(*answer, std::vector<std::string>{"activities.activity.id", "next"});
  EXPECT_EQ(projected["structuredContent"],
            Json::parse(R"({"activities":[{"activity":{"id":"a"}},{"activity":{"id":"b"}}],"next":"c"})"));
}

TEST(ListFitting, KeptCountsOverSizes) {
  // A size of 0 still fits a full budget, while the 1 after it does not. The SIZE_MAX cases would
  // wrap if sizes were added before comparing: 1 + SIZE_MAX is 0.
  const std::vector<std::pair<std::vector<std::size_t>, std::size_t>> cases = {
      {{}, 0},          {{0, 0, 0}, 3},     {{40'000}, 1},      {{40'001}, 1}, {{40'000, 0, 1}, 2},
      {{1, 40'000}, 1}, {{SIZE_MAX, 1}, 1}, {{1, SIZE_MAX}, 1},
  };
  for (const auto& [sizes, kept] : cases) EXPECT_EQ(kept_count(sizes), kept);
  EXPECT_EQ(written_size([]() -> Json { throw std::runtime_error("no"); }), 0u);
  // A lead byte without its continuation cannot be written. The next case counts compact text,
  // {"a":[1,2]}, without the spaces of its source.
  EXPECT_EQ(written_size([] { return Json("\xC3"); }), 0u);
  EXPECT_EQ(written_size([] { return Json::parse(R"({"a": [1, 2]})"); }), 11u);
}

}  // namespace
}  // namespace plovern_lib::mcp

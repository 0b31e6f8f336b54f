// What the record layer does with large values and with memory running out:
// a text is written in exactly the room it takes, byte for byte as the
// library writes it, and an allocation that fails while reading is thrown on
// as the fault it is, never taken for a reading error.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "json/record.h"

namespace plovern_core::testing_records {

// A value whose reading and writing run out of memory.
struct Exhausting {};
struct HoldsExhausting {
  std::string name;
  Exhausting greedy;
};

}  // namespace plovern_core::testing_records

namespace plovern_core::json {
template <>
struct Codec<testing_records::Exhausting> {
  template <class Src>
  static void read(Src&, testing_records::Exhausting&, const FieldOptions&) {
    throw std::bad_alloc();
  }
  static Json write(const testing_records::Exhausting&, const FieldOptions&) { throw std::bad_alloc(); }
  static Json schema(SchemaGen&, const FieldOptions&) { return true; }
};
template <>
inline constexpr auto description<testing_records::HoldsExhausting> = [] {
  using T = testing_records::HoldsExhausting;
  return record<T>("testing::HoldsExhausting", open, "", field("name", &T::name, required),
                   field("greedy", &T::greedy, required));
}();
}  // namespace plovern_core::json

namespace plovern_core::testing_records {
namespace {

using json::Json;

TEST(RecordReader, MemoryRunningOutIsThrownOnNotAReadingError) {
  EXPECT_THROW((void)json::from_text<HoldsExhausting>(R"({"name":"a","greedy":1})"), std::bad_alloc);
  EXPECT_THROW((void)json::from_value<HoldsExhausting>(Json{{"name", "a"}, {"greedy", 1}}), std::bad_alloc);
  // A reading error is still a message.
  auto wrong = json::from_text<HoldsExhausting>(R"({"name":2,"greedy":1})");
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().starts_with("invalid type: integer `2`")) << wrong.error();
}

// Values the library writes, and ours must write the same.
Json samples() {
  Json items = Json::array();
  for (int i = 0; i < 2000; ++i)
    items.push_back(Json{{"id", "t" + std::to_string(i)},
                         {"text", "quote \" back\\slash \b\f\n\r\t \x01\x1f é 😀"},
                         {"n", -i},
                         {"u", static_cast<std::uint64_t>(i) << 40},
                         {"f", i / 8.0},
                         {"flag", i % 2 == 0},
                         {"none", nullptr},
                         {"empty", Json::object()},
                         {"list", Json::array({1, Json::array(), "x"})}});
  return Json{{"items", std::move(items)}, {"next", nullptr}};
}

TEST(RecordWriter, ALargeTextTakesExactlyItsRoomAndTheLibrarysBytes) {
  const Json value = samples();
  const std::string library = value.dump(-1, ' ', false, Json::error_handler_t::strict);
  const std::string lenient = json::dump(value), strict = json::dump_strict(value);
  EXPECT_EQ(lenient, library);
  EXPECT_EQ(strict, library);
  // Grown by doubling, each would hold room for up to twice its length.
  EXPECT_EQ(lenient.capacity(), lenient.size());
  EXPECT_EQ(strict.capacity(), strict.size());
}

TEST(RecordWriter, StrictWritingFailsOnInvalidUtf8AsTheLibraryDoes) {
  for (const Json& value : {Json{{"ok", "a"}, {"bad", "x\xff"}}, Json{{"k\xc3", 1}},
                            Json::array({"fine", Json::array({"\xed\xa0\x80"})})}) {
    std::string library, ours;
    try {
      (void)value.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::type_error& e) {
      library = e.what();
    }
    try {
      (void)json::dump_strict(value);
    } catch (const Json::type_error& e) {
      ours = e.what();
    }
    EXPECT_FALSE(library.empty());
    EXPECT_EQ(ours, library);
    // The lenient writing replaces instead, as before.
    EXPECT_EQ(json::dump(value), value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

}  // namespace
}  // namespace plovern_core::testing_records

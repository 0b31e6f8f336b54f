#pragma once

// For tests: the round trip every described record and union passes, as
// type-parameterised suites that each folder instantiates for its own types
// (so no one file compiles every record's codec):
//
//   using Records = ::testing::Types<visits::MemberVisits, ...>;
//   INSTANTIATE_TYPED_TEST_SUITE_P(Visits, RecordRoundTrip, Records);
//
// A record: a filled value comes back equal from text and from a parsed
// value; a default value is written with every key, unset optional ones as
// null; its output schema is one shared object without a title. A union:
// every variant, filled, comes back as itself, its tag written first.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "json/record.h"
#include "json/sample.h"

namespace plovern_core::json::roundtrip {
namespace {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Every key the description declares, flattened fields' keys in place (a
// flattened union's tag and its variant's keys); optional members must be
// written as null in a default value.
template <class T>
void expect_every_key(const Json& written, const T& value, std::set<std::string>& keys) {
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              using F = std::remove_cvref_t<decltype(f)>;
              using M = typename F::member_type;
              if constexpr (detail::is_flattened_union<F>()) {
                const Json part = to_json(value.*(f.member));
                for (const auto& [k, x] : part.items()) {
                  keys.insert(k);
                  EXPECT_EQ(written.value(k, Json()), x) << k;
                }
              } else if constexpr (is_flattened<F>) {
                expect_every_key(written, value.*(f.member), keys);
              } else {
                const std::string key(f.key);
                keys.insert(key);
                ASSERT_TRUE(written.contains(key)) << key;
                if constexpr (is_optional<M>::value) {
                  EXPECT_TRUE(written[key].is_null()) << key;
                }
              }
            }(),
            ...);
      },
      description<T>.fields);
}

template <class T>
class RecordRoundTrip : public ::testing::Test {};
TYPED_TEST_SUITE_P(RecordRoundTrip);

TYPED_TEST_P(RecordRoundTrip, FilledValueComesBackEqual) {
  const TypeParam value = sample::of<TypeParam>();
  const auto from_text = json::from_text<TypeParam>(to_text(value));
  ASSERT_TRUE(from_text) << from_text.error() << "\n" << to_text(value);
  EXPECT_EQ(*from_text, value) << to_text(value);
  const auto from_value = json::from_value<TypeParam>(to_json(value));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, value);
  EXPECT_NE(value, TypeParam{}) << "the sample should set every field";
}

TYPED_TEST_P(RecordRoundTrip, DefaultValueShowsEveryKeyUnsetOnesNull) {
  const TypeParam value{};
  const Json written = to_json(value);
  std::set<std::string> keys;
  expect_every_key(written, value, keys);
  EXPECT_EQ(written.size(), keys.size()) << written.dump();
  const auto back = json::from_value<TypeParam>(written);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, value);
}

TYPED_TEST_P(RecordRoundTrip, SchemaBuilds) {
  const auto schema = output_schema<TypeParam>();
  ASSERT_TRUE(schema->is_object());
  EXPECT_FALSE(schema->contains("title"));
  EXPECT_EQ(schema.get(), output_schema<TypeParam>().get());
}

REGISTER_TYPED_TEST_SUITE_P(RecordRoundTrip, FilledValueComesBackEqual,
                            DefaultValueShowsEveryKeyUnsetOnesNull, SchemaBuilds);

template <class T>
class UnionRoundTrip : public ::testing::Test {};
TYPED_TEST_SUITE_P(UnionRoundTrip);

TYPED_TEST_P(UnionRoundTrip, EveryVariantComesBackEqual) {
  constexpr const auto& d = description<TypeParam>;
  std::apply(
      [&](const auto&... v) {
        (
            [&] {
              using Var = std::remove_cvref_t<decltype(v)>;
              typename Var::alternative alt{};
              if constexpr (!std::is_void_v<typename Var::carried>) {
                using R = typename Var::carried;
                sample::fill(static_cast<R&>(alt));
              }
              const TypeParam value(alt);
              const std::string text = to_text(value);
              const auto back = json::from_text<TypeParam>(text);
              ASSERT_TRUE(back) << back.error() << " " << text;
              EXPECT_EQ(*back, value) << text;
              EXPECT_EQ(to_json(value).begin().key(), d.tag) << "the tag comes first: " << text;
            }(),
            ...);
      },
      d.variants);
}

REGISTER_TYPED_TEST_SUITE_P(UnionRoundTrip, EveryVariantComesBackEqual);

}  // namespace
}  // namespace plovern_core::json::roundtrip

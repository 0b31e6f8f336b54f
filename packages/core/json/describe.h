#pragma once

// The descriptions of records, enumerations, tagged unions and identifiers.
// Each type is described once, beside its declaration, by specialising
// `description<T>`; that one value drives writing, both readers and the schema.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "json/flatten.h"

namespace plovern_core::json {

struct Undescribed {};
template <class T>
inline constexpr Undescribed description{};

template <class T>
concept Described = !std::is_same_v<std::remove_cvref_t<decltype(description<T>)>, Undescribed>;

enum class Presence { required, defaulted, optional };
inline constexpr Presence required = Presence::required;
inline constexpr Presence defaulted = Presence::defaulted;
inline constexpr Presence optional = Presence::optional;

// The JSON width of an integer; `natural` takes it from the C++ type.
enum class Width : std::uint8_t { natural, u8, u16, u32, u64, usize, i8, i16, i32, i64 };
struct WidthOption {
  Width width;
};
inline constexpr WidthOption usize{Width::usize};

// Write the field only when it holds something (an absent optional, an
// absent patch or an empty list is left out).
struct OmitWhenAbsent {};
inline constexpr OmitWhenAbsent omit_when_absent{};
// A defaulted field that also reads null as its default.
struct NullAsDefault {};
inline constexpr NullAsDefault null_as_default{};
// The field holds a secret (a token, a key, a password): a reader's message
// never quotes its value, nor a string given in place of its record.
struct Secret {};
inline constexpr Secret secret{};
// Read like any other field, but left out of the schema: the operation
// refuses it itself with a sentence of its own.
struct Unlisted {};
inline constexpr Unlisted unlisted{};
// A defaulted field whose schema names no default.
struct QuietDefault {};
inline constexpr QuietDefault quiet_default{};

struct FieldOptions {
  Width width = Width::natural;
  bool omit_when_absent = false;
  bool null_as_default = false;
  bool secret = false;
  bool unlisted = false;
  bool quiet_default = false;
};

template <class T, class M>
struct Field {
  using record_type = T;
  using member_type = M;
  std::string_view key;
  M T::*member;
  Presence presence;
  std::string_view doc;
  FieldOptions options;
};

namespace detail {
template <class F>
constexpr void apply_option(F& f, const char* doc) {
  f.doc = doc;
}
template <class F>
constexpr void apply_option(F& f, std::string_view doc) {
  f.doc = doc;
}
template <class F>
constexpr void apply_option(F& f, WidthOption w) {
  f.options.width = w.width;
}
template <class F>
constexpr void apply_option(F& f, OmitWhenAbsent) {
  f.options.omit_when_absent = true;
}
template <class F>
constexpr void apply_option(F& f, NullAsDefault) {
  f.options.null_as_default = true;
}
template <class F>
constexpr void apply_option(F& f, Secret) {
  f.options.secret = true;
}
template <class F>
constexpr void apply_option(F& f, Unlisted) {
  f.options.unlisted = true;
}
template <class F>
constexpr void apply_option(F& f, QuietDefault) {
  f.options.quiet_default = true;
}
}  // namespace detail

// field("key", &T::member, presence, [options...], ["doc text"])
template <class T, class M, class... Rest>
constexpr Field<T, M> field(std::string_view key, M T::*member, Presence presence, Rest... rest) {
  Field<T, M> f{key, member, presence, {}, {}};
  (detail::apply_option(f, rest), ...);
  return f;
}

struct RecordFlags {
  bool closed = false;
  bool array_form = true;
  bool exact_array = false;
  // With exact_array: the array may still end before a defaulted field.
  bool exact_to_defaulted = false;
  // Tagged unions only: also read from an array whose first element is the
  // tag and whose others are the variant's fields in declaration order.
  bool tagged_array = false;
  // The array form is not accepted at all.
  constexpr RecordFlags no_array_form() const {
    RecordFlags f = *this;
    f.array_form = false;
    return f;
  }
  // The array form must give every field.
  constexpr RecordFlags exact_array_form() const {
    RecordFlags f = *this;
    f.exact_array = true;
    return f;
  }
  // The array form must give every field but the defaulted ones at its end.
  constexpr RecordFlags exact_array_form_to_defaulted() const {
    RecordFlags f = *this;
    f.exact_array = true;
    f.exact_to_defaulted = true;
    return f;
  }
  constexpr RecordFlags tagged_array_form() const {
    RecordFlags f = *this;
    f.tagged_array = true;
    return f;
  }
};
// Refuses undeclared keys.
inline constexpr RecordFlags closed{true};
// Ignores undeclared keys.
inline constexpr RecordFlags open{false};

enum class DescKind { record, enumeration, tagged_union, identifier };

constexpr std::string_view short_name(std::string_view path) {
  const auto at = path.rfind("::");
  return at == std::string_view::npos ? path : path.substr(at + 2);
}

template <class T, class... F>
struct Record {
  static constexpr DescKind kind = DescKind::record;
  using type = T;
  std::string_view path;
  RecordFlags flags;
  std::string_view doc;
  std::tuple<F...> fields;
  constexpr std::string_view name() const { return short_name(path); }
};

template <class T, class... F>
constexpr Record<T, F...> record(std::string_view path, RecordFlags flags, std::string_view doc,
                                 F... fields) {
  static_assert(sizeof...(F) <= 64, "a record holds at most 64 fields");
  static_assert((std::is_base_of_v<typename F::record_type, T> && ...), "fields must belong to the record");
  return {path, flags, doc, {fields...}};
}

template <class E>
struct EnumValue {
  E value;
  std::string_view name;
  std::string_view doc;
};
template <class E>
constexpr EnumValue<E> value(E v, std::string_view name, std::string_view doc = {}) {
  return {v, name, doc};
}

struct EnumFlags {
  // Named by its short name in schemas rather than its full path.
  bool own_name = false;
  // Published as a oneOf of constants, each with its own doc text.
  bool documented_values = false;
  // Also read from `{"word": null}`.
  bool object_form = false;
};

template <class E, std::size_t N>
struct Enumeration {
  static constexpr DescKind kind = DescKind::enumeration;
  using type = E;
  std::string_view path;
  EnumFlags flags;
  std::string_view doc;
  std::array<EnumValue<E>, N> values;
  constexpr std::string_view name() const { return short_name(path); }
};

template <class E, class... V>
constexpr Enumeration<E, sizeof...(V)> enumeration(std::string_view path, EnumFlags flags,
                                                   std::string_view doc, V... values) {
  return {path, flags, doc, {values...}};
}
template <class E, class... V>
constexpr Enumeration<E, sizeof...(V) + 1> enumeration(std::string_view path, EnumValue<E> first,
                                                       V... values) {
  return {path, {}, {}, {first, values...}};
}

// A non-empty identifier text, a plain string in JSON.
template <class T>
struct Identifier {
  static constexpr DescKind kind = DescKind::identifier;
  using type = T;
  std::string_view path;
  std::string T::*member;
};
template <class T>
constexpr Identifier<T> identifier(std::string_view path, std::string T::*member) {
  return {path, member};
}

// One variant of a tagged union: the alternative type V of the union's
// std::variant, whose fields are those of the described record R (V itself,
// or a record V derives from); R = void for a variant without data.
template <class V, class R>
struct Variant {
  using alternative = V;
  using carried = R;
  std::string_view name;
  std::string_view doc;
  // The reader ignores undeclared keys of this variant though the schema
  // refuses them (a reader more lenient than its schema).
  bool ignores_unknown = false;
  constexpr Variant lenient() const {
    Variant v = *this;
    v.ignores_unknown = true;
    return v;
  }
};
template <class V>
constexpr Variant<V, void> unit(std::string_view name, std::string_view doc = {}) {
  return {name, doc, false};
}
template <class V, class R = V>
constexpr Variant<V, R> variant(std::string_view name, std::string_view doc = {}) {
  static_assert(std::is_base_of_v<R, V>, "a variant carries its own record or one it derives from");
  return {name, doc, false};
}

// An internally tagged union: an object whose `tag` key names the variant,
// with the variant's fields beside it. U derives from std::variant.
template <class U, class... V>
struct TaggedUnion {
  static constexpr DescKind kind = DescKind::tagged_union;
  using type = U;
  std::string_view path;
  std::string_view tag;
  RecordFlags flags;
  std::string_view doc;
  std::tuple<V...> variants;
  constexpr std::string_view name() const { return short_name(path); }
};
template <class U, class... V>
constexpr TaggedUnion<U, V...> tagged_union(std::string_view path, std::string_view tag, RecordFlags flags,
                                            std::string_view doc, V... variants) {
  return {path, tag, flags, doc, {variants...}};
}

// The record layer's entry points, declared here so that an area's header
// needs no codec: the area's .cpp includes json/record.h and instantiates
// them for its records with PLOVERN_JSON_CODEC (record.h), and every other
// file calls them through these declarations.
using Json = nlohmann::ordered_json;
using SchemaPtr = std::shared_ptr<const Json>;

template <class T>
Json to_json(const T& value);
template <class T>
std::string to_text(const T& value);
template <class T>
std::expected<T, std::string> from_text(std::string_view text);
template <class T>
std::expected<T, std::string> from_value(const Json& value);
template <class T>
SchemaPtr root_schema();
template <class T>
SchemaPtr output_schema();

// What a record nesting T calls to read, write and reference T (codec.h):
// instantiated with the entry points, so that nested codecs compile once too.
class TextSource;
class ValueSource;
class SchemaGen;
namespace detail {
template <class T>
Json write_once(const T& value);
template <class T, class Src>
void read_once(Src& src, T& out);
template <class T>
Json schema_once(SchemaGen& gen);
}  // namespace detail

}  // namespace plovern_core::json

// Says, right after a type's description, that its entry points are
// instantiated once, in its area's .cpp (PLOVERN_JSON_CODEC there): every
// other file calls them without compiling the type's codec, or the codecs of
// the records nested in it, again. Usable in namespace plovern_core::json or at
// global scope.
#define PLOVERN_JSON_CODEC_DECLARE(...)                                                                 \
  extern template ::plovern_core::json::Json plovern_core::json::to_json<__VA_ARGS__>(const __VA_ARGS__&); \
  extern template std::string plovern_core::json::to_text<__VA_ARGS__>(const __VA_ARGS__&);                \
  extern template std::expected<__VA_ARGS__, std::string> plovern_core::json::from_text<__VA_ARGS__>(      \
      std::string_view);                                                                                 \
  extern template std::expected<__VA_ARGS__, std::string> plovern_core::json::from_value<__VA_ARGS__>(     \
      const ::plovern_core::json::Json&);                                                                \
  extern template ::plovern_core::json::SchemaPtr plovern_core::json::root_schema<__VA_ARGS__>();         \
  extern template ::plovern_core::json::SchemaPtr plovern_core::json::output_schema<__VA_ARGS__>();      \
  extern template ::plovern_core::json::Json plovern_core::json::detail::write_once<__VA_ARGS__>(         \
      const __VA_ARGS__&);                                                                               \
  extern template void plovern_core::json::detail::read_once<__VA_ARGS__>(                               \
      ::plovern_core::json::TextSource&, __VA_ARGS__&);                                                  \
  extern template void plovern_core::json::detail::read_once<__VA_ARGS__>(                               \
      ::plovern_core::json::ValueSource&, __VA_ARGS__&);                                                 \
  extern template ::plovern_core::json::Json plovern_core::json::detail::schema_once<__VA_ARGS__>(        \
      ::plovern_core::json::SchemaGen&)

// Any JSON value, as a root: compiled once in json/codecs.cpp.
PLOVERN_JSON_CODEC_DECLARE(plovern_core::json::Json);

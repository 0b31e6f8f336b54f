#pragma once

// How each kind of value is written, read (from text or from a parsed value:
// `Src` is TextSource or ValueSource) and described by a JSON Schema.

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/describe.h"
#include "json/json.h"
#include "json/messages.h"
#include "json/patch.h"
#include "json/schema_gen.h"
#include "json/text_source.h"
#include "json/value_source.h"

namespace plovern_core::json {

template <class T, class Enable = void>
struct Codec;

// ---------------------------------------------------------------- secrets

namespace detail {

// A text naming T, unique among types, while compiling. (Addresses would do,
// but a shared library's are not known then.)
template <class T>
constexpr std::string_view type_key() {
  return __PRETTY_FUNCTION__;
}
struct TypeMark {
  std::uint64_t hash;
  std::string_view key;
  constexpr bool operator==(const TypeMark& o) const { return hash == o.hash && key == o.key; }
};
template <class T>
inline constexpr TypeMark type_mark = [] {
  const std::string_view key = type_key<T>();
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return TypeMark{hash, key};
}();

// The records and unions one walk has looked into, each once, so that a
// recursive record ends it.
struct FieldWalk {
  std::vector<TypeMark> seen;
  template <class T>
  constexpr bool first_visit() {
    for (const TypeMark& s : seen)
      if (s == type_mark<T>) return false;
    seen.push_back(type_mark<T>);
    return true;
  }
};

// What a list, a map, an optional or a patch holds.
template <class T>
struct Held {
  using type = T;
};
template <class T>
struct Held<std::vector<T>> : Held<T> {};
template <class T>
struct Held<std::map<std::string, T>> : Held<T> {};
template <class T>
struct Held<std::optional<T>> : Held<T> {};
template <class T>
struct Held<Patch<T>> : Held<T> {};

// Whether `pick` holds for a field anywhere in a T: among its own fields,
// in the records, lists, optionals and unions it nests, at any depth.
template <class T, class Pick>
constexpr bool reaches_field(FieldWalk& walk, const Pick& pick);

template <class F, class Pick>
constexpr bool field_reaches(const F& f, FieldWalk& walk, const Pick& pick) {
  if (pick(f)) return true;
  return reaches_field<typename F::member_type>(walk, pick);  // a flattened one too
}

template <class Var, class Pick>
constexpr bool variant_reaches(FieldWalk& walk, const Pick& pick) {
  if constexpr (std::is_void_v<typename Var::carried>)
    return false;
  else
    return reaches_field<typename Var::carried>(walk, pick);
}

template <class Pick, class... C>
constexpr bool any_reaches(std::type_identity<std::tuple<C...>>, FieldWalk& walk, const Pick& pick) {
  return (reaches_field<C>(walk, pick) || ...);
}

template <class T, class Pick>
constexpr bool reaches_field(FieldWalk& walk, const Pick& pick) {
  using H = typename Held<T>::type;
  if constexpr (!std::is_same_v<H, T>) {
    return reaches_field<H>(walk, pick);
  } else if constexpr (requires { typename T::Carried; }) {
    // An adjacently tagged union (adjacent.h): what each of its kinds carries.
    if (!walk.first_visit<T>()) return false;
    return any_reaches(std::type_identity<typename T::Carried>{}, walk, pick);
  } else if constexpr (Described<T>) {
    constexpr const auto& d = description<T>;
    constexpr DescKind kind = std::remove_cvref_t<decltype(d)>::kind;
    if constexpr (kind == DescKind::record) {
      if (!walk.first_visit<T>()) return false;
      return std::apply([&](const auto&... f) { return (field_reaches(f, walk, pick) || ...); }, d.fields);
    } else if constexpr (kind == DescKind::tagged_union) {
      if (!walk.first_visit<T>()) return false;
      return std::apply(
          [&](const auto&... v) {
            return (variant_reaches<std::remove_cvref_t<decltype(v)>>(walk, pick) || ...);
          },
          d.variants);
    } else {
      return false;
    }
  } else {
    return false;
  }
}

struct IsSecret {
  template <class F>
  constexpr bool operator()(const F& f) const {
    if constexpr (requires { f.options.secret; })
      return f.options.secret;
    else
      return false;
  }
};

// Computed once per type, as it is compiled. A reader that finds something
// other than a T holding a secret where a T should stand (a string, above
// all) may have been handed the secret itself: it names what it found
// without quoting it; nor does it quote a key the T does not know, which
// may be the secret too.
template <class T>
inline constexpr bool holds_secret_v = [] {
  FieldWalk walk;
  return reaches_field<T>(walk, IsSecret{});
}();

// Whether `key` is the key of a field of T's records, at any depth.
template <class T>
bool names_field(std::string_view key) {
  FieldWalk walk;
  return reaches_field<T>(walk, [key](const auto& f) {
    if constexpr (requires { f.key; })
      return f.key == key;
    else
      return false;
  });
}

// Before failing on what stands where a value of `expected` kind holding a
// secret should: a string there is named "a string".
template <class Src>
void hide_unless(Src& src, Kind expected) {
  if (src.peek() != expected) ++src.secrecy.depth;
}

}  // namespace detail

// ---------------------------------------------------------------- scalars

template <>
struct Codec<std::string> {
  template <class Src>
  static void read(Src& src, std::string& out, const FieldOptions&) {
    out.assign(src.read_string());
  }
  static Json write(const std::string& v, const FieldOptions&) { return v; }
  static Json schema(SchemaGen&, const FieldOptions&) { return Json{{"type", "string"}}; }
};

template <>
struct Codec<bool> {
  template <class Src>
  static void read(Src& src, bool& out, const FieldOptions&) {
    out = src.read_bool();
  }
  static Json write(bool v, const FieldOptions&) { return v; }
  static Json schema(SchemaGen&, const FieldOptions&) { return Json{{"type", "boolean"}}; }
};

template <>
struct Codec<double> {
  template <class Src>
  static void read(Src& src, double& out, const FieldOptions&) {
    if (src.peek() != Kind::number) src.fail_invalid_type("f64");
    const Number n = src.read_number();
    out = n.kind == Number::Kind::floating         ? n.f
          : n.kind == Number::Kind::signed_integer ? static_cast<double>(n.i)
                                                   : static_cast<double>(n.u);
  }
  static Json write(double v, const FieldOptions&) { return v; }
  static Json schema(SchemaGen&, const FieldOptions&) {
    return Json{{"type", "number"}, {"format", "double"}};
  }
};

struct WidthInfo {
  std::string_view name;    // in messages: "u32"
  std::string_view format;  // in schemas: "uint32"
  bool is_signed;
  std::int64_t min;
  std::uint64_t max;
  bool bounded_in_schema;  // "maximum" (and a negative "minimum") are published
};

// Indexed by Width: every integer read looks its bounds up here.
inline constexpr WidthInfo widths[] = {
    {"i64", "int64", true, INT64_MIN, static_cast<std::uint64_t>(INT64_MAX),
     false},  // natural, never looked up
    {"u8", "uint8", false, 0, 255, true},
    {"u16", "uint16", false, 0, 65535, true},
    {"u32", "uint32", false, 0, 4294967295ULL, false},
    {"u64", "uint64", false, 0, UINT64_MAX, false},
    {"usize", "uint", false, 0, UINT64_MAX, false},
    {"i8", "int8", true, -128, 127, true},
    {"i16", "int16", true, -32768, 32767, true},
    {"i32", "int32", true, INT32_MIN, INT32_MAX, false},
    {"i64", "int64", true, INT64_MIN, static_cast<std::uint64_t>(INT64_MAX), false},
};
constexpr const WidthInfo& width_info(Width w) {
  return widths[static_cast<std::size_t>(w)];
}

template <class I>
constexpr Width natural_width() {
  if constexpr (std::is_signed_v<I>) {
    if constexpr (sizeof(I) == 1)
      return Width::i8;
    else if constexpr (sizeof(I) == 2)
      return Width::i16;
    else if constexpr (sizeof(I) == 4)
      return Width::i32;
    else
      return Width::i64;
  } else {
    if constexpr (sizeof(I) == 1)
      return Width::u8;
    else if constexpr (sizeof(I) == 2)
      return Width::u16;
    else if constexpr (sizeof(I) == 4)
      return Width::u32;
    else
      return Width::u64;
  }
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static const WidthInfo& info(const FieldOptions& o) {
    return width_info(o.width == Width::natural ? natural_width<I>() : o.width);
  }
  template <class Src>
  [[gnu::always_inline]] static void read(Src& src, I& out, const FieldOptions& o) {
    const WidthInfo& w = info(o);
    if (src.peek() != Kind::number) src.fail_invalid_type(w.name);
    const Number n = src.read_number();
    switch (n.kind) {
      case Number::Kind::floating:
        src.fail(invalid_type(src.secrecy.found_float(n.f), w.name));
      case Number::Kind::unsigned_integer:
        if (n.u > w.max) src.fail(invalid_value(src.secrecy.found_unsigned(n.u), w.name));
        out = static_cast<I>(n.u);
        return;
      case Number::Kind::signed_integer:
        if (n.i < w.min) src.fail(invalid_value(src.secrecy.found_integer(n.i), w.name));
        out = static_cast<I>(n.i);
        return;
    }
  }
  static Json write(I v, const FieldOptions&) { return v; }
  static Json schema(SchemaGen&, const FieldOptions& o) {
    const WidthInfo w = info(o);
    Json s{{"type", "integer"}, {"format", w.format}};
    if (!w.is_signed) s["minimum"] = 0;
    if (w.bounded_in_schema) {
      if (w.is_signed) s["minimum"] = w.min;
      s["maximum"] = w.max;
    }
    return s;
  }
};

// Any JSON value, kept as it came.
template <>
struct Codec<Json> {
  template <class Src>
  static void read(Src& src, Json& out, const FieldOptions&) {
    out = src.read_any();
  }
  static Json write(const Json& v, const FieldOptions&) { return v; }
  static Json schema(SchemaGen&, const FieldOptions&) { return true; }
  // Null is one of its values, read as such; a required key must still be
  // there (wrap it in std::optional for a key that may be missing).
};

// ---------------------------------------------------------------- wrappers

template <class T>
struct Codec<std::vector<T>> {
  template <class Src>
  static void read(Src& src, std::vector<T>& out, const FieldOptions& o) {
    out.clear();
    if constexpr (detail::holds_secret_v<T>) detail::hide_unless(src, Kind::array);
    auto cursor = src.begin_array();
    while (src.next_element(cursor)) {
      out.emplace_back();
      Codec<T>::read(src, out.back(), o);
    }
  }
  static Json write(const std::vector<T>& v, const FieldOptions& o) {
    Json out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    try {
      items.reserve(v.size());
      for (const auto& x : v) items.push_back(Codec<T>::write(x, o));
    } catch (...) {
      // Out of memory: what was written goes without needing more.
      release(out);
      throw;
    }
    return out;
  }
  static Json schema(SchemaGen& g, const FieldOptions& o) {
    return Json{{"type", "array"}, {"items", Codec<T>::schema(g, o)}};
  }
  static bool is_absent(const std::vector<T>& v) { return v.empty(); }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  template <class Src>
  static void read(Src& src, std::map<std::string, T>& out, const FieldOptions& o) {
    out.clear();
    if constexpr (detail::holds_secret_v<T>) detail::hide_unless(src, Kind::object);
    auto cursor = src.begin_object();
    std::string_view key;
    while (src.next_key(cursor, key)) Codec<T>::read(src, out[std::string(key)], o);
  }
  static Json write(const std::map<std::string, T>& v, const FieldOptions& o) {
    Json out = Json::object();
    // Out of memory: what was written goes without needing more.
    const ReleaseOnExit unwound(out, true);
    for (const auto& [k, x] : v) out[k] = Codec<T>::write(x, o);
    return out;
  }
  static Json schema(SchemaGen& g, const FieldOptions& o) {
    return Json{{"type", "object"}, {"additionalProperties", Codec<T>::schema(g, o)}};
  }
};

template <class T>
struct Codec<std::optional<T>> {
  static constexpr bool accepts_null = true;
  template <class Src>
  static void read(Src& src, std::optional<T>& out, const FieldOptions& o) {
    if (src.peek() == Kind::null) {
      src.read_null();
      out.reset();
      return;
    }
    out.emplace();
    Codec<T>::read(src, *out, o);
  }
  static Json write(const std::optional<T>& v, const FieldOptions& o) {
    return v ? Codec<T>::write(*v, o) : Json(nullptr);
  }
  static Json schema(SchemaGen& g, const FieldOptions& o) { return nullable(Codec<T>::schema(g, o)); }
  static bool is_absent(const std::optional<T>& v) { return !v.has_value(); }
};

template <class T>
struct Codec<Patch<T>> {
  static constexpr bool accepts_null = true;
  template <class Src>
  static void read(Src& src, Patch<T>& out, const FieldOptions& o) {
    if (src.peek() == Kind::null) {
      src.read_null();
      out = Patch<T>::null();
      return;
    }
    out.state = Patch<T>::State::value;
    Codec<T>::read(src, out.value, o);
  }
  static Json write(const Patch<T>& v, const FieldOptions& o) {
    return v.has_value() ? Codec<T>::write(v.value, o) : Json(nullptr);
  }
  static Json schema(SchemaGen& g, const FieldOptions& o) { return nullable(Codec<T>::schema(g, o)); }
  static bool is_absent(const Patch<T>& v) { return !v.given(); }
};

// ---------------------------------------------------------------- records

namespace detail {

template <class T>
concept Nullable = requires {
  Codec<T>::accepts_null;
};
template <class T>
concept HasAbsence = requires(const T& v) {
  Codec<T>::is_absent(v);
};

template <class F>
bool never_missing(const F& f) {
  return f.presence != Presence::required || Nullable<typename F::member_type>;
}

template <class M>
constexpr const auto& inner_fields() {
  return description<M>.fields;
}
template <class M>
constexpr auto inner_seq() {
  return std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(description<M>.fields)>>>{};
}

template <class... F>
constexpr bool has_flattened() {
  return (is_flattened<F> || ...);
}
template <class... F>
constexpr bool has_flattened_tuple(const std::tuple<F...>&) {
  return (is_flattened<F> || ...);
}

template <class M>
constexpr bool is_union() {
  if constexpr (Described<M>)
    return std::remove_cvref_t<decltype(description<M>)>::kind == DescKind::tagged_union;
  else
    return false;
}
template <class F>
constexpr bool is_flattened_union() {
  if constexpr (is_flattened<F>)
    return is_union<typename F::member_type>();
  else
    return false;
}
template <class... F>
constexpr std::size_t flattened_unions() {
  return (std::size_t{is_flattened_union<F>()} + ... + 0);
}

template <class... F, std::size_t... I>
constexpr auto keys_of(const std::tuple<F...>& fields, std::index_sequence<I...>) {
  return std::array<std::string_view, sizeof...(F)>{std::get<I>(fields).key...};
}
template <class... F>
constexpr auto keys_of(const std::tuple<F...>& fields) {
  return keys_of(fields, std::index_sequence_for<F...>{});
}

template <std::size_t N>
constexpr bool names_key(const std::array<std::string_view, N>& keys, std::string_view key) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

// Which of a record's N keys a key read is: found through a small hash of its
// length and first byte, then compared once, rather than compared with each
// key in turn. Of equal keys the first is found.
template <std::size_t N>
class KeyIndex {
 public:
  constexpr explicit KeyIndex(const std::array<std::string_view, N>& keys) : keys_(keys) {
    std::array<std::uint16_t, slots + 1> ends{};
    for (std::string_view k : keys_) ++ends[slot_of(k) + 1];
    for (std::size_t s = 0; s < slots; ++s) ends[s + 1] = static_cast<std::uint16_t>(ends[s + 1] + ends[s]);
    starts_ = ends;
    for (std::size_t i = 0; i < N; ++i) order_[ends[slot_of(keys_[i])]++] = static_cast<std::uint16_t>(i);
  }
  // The key's place among the record's, or N.
  std::size_t find(std::string_view key) const {
    const std::size_t s = slot_of(key);
    for (std::size_t j = starts_[s]; j < starts_[s + 1]; ++j) {
      const std::size_t i = order_[j];
      if (keys_[i].size() == key.size() && scan::same_bytes(keys_[i].data(), key.data(), key.size()))
        return i;
    }
    return N;
  }

 private:
  static constexpr std::size_t slots = N == 0 ? 1 : std::bit_ceil(2 * N);
  static constexpr std::size_t slot_of(std::string_view key) {
    const std::size_t first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    return (key.size() * 31 + first) & (slots - 1);
  }
  std::array<std::string_view, N> keys_{};
  std::array<std::uint16_t, slots + 1> starts_{};
  std::array<std::uint16_t, N> order_{};
};

// The index of a record's keys, for a record with no flattened field.
template <class R>
inline constexpr auto key_index =
    KeyIndex<std::tuple_size_v<std::remove_cvref_t<decltype(description<R>.fields)>>>(
        keys_of(description<R>.fields));

// A source that matches keys with each field's in turn (the reader kept to
// compare the text reader with) is given no key index.
template <class Src>
concept KeysInTurn = requires {
  Src::keys_in_turn;
};

template <class Src, class R>
constexpr auto key_index_for() {
  using Index = KeyIndex<std::tuple_size_v<std::remove_cvref_t<decltype(description<R>.fields)>>>;
  if constexpr (KeysInTurn<Src> || has_flattened_tuple(description<R>.fields))
    return static_cast<const Index*>(nullptr);
  else
    return &key_index<R>;
}

// The JSON keys of the fields, those of flattened records in their place.
template <class... F>
void collect_keys(const std::tuple<F...>& fields, std::vector<std::string_view>& keys) {
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              using G = std::remove_cvref_t<decltype(f)>;
              if constexpr (is_flattened_union<G>())
                return;  // only in open records
              else if constexpr (is_flattened<G>)
                collect_keys(inner_fields<typename G::member_type>(), keys);
              else
                keys.push_back(f.key);
            }(),
            ...);
      },
      fields);
}

template <class Src, class T, class F>
[[gnu::always_inline]] inline void read_field_value(Src& src, T& out, const F& f) {
  using M = typename F::member_type;
  if constexpr (!Nullable<M>) {
    if (f.options.null_as_default && src.peek() == Kind::null) {
      src.read_null();
      return;
    }
  }
  if (f.options.secret) ++src.secrecy.depth;
  Codec<M>::read(src, out.*(f.member), f.options);
  if (f.options.secret) --src.secrecy.depth;
}

// A flattened tagged union: its variants' fields stand among the carrier's,
// beside the tag. Its tag is looked for before the keys are read, so that the
// named variant's keys are known while they stream by; failures about the tag
// wait until the carrier's own fields have been checked.
struct FlatTag {
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t variant = none;
  std::string error;        // about the tag, raised after the carrier's own fields
  bool positioned = false;  // `error` already names its place in the text
};

// Finds the union's tag and sets `member` to the variant it names.
template <class Src, class U>
FlatTag scan_flat_tag(Src& src, U& member) {
  constexpr const auto& d = description<U>;
  FlatTag out;
  std::string tag;
  try {
    tag = src.find_tag(d.tag);
  } catch (ReadError& e) {
    src.rewind_after_tag();
    out.error = std::move(e.message);
    out.positioned = true;
    return out;
  }
  src.rewind_after_tag();
  std::size_t i = 0;
  std::apply(
      [&](const auto&... v) {
        (
            [&] {
              using Var = std::remove_cvref_t<decltype(v)>;
              if (out.variant == FlatTag::none && v.name == tag) {
                out.variant = i;
                member = U(typename Var::alternative{});
              }
              ++i;
            }(),
            ...);
      },
      d.variants);
  if (out.variant == FlatTag::none) out.error = unknown_variant(tag, Codec<U>::names);
  return out;
}

template <class Src, class T, class F>
void scan_field_tag(Src& src, T& out, const F& f, FlatTag& tag) {
  if constexpr (is_flattened_union<F>()) tag = scan_flat_tag(src, out.*(f.member));
}

// Calls fn(var, alternative&) for the variant `index` names.
template <class U, class Fn>
void with_variant(U& member, std::size_t index, Fn&& fn) {
  std::size_t i = 0;
  std::apply(
      [&](const auto&... v) {
        (
            [&] {
              if (i++ != index) return;
              using V = typename std::remove_cvref_t<decltype(v)>::alternative;
              fn(v, std::get<V>(static_cast<typename U::variant&>(member)));
            }(),
            ...);
      },
      description<U>.variants);
}

// Reads the value of `key` when it names one of the fields; `seen` marks the
// fields read so far (a flattened field keeps one mark per inner field).
// `tags` holds, per field, the tag found for a flattened union (or is null).
template <class Src, class T, class... F, std::size_t... I>
bool read_known_key(Src& src, T& out, const std::tuple<F...>& fields, std::string_view key,
                    std::array<std::uint64_t, sizeof...(F)>& seen, const FlatTag* tags,
                    std::index_sequence<I...>);

template <class Src, class R>
bool read_inner_key(Src& src, R& inner_out, std::string_view key, std::uint64_t& seen) {
  constexpr const auto& inner = inner_fields<R>();
  static_assert(!has_flattened_tuple(inner), "a flattened record holds no flattened field");
  std::array<std::uint64_t, std::tuple_size_v<std::remove_cvref_t<decltype(inner)>>> marks{};
  for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = (seen >> i) & 1;
  const bool matched = read_known_key(src, inner_out, inner, key, marks, nullptr, inner_seq<R>());
  for (std::size_t i = 0; i < marks.size(); ++i) seen |= marks[i] << i;
  return matched;
}

template <class Src, class T, class F>
[[gnu::always_inline]] inline void read_named_field(Src& src, T& out, const F& f, std::string_view key,
                                                    std::uint64_t& seen) {
  if (seen) src.fail_key(fmt::format("duplicate field `{}`", key));
  seen = 1;
  read_field_value(src, out, f);
}

template <class Src, class T, class F>
bool read_one_key(Src& src, T& out, const F& f, std::string_view key, std::uint64_t& seen,
                  const FlatTag* tag) {
  if constexpr (is_flattened_union<F>()) {
    using U = typename F::member_type;
    if (key == description<U>.tag) {
      src.skip_value();  // found (once) before the keys were read
      return true;
    }
    if (tag->variant == FlatTag::none) return false;
    bool matched = false;
    with_variant(out.*(f.member), tag->variant, [&](const auto& var, auto& alt) {
      using R = typename std::remove_cvref_t<decltype(var)>::carried;
      if constexpr (!std::is_void_v<R>) matched = read_inner_key(src, static_cast<R&>(alt), key, seen);
    });
    return matched;
  } else if constexpr (is_flattened<F>) {
    return read_inner_key(src, out.*(f.member), key, seen);
  } else {
    if (!scan::equal(key, f.key)) return false;
    read_named_field(src, out, f, key, seen);
    return true;
  }
}

template <class Src, class T, class... F, std::size_t... I>
bool read_known_key(Src& src, T& out, const std::tuple<F...>& fields, std::string_view key,
                    std::array<std::uint64_t, sizeof...(F)>& seen, const FlatTag* tags,
                    std::index_sequence<I...>) {
  return (read_one_key(src, out, std::get<I>(fields), key, seen[I], tags ? &tags[I] : nullptr) || ...);
}

// The same through the record's key index.
template <class Src, class T, class... F, std::size_t... I>
bool read_indexed_key(Src& src, T& out, const std::tuple<F...>& fields, std::string_view key,
                      std::array<std::uint64_t, sizeof...(F)>& seen, const KeyIndex<sizeof...(F)>& index,
                      std::index_sequence<I...>) {
  const std::size_t at = index.find(key);
  if (at == sizeof...(F)) return false;
  (void)((at == I && (read_named_field(src, out, std::get<I>(fields), key, seen[I]), true)) || ...);
  return true;
}

template <class F>
void check_present(const auto& src, const F& f, std::uint64_t seen) {
  if constexpr (is_flattened<F>) {
    using M = typename F::member_type;
    std::size_t i = 0;
    std::apply([&](const auto&... g) { ((check_present(src, g, (seen >> i++) & 1)), ...); },
               inner_fields<M>());
  } else {
    if (!seen && !never_missing(f)) src.fail(fmt::format("missing field `{}`", f.key));
  }
}

template <class R, class Src>
void check_inner_present(const Src& src, std::uint64_t seen) {
  if constexpr (!std::is_void_v<R>) {
    std::size_t i = 0;
    std::apply([&](const auto&... g) { ((check_present(src, g, (seen >> i++) & 1)), ...); },
               inner_fields<R>());
  }
}

template <class Src, class T, class F>
void check_own_present(const Src& src, const T&, const F& f, std::uint64_t seen, const FlatTag*) {
  if constexpr (!is_flattened<F>) check_present(src, f, seen);
}

template <class Src, class T, class F>
void check_flattened_present(const Src& src, T& out, const F& f, std::uint64_t seen, const FlatTag* tag) {
  if constexpr (is_flattened_union<F>()) {
    if (tag->positioned) throw ReadError{tag->error};
    if (!tag->error.empty()) src.fail(tag->error);
    with_variant(out.*(f.member), tag->variant, [&](const auto& var, auto&) {
      check_inner_present<typename std::remove_cvref_t<decltype(var)>::carried>(src, seen);
    });
  } else if constexpr (is_flattened<F>) {
    check_present(src, f, seen);
  }
}

// After the object: the carrier's own fields first, then the flattened ones
// in their order (a flattened union's tag, then its variant's fields).
template <class Src, class T, class... F, std::size_t... I>
void check_all_present(const Src& src, T& out, const std::tuple<F...>& fields,
                       const std::array<std::uint64_t, sizeof...(F)>& seen, const FlatTag* tags,
                       std::index_sequence<I...>) {
  (check_own_present(src, out, std::get<I>(fields), seen[I], nullptr), ...);
  (check_flattened_present(src, out, std::get<I>(fields), seen[I], tags ? &tags[I] : nullptr), ...);
}

// Reads the members of an object whose start `cursor` has read into the
// record's fields. `skip_key` is a union's tag, which stands among the keys:
// already read (`tag_read`), it may not come again. `index`, when given,
// finds the field a key names.
template <class Src, class T, class... F, std::size_t... I>
void read_members(Src& src, typename Src::Cursor& cursor, T& out, const std::tuple<F...>& fields, bool closed,
                  std::string_view skip_key, bool tag_read, const FlatTag* tag_list,
                  [[maybe_unused]] const KeyIndex<sizeof...(F)>* index, std::index_sequence<I...> seq) {
  [[maybe_unused]] std::array<std::uint64_t, sizeof...(F)> seen{};
  std::string_view key;
  while (src.next_key(cursor, key)) {
    if constexpr (has_flattened<F...>()) {
      if (read_known_key(src, out, fields, key, seen, tag_list, seq)) continue;
    } else if constexpr (sizeof...(F) > 0) {
      if (index ? read_indexed_key(src, out, fields, key, seen, *index, seq)
                : read_known_key(src, out, fields, key, seen, tag_list, seq))
        continue;
    }
    if (!skip_key.empty() && scan::equal(key, skip_key)) {
      if (tag_read) src.fail_key(fmt::format("duplicate field `{}`", key));
      src.skip_value();
      continue;
    }
    if (closed) {
      // In a record holding a secret, the key may be the secret itself.
      const bool unnamed = holds_secret_v<T> || src.secrecy.depth > 0;
      const auto refuse = [&](std::span<const std::string_view> keys) {
        src.fail_key(unnamed ? unnamed_unknown_field(keys) : unknown_field(key, keys));
      };
      if constexpr (sizeof...(F) == 0) {
        refuse({});
      } else if constexpr (has_flattened<F...>()) {
        std::vector<std::string_view> keys;
        collect_keys(fields, keys);
        refuse(keys);
      } else {
        const auto keys = keys_of(fields);
        refuse(keys);
      }
    }
    src.skip_value();
  }
  check_all_present(src, out, fields, seen, tag_list, seq);
}

// Reads the object form of a record's fields into `out`. `skip_key` is a
// union's tag, already read, which stands among the keys.
template <class Src, class T, class... F, std::size_t... I>
void read_object(Src& src, T& out, const std::tuple<F...>& fields, bool closed, std::string_view skip_key,
                 std::index_sequence<I...> seq, const KeyIndex<sizeof...(F)>* index = nullptr) {
  constexpr bool carries_union = flattened_unions<F...>() > 0;
  static_assert(flattened_unions<F...>() <= 1, "a record flattens at most one tagged union");
  [[maybe_unused]] std::array<FlatTag, carries_union ? sizeof...(F) : 0> tags{};
  if constexpr (carries_union) (scan_field_tag(src, out, std::get<I>(fields), tags[I]), ...);
  const FlatTag* tag_list = carries_union ? tags.data() : nullptr;
  auto cursor = src.begin_object();
  read_members(src, cursor, out, fields, closed, skip_key, false, tag_list, index, seq);
}

// The elements of an array form after those already read through `cursor`.
template <class Src, class T, class... F, std::size_t... I>
void read_array_elements(Src& src, typename Src::Cursor& cursor, T& out, const std::tuple<F...>& fields,
                         [[maybe_unused]] RecordFlags flags, [[maybe_unused]] std::string_view name,
                         std::index_sequence<I...>) {
  bool ended = false;
  (
      [&] {
        const auto& f = std::get<I>(fields);
        if (!ended && src.next_element(cursor)) {
          read_field_value(src, out, f);
          return;
        }
        ended = true;
        const bool may_end = flags.exact_to_defaulted && f.presence == Presence::defaulted;
        if ((flags.exact_array && !may_end) || !never_missing(f))
          src.fail(fmt::format("invalid length {}, expected struct {} with {} element{}", I, name,
                               sizeof...(F), sizeof...(F) == 1 ? "" : "s"));
      }(),
      ...);
  if (!ended && src.next_element(cursor)) src.fail_array_too_long(cursor);
}

template <class Src, class T, class... F, std::size_t... I>
void read_array(Src& src, T& out, const std::tuple<F...>& fields, RecordFlags flags, std::string_view name,
                std::index_sequence<I...> seq) {
  auto cursor = src.begin_array();
  read_array_elements(src, cursor, out, fields, flags, name, seq);
}

template <class T, class... F, std::size_t... I>
void write_fields(Json& out, const T& v, const std::tuple<F...>& fields, std::index_sequence<I...>) {
  auto& obj = out.get_ref<Json::object_t&>();
  // Keys are distinct by construction: append without looking them up.
  auto& items = static_cast<std::vector<std::pair<const std::string, Json>>&>(obj);
  (
      [&] {
        const auto& f = std::get<I>(fields);
        using M = typename std::remove_cvref_t<decltype(f)>::member_type;
        const M& member = v.*(f.member);
        if constexpr (is_flattened_union<std::remove_cvref_t<decltype(f)>>()) {
          // The tag, then the variant's fields.
          Json inner = Codec<M>::write(member);
          for (auto& [k, x] : inner.get_ref<Json::object_t&>()) items.emplace_back(k, std::move(x));
        } else if constexpr (is_flattened<std::remove_cvref_t<decltype(f)>>) {
          write_fields(out, member, inner_fields<M>(), inner_seq<M>());
        } else {
          if constexpr (HasAbsence<M>) {
            if (f.options.omit_when_absent && Codec<M>::is_absent(member)) return;
          }
          // The key is made in its place, not moved there from a temporary.
          items.emplace_back(std::piecewise_construct, std::forward_as_tuple(f.key),
                             std::forward_as_tuple(Codec<M>::write(member, f.options)));
        }
      }(),
      ...);
}

template <class T, class... F, std::size_t... I>
Json record_schema(SchemaGen& g, const std::tuple<F...>& fields, bool closed, std::string_view doc,
                   std::index_sequence<I...>);

// One field's part of its record's schema. A flattened record gives its
// properties and required keys in place (its own type and description
// dropped); a flattened union gives the record a "oneOf" of its variants'
// schemas, each with the tag a constant first in its "required".
template <class T, class F>
void field_schema(SchemaGen& g, const F& f, const T& defaults, Json& properties, Json& required,
                  Json& one_of) {
  using M = typename F::member_type;
  if constexpr (is_flattened_union<F>()) {
    // The carrier is open, so its variants take the carrier's keys beside
    // their own whatever the union alone would refuse.
    one_of = Codec<M>::variant_schemas(g);
    for (auto& v : one_of) v.erase("additionalProperties");
  } else if constexpr (is_flattened<F>) {
    Json inner = record_schema<M>(g, inner_fields<M>(), false, {}, inner_seq<M>());
    for (auto& [k, p] : inner["properties"].items()) properties[k] = std::move(p);
    if (inner.contains("required"))
      for (auto& k : inner["required"]) required.push_back(std::move(k));
  } else if (f.options.unlisted) {
    return;
  } else {
    Json p = Codec<M>::schema(g, f.options);
    if (p.is_boolean() && (!f.doc.empty() || (f.presence == Presence::defaulted && !f.options.quiet_default)))
      p = Json::object();
    if (!f.doc.empty()) p["description"] = std::string(f.doc);
    if (f.presence == Presence::defaulted && !f.options.quiet_default)
      p["default"] = Codec<M>::write(defaults.*(f.member), f.options);
    properties[std::string(f.key)] = std::move(p);
    if (!never_missing(f)) required.push_back(std::string(f.key));
  }
}

template <class T, class... F, std::size_t... I>
Json record_schema(SchemaGen& g, const std::tuple<F...>& fields, bool closed, std::string_view doc,
                   std::index_sequence<I...>) {
  Json s = Json::object();
  s["type"] = "object";
  if (closed) s["additionalProperties"] = false;
  Json properties = Json::object();
  Json required = Json::array();
  Json one_of;
  [[maybe_unused]] const T defaults{};
  (field_schema(g, std::get<I>(fields), defaults, properties, required, one_of), ...);
  s["properties"] = std::move(properties);
  if (!required.empty()) s["required"] = std::move(required);
  if (!one_of.is_null()) s["oneOf"] = std::move(one_of);
  if (!doc.empty()) s["description"] = std::string(doc);
  return s;
}

}  // namespace detail

// A record's codec as its own description gives it; Codec<T> below calls it
// through the functions its area's .cpp compiles once.
template <class T>
struct RecordCodec {
  static constexpr const auto& d = description<T>;
  static constexpr auto seq = std::make_index_sequence<std::tuple_size_v<decltype(d.fields)>>{};
  // A record holding a flattened one reads only from an object.
  static constexpr bool array_form =
      d.flags.array_form &&
      !std::apply([](const auto&... f) { return (is_flattened<std::remove_cvref_t<decltype(f)>> || ...); },
                  d.fields);
  static constexpr bool holds_secret = detail::holds_secret_v<T>;
  static_assert(!d.flags.closed ||
                    !std::apply(
                        [](const auto&... f) {
                          return (detail::is_flattened_union<std::remove_cvref_t<decltype(f)>>() || ...);
                        },
                        d.fields),
                "a record flattening a tagged union is open");

  template <class Src>
  static void read(Src& src, T& out, const FieldOptions&) {
    switch (src.peek()) {
      case Kind::object:
        detail::read_object(src, out, d.fields, d.flags.closed, {}, seq, detail::key_index_for<Src, T>());
        return;
      case Kind::array:
        if constexpr (array_form) {
          // A caller's list read by place could take a secret into a plain field.
          if (!holds_secret || !src.secrecy.from_caller) {
            detail::read_array(src, out, d.fields, d.flags, d.name(), seq);
            return;
          }
        }
        [[fallthrough]];
      default:
        // A string given for a record that holds a secret may be the secret.
        if constexpr (holds_secret) ++src.secrecy.depth;
        src.fail_invalid_type(fmt::format("struct {}", d.name()));
    }
  }
  static Json write(const T& v, const FieldOptions& = {}) {
    Json out = Json::object();
    // Room for each field at once: grown by doubling, a record of five
    // fields would hold room for eight, which many items multiply.
    out.get_ref<Json::object_t&>().reserve(std::tuple_size_v<decltype(d.fields)>);
    // Out of memory in a later field: the earlier ones go without needing more.
    const ReleaseOnExit unwound(out, true);
    detail::write_fields(out, v, d.fields, seq);
    return out;
  }
  static Json definition(SchemaGen& g) {
    return detail::record_schema<T>(g, d.fields, d.flags.closed, d.doc, seq);
  }
  static Json schema(SchemaGen& g, const FieldOptions&) {
    return g.reference(key_of<T>(), d.name(), [&] { return definition(g); });
  }
  static std::string_view schema_name() { return d.name(); }
};

// ---------------------------------------------------------------- identifiers

template <class T>
requires Described<T> &&
    (std::remove_cvref_t<decltype(description<T>)>::kind == DescKind::identifier) struct Codec<T> {
  static constexpr const auto& d = description<T>;
  template <class Src>
  static void read(Src& src, T& out, const FieldOptions&) {
    const std::string_view text = src.read_string();
    if (text.empty()) src.fail("an id is never empty");
    (out.*(d.member)).assign(text);
  }
  static Json write(const T& v, const FieldOptions& = {}) { return v.*(d.member); }
  static Json definition(SchemaGen&) { return Json{{"type", "string"}, {"minLength", 1}}; }
  static Json schema(SchemaGen& g, const FieldOptions&) {
    return g.reference(key_of<T>(), d.path, [&] { return definition(g); });
  }
  static std::string_view schema_name() { return d.path; }
};

// ---------------------------------------------------------------- enumerations

template <class E>
requires Described<E> &&
    (std::remove_cvref_t<decltype(description<E>)>::kind == DescKind::enumeration) struct Codec<E> {
  static constexpr const auto& d = description<E>;
  static constexpr auto names = [] {
    std::array<std::string_view, d.values.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = d.values[i].name;
    return out;
  }();

  template <class Src>
  static void match(Src& src, std::string_view text, E& out) {
    for (const auto& v : d.values) {
      if (v.name == text) {
        out = v.value;
        return;
      }
    }
    src.fail(unknown_variant(text, names));
  }
  template <class Src>
  static void read(Src& src, E& out, const FieldOptions&) {
    const Kind k = src.peek();
    if (k == Kind::string) return match(src, src.read_string(), out);
    if (k == Kind::object && d.flags.object_form) {
      // {"word": null}
      auto cursor = src.begin_object();
      std::string_view key;
      if (!src.next_key(cursor, key)) src.fail_invalid_type("a string");
      const std::string word(key);
      src.read_null();
      std::string_view extra;
      if (src.next_key(cursor, extra)) src.fail("invalid length 2, expected map with a single key");
      return match(src, word, out);
    }
    src.fail_invalid_type("a string");
  }
  static std::string_view name_of(E v) {
    for (const auto& x : d.values)
      if (x.value == v) return x.name;
    return {};
  }
  static Json write(E v, const FieldOptions& = {}) { return std::string(name_of(v)); }
  static Json definition(SchemaGen&) {
    if (d.flags.documented_values) {
      Json one_of = Json::array();
      for (const auto& v : d.values) {
        Json c{{"type", "string"}, {"const", std::string(v.name)}};
        if (!v.doc.empty()) c["description"] = std::string(v.doc);
        one_of.push_back(std::move(c));
      }
      Json s{{"oneOf", std::move(one_of)}};
      if (!d.doc.empty()) s["description"] = std::string(d.doc);
      return s;
    }
    Json values = Json::array();
    for (const auto& v : d.values) values.push_back(std::string(v.name));
    Json s{{"type", "string"}, {"enum", std::move(values)}};
    if (!d.doc.empty()) s["description"] = std::string(d.doc);
    return s;
  }
  static std::string_view schema_name() { return d.flags.own_name ? d.name() : d.path; }
  static Json schema(SchemaGen& g, const FieldOptions&) {
    return g.reference(key_of<E>(), schema_name(), [&] { return definition(g); });
  }
};

// ---------------------------------------------------------------- tagged unions

namespace detail {

template <class R>
constexpr bool carried_closed() {
  if constexpr (std::is_void_v<R>)
    return false;
  else
    return description<R>.flags.closed;
}

// The union made to hold a fresh V, which is then read in its place (a
// failure leaves it half read, and the whole read fails).
template <class V, class U>
V& in_place(U& out) {
  return static_cast<typename U::variant&>(out).template emplace<V>();
}

template <class Src, class U, class Var>
void read_variant(Src& src, U& out, const Var& var, bool union_closed, std::string_view tag) {
  using V = typename Var::alternative;
  using R = typename Var::carried;
  V& value = in_place<V>(out);
  if constexpr (std::is_void_v<R>) {
    read_object(src, value, std::tuple<>{}, union_closed && !var.ignores_unknown, tag,
                std::index_sequence<>{});
  } else {
    constexpr const auto& rd = description<R>;
    read_object(src, static_cast<R&>(value), rd.fields,
                (union_closed || rd.flags.closed) && !var.ignores_unknown, tag,
                std::make_index_sequence<std::tuple_size_v<decltype(rd.fields)>>{}, key_index_for<Src, R>());
  }
}

// The variant's fields after its tag, the object's first key, read on
// through `cursor`. False, with nothing read, when the variant is not read
// so: a variant with a flattened field, or with a field named like the tag
// (which takes the tag's value when the object is read from its start).
template <class Src, class U, class Var>
bool read_variant_on(Src& src, typename Src::Cursor& cursor, U& out, const Var& var, bool union_closed,
                     std::string_view tag) {
  using V = typename Var::alternative;
  using R = typename Var::carried;
  if constexpr (std::is_void_v<R>) {
    V& value = in_place<V>(out);
    read_members(src, cursor, value, std::tuple<>{}, union_closed && !var.ignores_unknown, tag, true, nullptr,
                 nullptr, std::index_sequence<>{});
  } else {
    constexpr const auto& rd = description<R>;
    if constexpr (has_flattened_tuple(rd.fields)) {
      return false;
    } else {
      constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(rd.fields)>>;
      if constexpr (names_key(keys_of(rd.fields), description<U>.tag)) return false;
      read_members(src, cursor, static_cast<R&>(in_place<V>(out)), rd.fields,
                   (union_closed || rd.flags.closed) && !var.ignores_unknown, tag, true, nullptr,
                   &key_index<R>, std::make_index_sequence<n>{});
    }
  }
  return true;
}

// The rest of a union's array form, after its tag: the variant's fields.
template <class Src, class U, class Var>
void read_variant_elements(Src& src, typename Src::Cursor& cursor, U& out, const Var& var) {
  using V = typename Var::alternative;
  using R = typename Var::carried;
  [[maybe_unused]] V& value = in_place<V>(out);
  if constexpr (std::is_void_v<R>) {
    if (var.ignores_unknown) {
      while (src.next_element(cursor)) src.skip_value();
    } else if (src.next_element(cursor)) {
      src.fail_array_too_long(cursor);
    }
  } else {
    constexpr const auto& rd = description<R>;
    static_assert(!has_flattened_tuple(rd.fields), "a variant read from an array holds no flattened record");
    const std::string name = fmt::format("variant {}::{}", description<U>.name(), rd.name());
    read_array_elements(src, cursor, static_cast<R&>(value), rd.fields, rd.flags, name,
                        std::make_index_sequence<std::tuple_size_v<decltype(rd.fields)>>{});
  }
}

}  // namespace detail

// A tagged union's codec as its own description gives it; Codec<U> below
// calls it through the functions its area's .cpp compiles once.
template <class U>
struct UnionCodec {
  static constexpr const auto& d = description<U>;
  static constexpr std::size_t count = std::tuple_size_v<decltype(d.variants)>;
  static constexpr auto names = [] {
    std::array<std::string_view, count> out{};
    std::apply(
        [&](const auto&... v) {
          std::size_t i = 0;
          ((out[i++] = v.name), ...);
        },
        d.variants);
    return out;
  }();
  static constexpr detail::KeyIndex<count> name_index{names};

  template <class Src>
  static void read(Src& src, U& out, const FieldOptions&) {
    if (d.flags.tagged_array && src.peek() == Kind::array) return read_array(src, out);
    if (src.peek() != Kind::object) {
      if constexpr (detail::holds_secret_v<U>) ++src.secrecy.depth;
      src.fail_invalid_type(fmt::format("internally tagged enum {}", d.name()));
    }
    if constexpr (requires(typename Src::Cursor & c) { src.tag_first(d.tag, c); }) {
      if (read_tag_first(src, out)) return;
    }
    const std::string tag = src.find_tag(d.tag);
    const std::size_t named = name_index.find(tag);
    if (named == count) src.fail(unknown_variant(tag, names));
    src.rewind_after_tag();
    std::apply(
        [&](const auto&... v) {
          std::size_t i = 0;
          (void)((i++ == named && (detail::read_variant(src, out, v, d.flags.closed, d.tag), true)) || ...);
        },
        d.variants);
  }

  // With the tag first, the object is read in one pass. A failure on the way
  // is one the whole object's scan for its tag (find_tag) may precede: the
  // scan runs then, from the object's start, and its failure wins. False,
  // with the source back at the object's start, when the tag is not first or
  // its variant is not read in one pass.
  template <class Src>
  static bool read_tag_first(Src& src, U& out) {
    const auto start = src.mark();
    typename Src::Cursor cursor;
    const std::optional<std::string_view> tag = src.tag_first(d.tag, cursor);
    if (!tag) return false;
    const std::size_t named = name_index.find(*tag);
    bool read = false;
    try {
      std::apply(
          [&](const auto&... v) {
            std::size_t i = 0;
            (void)((i++ == named &&
                    (read = detail::read_variant_on(src, cursor, out, v, d.flags.closed, d.tag), true)) ||
                   ...);
          },
          d.variants);
    } catch (...) {
      src.rewind(start);
      (void)src.find_tag(d.tag);
      throw;
    }
    if (!read) src.rewind(start);
    return read;
  }

  // [tag, field values...]
  template <class Src>
  static void read_array(Src& src, U& out) {
    auto cursor = src.begin_array();
    if (!src.next_element(cursor)) src.fail(fmt::format("missing field `{}`", d.tag));
    if (src.peek() != Kind::string) src.fail_invalid_type("variant identifier");
    const std::string tag(src.read_string());
    const bool matched = std::apply(
        [&](const auto&... v) {
          return ((v.name == tag && (detail::read_variant_elements(src, cursor, out, v), true)) || ...);
        },
        d.variants);
    if (!matched) src.fail(unknown_variant(tag, names));
  }

  static Json write(const U& u, const FieldOptions& = {}) {
    Json out = Json::object();
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          std::apply(
              [&](const auto&... v) {
                (
                    [&] {
                      using Var = std::remove_cvref_t<decltype(v)>;
                      if constexpr (std::is_same_v<typename Var::alternative, A>) {
                        out[std::string(d.tag)] = std::string(v.name);
                        using R = typename Var::carried;
                        if constexpr (!std::is_void_v<R>) {
                          constexpr const auto& rd = description<R>;
                          detail::write_fields(
                              out, static_cast<const R&>(alt), rd.fields,
                              std::make_index_sequence<std::tuple_size_v<decltype(rd.fields)>>{});
                        }
                      }
                    }(),
                    ...);
              },
              d.variants);
        },
        u);
    return out;
  }

  template <class Var>
  static Json variant_schema(SchemaGen& g, const Var& v) {
    using R = typename Var::carried;
    const bool closed = d.flags.closed || detail::carried_closed<R>();
    Json s;
    if constexpr (std::is_void_v<R>) {
      s = Json{{"type", "object"}, {"properties", Json::object()}};
      if (closed) s["additionalProperties"] = false;
    } else {
      // A closed record taken inline keeps its own description unless the
      // variant has one.
      constexpr const auto& rd = description<R>;
      s = detail::record_schema<R>(g, rd.fields, closed,
                                   detail::carried_closed<R>() ? rd.doc : std::string_view{},
                                   std::make_index_sequence<std::tuple_size_v<decltype(rd.fields)>>{});
    }
    s["type"] = "object";
    s["properties"][std::string(d.tag)] = Json{{"type", "string"}, {"const", std::string(v.name)}};
    Json required = Json::array({std::string(d.tag)});
    if (s.contains("required"))
      for (const auto& k : s["required"]) required.push_back(k);
    s["required"] = std::move(required);
    if (!v.doc.empty()) s["description"] = std::string(v.doc);
    return s;
  }

  static Json variant_schemas(SchemaGen& g) {
    Json one_of = Json::array();
    std::apply([&](const auto&... v) { (one_of.push_back(variant_schema(g, v)), ...); }, d.variants);
    return one_of;
  }
  static Json definition(SchemaGen& g) {
    Json s{{"oneOf", variant_schemas(g)}};
    if (!d.doc.empty()) s["description"] = std::string(d.doc);
    return s;
  }
  static Json schema(SchemaGen& g, const FieldOptions&) {
    return g.reference(key_of<U>(), d.name(), [&] { return definition(g); });
  }
  static std::string_view schema_name() { return d.name(); }
};

// A record or tagged union nested in another is read, written and referenced
// in a schema through read_once, write_once and schema_once (describe.h):
// where its header says PLOVERN_JSON_CODEC_DECLARE, the file compiling the
// outer record calls them instead of compiling the inner one's codec again.
template <class T>
using OwnCodec = std::conditional_t<std::remove_cvref_t<decltype(description<T>)>::kind == DescKind::record,
                                    RecordCodec<T>, UnionCodec<T>>;
template <class T>
requires Described<T> &&(std::remove_cvref_t<decltype(description<T>)>::kind == DescKind::record ||
                         std::remove_cvref_t<decltype(description<T>)>::kind ==
                             DescKind::tagged_union) struct Codec<T> : OwnCodec<T> {
  using Own = OwnCodec<T>;
  template <class Src>
  static void read(Src& src, T& out, const FieldOptions&) {
    detail::read_once(src, out);
  }
  static Json write(const T& v, const FieldOptions& = {}) { return detail::write_once(v); }
  static Json schema(SchemaGen& g, const FieldOptions&) { return detail::schema_once<T>(g); }
};

namespace detail {

// The codec that does the work for T: the described one behind a forwarding
// Codec<T>, or Codec<T> itself.
template <class T>
struct own_codec {
  using type = Codec<T>;
};
template <class T>
requires requires {
  typename Codec<T>::Own;
}
struct own_codec<T> {
  using type = typename Codec<T>::Own;
};

template <class T>
Json write_once(const T& value) {
  return own_codec<T>::type::write(value, {});
}
template <class T, class Src>
void read_once(Src& src, T& out) {
  own_codec<T>::type::read(src, out, {});
}
template <class T>
Json schema_once(SchemaGen& gen) {
  return own_codec<T>::type::schema(gen, {});
}

}  // namespace detail

}  // namespace plovern_core::json

#pragma once

// Adjacently tagged unions: an object of two members, `kind` (the tag, a
// described enumeration whose value docs describe each kind) and `value`
// (what that kind carries), or the array [kind, value]. A `value` given
// before `kind` is held as it came and read once the kind is known (a
// HeldSource); other members are skipped.
//
// An item type declares:
//   Tag kind; Value value;             Value a std::variant of what kinds carry
//   using Carried = std::tuple<...>;   what each kind carries, in Tag's order
//   static constexpr std::string_view schema_name, doc;
// and its Codec derives from AdjacentCodec<Item>.

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/codec.h"
#include "json/held_source.h"

namespace plovern_core::json {

template <class Item>
struct AdjacentCodec {
  using Tag = decltype(Item::kind);
  using Carried = typename Item::Carried;
  static constexpr std::size_t count = std::tuple_size_v<Carried>;
  static_assert(description<Tag>.values.size() == count, "one carried type per kind");

  // fn(std::type_identity<T>) for the type the kind carries.
  template <class Fn>
  static void with_carried(Tag kind, Fn&& fn) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((static_cast<std::size_t>(kind) == I ? (fn(std::type_identity<std::tuple_element_t<I, Carried>>{}), 0)
                                             : 0),
       ...);
    }(std::make_index_sequence<count>{});
  }

  template <class Src>
  static void read_value(Src& src, Tag kind, typename Item::Value& out) {
    with_carried(kind, [&]<class T>(std::type_identity<T>) {
      T value{};
      Codec<T>::read(src, value, {});
      out = std::move(value);
    });
  }

  static std::string expectation() { return fmt::format("adjacently tagged enum {}", Item::schema_name); }

  template <class Src>
  static void read(Src& src, Item& out, const FieldOptions&) {
    switch (src.peek()) {
      case Kind::object:
        return read_object(src, out);
      case Kind::array:
        return read_pair(src, out);
      default:
        if constexpr (detail::holds_secret_v<Item>) ++src.secrecy.depth;
        src.fail_invalid_type(expectation());
    }
  }

  template <class Src>
  static void read_object(Src& src, Item& out) {
    std::optional<Tag> kind;
    std::optional<Json> held;
    bool has_value = false;
    auto cursor = src.begin_object();
    std::string_view key;
    while (src.next_key(cursor, key)) {
      if (key == "kind") {
        if (kind) src.fail_key("duplicate field `kind`");
        Codec<Tag>::read(src, kind.emplace(), {});
      } else if (key == "value") {
        if (has_value) src.fail_key("duplicate field `value`");
        has_value = true;
        if (kind)
          read_value(src, *kind, out.value);
        else
          held = src.read_any();
      } else {
        src.skip_value();
      }
    }
    if (!kind) src.fail("missing field `kind`");
    if (!has_value) src.fail("missing field `value`");
    out.kind = *kind;
    if (!held) return;
    HeldSource from(*held);
    try {
      read_value(from, *kind, out.value);
    } catch (ReadError& e) {
      src.fail(std::move(e.message));
    }
  }

  template <class Src>
  static void read_pair(Src& src, Item& out) {
    auto cursor = src.begin_array();
    if (!src.next_element(cursor)) src.fail(fmt::format("invalid length 0, expected {}", expectation()));
    Tag kind{};
    Codec<Tag>::read(src, kind, {});
    if (!src.next_element(cursor)) src.fail(fmt::format("invalid length 1, expected {}", expectation()));
    read_value(src, kind, out.value);
    out.kind = kind;
    if (src.next_element(cursor)) src.fail_array_too_long(cursor);
  }

  static Json write(const Item& item, const FieldOptions& = {}) {
    Json out = Json::object();
    out["kind"] = Codec<Tag>::write(item.kind, {});
    with_carried(item.kind, [&]<class T>(std::type_identity<T>) {
      out["value"] = Codec<T>::write(std::get<T>(item.value), {});
    });
    return out;
  }

  static Json definition(SchemaGen& g) {
    Json one_of = Json::array();
    for (const auto& v : description<Tag>.values) {
      Json properties = Json::object();
      properties["kind"] = Json{{"type", "string"}, {"const", std::string(v.name)}};
      with_carried(v.value,
                   [&]<class T>(std::type_identity<T>) { properties["value"] = Codec<T>::schema(g, {}); });
      Json alternative{{"type", "object"}, {"properties", std::move(properties)}};
      alternative["required"] = Json::array({"kind", "value"});
      alternative["description"] = std::string(v.doc);
      one_of.push_back(std::move(alternative));
    }
    return Json{{"oneOf", std::move(one_of)}, {"description", std::string(Item::doc)}};
  }
  static Json schema(SchemaGen& g, const FieldOptions&) {
    return g.reference(key_of<Item>(), schema_name(), [&] { return definition(g); });
  }
  static std::string_view schema_name() { return Item::schema_name; }
};

}  // namespace plovern_core::json

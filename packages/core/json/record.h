#pragma once

// The record layer's entry points: write, read from text, read from a parsed
// value, and the root and output JSON Schemas of a described type.

#include <expected>
#include <new>
#include <string>
#include <string_view>

#include "json/codec.h"
#include "json/describe.h"
#include "json/json.h"
#include "json/patch.h"
#include "json/schema_gen.h"

namespace plovern_core::json {

// Every key in declaration order, unset values as null.
template <class T>
Json to_json(const T& value) {
  return Codec<T>::write(value, {});
}

// Compact text.
template <class T>
std::string to_text(const T& value) {
  return dump(to_json(value));
}

namespace detail {
template <class T, class Src>
std::expected<T, std::string> read_with(Src& src) {
  try {
    T out{};
    Codec<T>::read(src, out, {});
    src.finish();
    return out;
  } catch (ReadError& e) {
    return std::unexpected(std::move(e.message));
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing of the text: it is the task's fault.
    throw;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}
}  // namespace detail

// From JSON text: the record, or one message ending " at line L column C".
template <class T>
std::expected<T, std::string> from_text(std::string_view text) {
  TextSource src(text);
  return detail::read_with<T>(src);
}

// From a parsed value: the record, or one message without a position.
template <class T>
std::expected<T, std::string> from_value(const Json& value) {
  ValueSource src(value);
  return detail::read_with<T>(src);
}

// From a caller's parsed arguments (a tool's, a window command's): as
// from_value, but a record holding a secret at any depth is read only from
// an object, never by place from a list.
template <class T>
std::expected<T, std::string> from_arguments(const Json& value) {
  ValueSource src(value);
  src.secrecy.from_caller = true;
  return detail::read_with<T>(src);
}

// From a parsed value that is itself a secret (a token, a key, a password
// given on its own): a refusal names what it found by its kind only.
template <class T>
std::expected<T, std::string> from_secret_value(const Json& value) {
  ValueSource src(value);
  ++src.secrecy.depth;
  return detail::read_with<T>(src);
}

// The refusal of a key written twice in T's arguments: "duplicate field
// `k`", unless T holds a secret and `k` names none of its fields, when the
// key may be the secret itself: "a duplicate field".
template <class T>
std::string duplicate_field(std::string_view key) {
  if constexpr (detail::holds_secret_v<T>)
    if (!detail::names_field<T>(key)) return "a duplicate field";
  return fmt::format("duplicate field `{}`", key);
}

// The schema of T as it stands inside a document being built (a reference
// for described types).
template <class T>
Json subschema(SchemaGen& gen, const FieldOptions& options = {}) {
  return Codec<T>::schema(gen, options);
}

namespace detail {
template <class T>
concept HasDefinition = requires(SchemaGen& g) {
  Codec<T>::definition(g);
};

// A container or optional of some other type (a JSON value is a container
// of JSON values: its title stays "Value").
template <class T>
concept HoldsOther = requires { typename T::value_type; } && !std::is_same_v<T, typename T::value_type>;

// The title of a root schema whose type has no definition of its own.
template <class T>
std::string root_title() {
  if constexpr (HasDefinition<T>) {
    return std::string(Codec<T>::schema_name());
  } else if constexpr (HoldsOther<T> && !std::is_same_v<T, std::string>) {
    if constexpr (std::is_same_v<T, std::optional<typename T::value_type>>)
      return "Nullable_" + root_title<typename T::value_type>();
    else
      return "Array_of_" + root_title<typename T::value_type>();
  } else {
    return "Value";
  }
}

template <class T>
Json build_root_schema() {
  SchemaGen gen(key_of<T>());
  Json own;
  if constexpr (HasDefinition<T>)
    own = Codec<T>::definition(gen);
  else
    own = Codec<T>::schema(gen, {});
  return finish_root(std::move(own), root_title<T>(), gen);
}
}  // namespace detail

// T's own schema with "title", "$schema" and "$defs"; built once, shared.
template <class T>
SchemaPtr root_schema() {
  return cached_schema(key_of<T>(), false, &detail::build_root_schema<T>);
}

// The schema a tool answering T publishes: the root schema without its root
// "title" and "description"; built once, shared.
template <class T>
SchemaPtr output_schema() {
  return cached_schema(key_of<T>(), true, &detail::build_root_schema<T>);
}

}  // namespace plovern_core::json

// Instantiates the entry points for one described type in the file that says
// it (its area's .cpp), so that the files calling them compile no codec; its
// header says PLOVERN_JSON_CODEC_DECLARE (describe.h) after the description.
#define PLOVERN_JSON_CODEC(...)                                                                         \
  template ::plovern_core::json::Json plovern_core::json::to_json<__VA_ARGS__>(const __VA_ARGS__&);     \
  template std::string plovern_core::json::to_text<__VA_ARGS__>(const __VA_ARGS__&);                    \
  template std::expected<__VA_ARGS__, std::string> plovern_core::json::from_text<__VA_ARGS__>(          \
      std::string_view);                                                                             \
  template std::expected<__VA_ARGS__, std::string> plovern_core::json::from_value<__VA_ARGS__>(         \
      const ::plovern_core::json::Json&);                                                            \
  template ::plovern_core::json::SchemaPtr plovern_core::json::root_schema<__VA_ARGS__>();             \
  template ::plovern_core::json::SchemaPtr plovern_core::json::output_schema<__VA_ARGS__>();          \
  template ::plovern_core::json::Json plovern_core::json::detail::write_once<__VA_ARGS__>(             \
      const __VA_ARGS__&);                                                                           \
  template void plovern_core::json::detail::read_once<__VA_ARGS__>(::plovern_core::json::TextSource&, \
                                                                   __VA_ARGS__&);                    \
  template void plovern_core::json::detail::read_once<__VA_ARGS__>(::plovern_core::json::ValueSource&, \
                                                                   __VA_ARGS__&);                     \
  template ::plovern_core::json::Json plovern_core::json::detail::schema_once<__VA_ARGS__>(            \
      ::plovern_core::json::SchemaGen&)

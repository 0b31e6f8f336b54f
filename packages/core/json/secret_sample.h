#pragma once

// For the readers' tests: a record with fields marked secret beside plain
// ones, records holding it at some depth (through lists, maps, optionals, a
// tagged union and a recursive record), and a recursive record holding none,
// to show what a refusal names.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/describe.h"

namespace plovern_core::json::secret_sample {
struct Key {
  std::string name;
  std::optional<std::string> token;
  std::uint32_t pin = 0;
  std::uint32_t uses = 0;
};
struct Holder {
  Key given;
};
// Two levels above the secret.
struct Outer {
  std::string label;
  Holder held;
};
struct Open {};
struct Locked : Holder {};
struct Lock : std::variant<Open, Locked> {
  using variant::variant;
};
// Recursive, its secret behind lists, a map, an optional and the union.
struct Ring {
  std::vector<Ring> rings;
  std::map<std::string, Holder> named;
  std::optional<Lock> lock;
};
// Recursive, with no secret at all.
struct Plain {
  std::string name;
  std::vector<Plain> more;
};
}  // namespace plovern_core::json::secret_sample

namespace plovern_core::json {
namespace ss = secret_sample;
template <>
inline constexpr auto description<ss::Key> = record<ss::Key>(
    "plovern_core::json::secret_sample::Key", closed, "", field("name", &ss::Key::name, required),
    field("token", &ss::Key::token, optional, secret), field("pin", &ss::Key::pin, defaulted, secret),
    field("uses", &ss::Key::uses, defaulted));
template <>
inline constexpr auto description<ss::Holder> = record<ss::Holder>(
    "plovern_core::json::secret_sample::Holder", closed, "", field("given", &ss::Holder::given, required));
template <>
inline constexpr auto description<ss::Outer> = record<ss::Outer>("plovern_core::json::secret_sample::Outer",
                                                                 closed, "",
                                                                 field("label", &ss::Outer::label, defaulted),
                                                                 field("held", &ss::Outer::held, required));
template <>
inline constexpr auto description<ss::Lock> =
    tagged_union<ss::Lock>("plovern_core::json::secret_sample::Lock", "kind", closed, "",
                           unit<ss::Open>("open"), variant<ss::Locked, ss::Holder>("locked"));
template <>
inline constexpr auto description<ss::Ring> = record<ss::Ring>("plovern_core::json::secret_sample::Ring",
                                                               closed, "",
                                                               field("rings", &ss::Ring::rings, defaulted),
                                                               field("named", &ss::Ring::named, defaulted),
                                                               field("lock", &ss::Ring::lock, optional));
template <>
inline constexpr auto description<ss::Plain> = record<ss::Plain>("plovern_core::json::secret_sample::Plain",
                                                                 closed, "",
                                                                 field("name", &ss::Plain::name, required),
                                                                 field("more", &ss::Plain::more, defaulted));
}  // namespace plovern_core::json

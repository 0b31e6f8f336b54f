#pragma once

// For the readers' tests: a record with fields marked secret beside plain
// ones, and a record holding it, to show what a refusal names.

#include <cstdint>
#include <optional>
#include <string>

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
}  // namespace plovern_core::json::secret_sample

namespace plovern_core::json {
template <>
inline constexpr auto description<secret_sample::Key> = record<secret_sample::Key>(
    "plovern_core::json::secret_sample::Key", closed, "", field("name", &secret_sample::Key::name, required),
    field("token", &secret_sample::Key::token, optional, secret),
    field("pin", &secret_sample::Key::pin, defaulted, secret), field("uses", &secret_sample::Key::uses, defaulted));
template <>
inline constexpr auto description<secret_sample::Holder> = record<secret_sample::Holder>(
    "plovern_core::json::secret_sample::Holder", closed, "",
    field("given", &secret_sample::Holder::given, required));
}  // namespace plovern_core::json

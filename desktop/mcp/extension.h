#pragma once

// The argument record of check_extension.

#include <string>

#include "json/describe.h"

namespace plovern_lib::mcp {

struct CheckExtensionArgs {
  std::string version;
  bool operator==(const CheckExtensionArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::CheckExtensionArgs> = [] {
  using T = plovern_lib::mcp::CheckExtensionArgs;
  return record<T>("plovern_lib::mcp::CheckExtensionArgs", closed, "",
                   field("version", &T::version, required, "The extension's own version, from its manifest: \"0.2.0\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::CheckExtensionArgs);
}  // namespace plovern_core::json

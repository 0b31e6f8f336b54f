#include "desktop/checks/link.h"

#include "desktop/result.h"
#include "json/messages.h"
#include "unicode/unicode.h"

namespace plovern_lib::checks {

Result<plovern_core::url::Url> normalize_link(std::string_view text) {
  const std::string_view trimmed = plovern_core::unicode::trim(text);
  const std::string address = trimmed.find("://") != std::string_view::npos
                                  ? std::string(trimmed)
                                  : "https://" + std::string(trimmed);
  // The parser takes http and https only.
  auto url = plovern_core::url::parse(address);
  if (!url || url->host.kind == plovern_core::url::HostKind::ipv6 ||
      url->host.text.find('.') == std::string::npos)
    return std::unexpected(plovern_core::json::quoted_string(trimmed) + " is not a web address");
  return std::move(*url);
}

}  // namespace plovern_lib::checks

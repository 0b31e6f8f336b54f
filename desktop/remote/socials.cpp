#include "desktop/remote/socials.h"

#include "unicode/unicode.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::socials::AccountFilter);
PLOVERN_JSON_CODEC(plovern_lib::models::socials::AccountList);
}  // namespace plovern_core::json

namespace plovern_lib::remote::socials {

namespace unicode = plovern_core::unicode;

std::optional<std::string> check_publora_key_text(std::string_view text) {
  bool looks_wrong = text.find("://") != text.npos;
  for (std::size_t at = 0; !looks_wrong && at < text.size();) {
    auto c = unicode::decode_at(text, at);
    looks_wrong = !c.ill_formed && unicode::is_white_space(c.code_point);
    at += c.size;
  }
  if (!looks_wrong) return std::nullopt;
  return "that does not look like a Publora API key: copy it from https://" +
         std::string(models::publora_web_host) + ", under Settings, then API";
}

}  // namespace plovern_lib::remote::socials

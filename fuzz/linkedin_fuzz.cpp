// Arbitrary bytes as a LinkedIn address, a comment URN and a URL.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linkedin/address.h"
#include "url/url.h"

using namespace plovern_core;

namespace {
void check_canonical(const std::optional<std::string>& got, std::string_view prefix,
                     std::optional<std::string> (*again)(std::string_view)) {
  if (!got) return;
  // A canonical address is its own canonical form.
  if (!got->starts_with(prefix) || again(*got) != got) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_canonical(linkedin::canonical_profile_url(text), "https://www.linkedin.com/in/",
                  &linkedin::canonical_profile_url);
  check_canonical(linkedin::canonical_company_url(text), "https://www.linkedin.com/company/",
                  &linkedin::canonical_company_url);
  if (const auto ids = linkedin::comment_id_from_urn(text)) {
    if (ids->first.empty() || ids->second.empty()) std::abort();
  }
  (void)linkedin::canonical_slug(text);
  if (const auto url = url::parse(text)) {
    // Writing a parsed URL out and parsing it again changes nothing.
    const std::string href = url->href();
    const auto again = url::parse(href);
    if (!again || again->href() != href) std::abort();
  }
  return 0;
}

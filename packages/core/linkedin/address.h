#pragma once

// LinkedIn addresses in the one form the system stores and compares, from any
// form a person, a page, a scraper or an agent writes them in.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace plovern_core::linkedin {

// The LinkedIn site's domain, and the host every canonical address uses.
inline constexpr std::string_view domain = "linkedin.com";
inline constexpr std::string_view canonical_host = "www.linkedin.com";

// "https://www.linkedin.com/in/" + the profile's name, or none when the text
// is no LinkedIn profile address.
std::optional<std::string> canonical_profile_url(std::string_view text);

// "https://www.linkedin.com/company/" + the company's name, or none.
std::optional<std::string> canonical_company_url(std::string_view text);

// A profile's or company's name from its path segment: percent-decoded,
// lower-cased in full, and percent-encoded again except for ASCII letters,
// digits, "-", ".", "_" and "~". None when the decoded bytes are not UTF-8.
std::optional<std::string> canonical_slug(std::string_view segment);

// The activity id and the comment id (ASCII digits, views of the text) of a
// comment URN "urn:li:comment:(…:<activity>,<comment>)", or none.
std::optional<std::pair<std::string_view, std::string_view>> comment_id_from_urn(std::string_view text);

}  // namespace plovern_core::linkedin

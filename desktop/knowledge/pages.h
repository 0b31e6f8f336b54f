#pragma once

// Web pages kept in the organisation's knowledge: the page fetched by the
// one outbound fetcher (a browser's user agent, 10 MB, 30 s), made into the
// kept document (HTML as Markdown under its title, text as it is, a PDF
// unchanged), posted to the server and written to "links".

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/knowledge/handle.h"
#include "desktop/models/knowledge.h"
#include "desktop/result.h"
#include "json/json.h"
#include "plovern/build_settings.h"

namespace plovern_lib::cloud {
class HttpClient;
}

namespace plovern_lib::knowledge {

inline constexpr std::string_view PAGE_USER_AGENT =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 "
    "Safari/605.1.15 Plovern";
inline constexpr std::size_t max_page_bytes = 10'485'760;
inline constexpr std::size_t least_page_text = 200;

// Whether the address's path (no query or fragment), ASCII lower-cased,
// holds "authwall", "login", "signin" or "sign-in".
bool is_sign_in_page(std::string_view url);

// The media type an answer's Content-Type names: the text before its first
// ";", trimmed, ASCII lower-cased; "text/html" when there is no header or
// its value holds other than visible ASCII and tabs.
std::string page_media_type(const std::optional<std::string>& content_type);

// What one fetch made of a page, before it is stored.
struct FetchedPage {
  std::string url;
  std::optional<std::string> title;
  std::string extension;
  std::string data;
  std::int64_t fetched_at = 0;
};

// The body of POST /links: url, title, extension, fetchedAt, data (base64).
plovern_core::json::Json page_post_body(const FetchedPage& page);

struct PageFetch {
  cloud::HttpClient* http = nullptr;
  std::function<std::int64_t()> now;  // Unix milliseconds
  bool allow_loopback = build::dev_build;
};

// Fetches `url` (as asked for, already normalised) into its kept document.
Result<FetchedPage> fetch_page(const PageFetch& how, const std::string& url, std::stop_token stop = {});

// Fetches, posts and writes the page; the store's list takes the answer
// first. A sentence on failure.
Result<links::Link> fetch_and_keep_page(const KnowledgeStore& store, const cloud::OrgSession& session,
                                        const PageFetch& how, const std::string& url, std::stop_token stop = {});

}  // namespace plovern_lib::knowledge

/*
 * Turns a web address into a document in the organisation's knowledge. A page is fetched, refused
 * if it is a sign-in page, a non-2xx answer or an unsupported media type, and otherwise built into
 * Markdown, text or PDF bytes. Keeping it means posting it first, then writing it under the name
 * the server's answer gives, then putting that link first in the store's list. Each failure ends
 * the work at that step and comes back as a sentence.
 */
#include "desktop/knowledge/pages.h"

#include <fmt/format.h>

#include "desktop/cloud/error.h"
#include "desktop/cloud/typed.h"
#include "desktop/fetch/outbound.h"
#include "desktop/knowledge/markdown.h"
#include "desktop/knowledge/store.h"
#include "desktop/platform/base64.h"
#include "desktop/platform/files.h"
#include "desktop/remote/knowledge.h"
#include "unicode/unicode.h"
#include "url/url.h"

namespace plovern_lib::knowledge {
namespace {

namespace unicode = plovern_core::unicode;

// Bytes outside A-Z pass unchanged, so UTF-8 sequences stay whole and the locale plays no part.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// Counts code points rather than bytes, and an ill-formed sequence counts as one visible
// character: "a é" is four bytes but gives 2.
std::size_t visible_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto d = unicode::decode_at(text, at);
    if (d.ill_formed || !unicode::is_white_space(d.code_point)) ++n;
    at += d.size;
  }
  return n;
}

}  // namespace

std::string page_media_type(const std::optional<std::string>& content_type) {
  if (!content_type) return "text/html";
  for (const unsigned char c : *content_type)
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return "text/html";
  const std::string_view value(*content_type);
  // Without a ";" find gives npos and substr takes the whole value. "Text/HTML; charset=utf-8"
  // becomes "text/html"; an empty value stays empty, which fetch_page refuses as unsupported.
  return ascii_lower(unicode::trim(value.substr(0, value.find(';'))));
}

bool is_sign_in_page(std::string_view url) {
  std::string_view rest = url;
  // The scheme goes first, or its "//" would be taken for the start of the path.
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  rest.remove_prefix(slash);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto path = ascii_lower(rest);
  for (const char* word : {"authwall", "login", "signin", "sign-in"})
    if (path.find(word) != std::string::npos) return true;
  return false;
}

plovern_core::json::Json page_post_body(const FetchedPage& page) {
  plovern_core::json::Json body = plovern_core::json::Json::object();
  body["url"] = page.url;
  // A missing title is sent as null, so the key is present in every body.
  body["title"] = page.title ? plovern_core::json::Json(*page.title) : plovern_core::json::Json(nullptr);
  body["extension"] = page.extension;
  body["fetchedAt"] = page.fetched_at;
  // Base64 because a PDF's raw bytes cannot stand in a JSON string.
  body["data"] = platform::encode_base64(page.data);
  return body;
}

Result<FetchedPage> fetch_page(const PageFetch& how, const std::string& url, std::stop_token stop) {
  // any_status lets an answer such as 403 arrive here, where the status check below words its own
  // sentence.
  fetch::OutboundRequest request{.url = url,
                                 .max_bytes = max_page_bytes,
                                 .timeout = std::chrono::milliseconds(30'000),
                                 .allow_loopback = how.allow_loopback,
                                 .user_agent = std::string(PAGE_USER_AGENT),
                                 .any_status = true};
  auto answer = fetch::fetch_outbound_answer(*how.http, request, stop);
  if (!answer) {
    // The sentence spells out "10 MB", so it must change together with max_page_bytes (10 * 1024 *
    // 1024).
    if (answer.error().kind == fetch::OutboundFailure::Kind::too_large)
      return std::unexpected(fmt::format("{} is larger than 10 MB", url));
    return std::unexpected(fmt::format("could not open {}: {}", url, answer.error().text));
  }
  // Tests the address the answer carries, not the one asked for, and does so before the status: a
  // 403 from a "/login" path gets the sign-in sentence.
  if (is_sign_in_page(answer->url))
    return std::unexpected(fmt::format(
        "{} needs a sign-in, so Plovern cannot read it: save its text as a file and upload that instead", url));
  if (answer->status < 200 || answer->status > 299)
    return std::unexpected(fmt::format("{} answered {}: if it needs a sign-in, save its text as a file and upload "
                                       "that instead",
                                       url, cloud::status_with_reason(answer->status)));
  std::optional<std::string> content_type;
  for (const auto& [name, value] : answer->headers)
    if (ascii_lower(name) == "content-type") {
      content_type = value;
      break;
    }
  const auto type = page_media_type(content_type);
  // The document keeps the address asked for, even if the answer carries another. "md" stands
  // unless the PDF branch replaces it.
  FetchedPage page{url, std::nullopt, "md", {}, 0};
  if (type == "text/html" || type == "application/xhtml+xml") {
    const auto html = unicode::to_valid_utf8(answer->body);
    auto markdown = convert_html_to_markdown(html, stop);
    if (!markdown) return std::unexpected(file_error(markdown.error()));
    // Measured on the Markdown, so tags do not count but marks such as "#" do. 200 visible
    // characters pass, 199 fail.
    if (visible_chars(*markdown) < least_page_text)
      return std::unexpected(fmt::format(
          "{} has almost no text Plovern can read: it may need a sign-in, or show its content with JavaScript; "
          "save its text as a file and upload that instead",
          url));
    page.title = read_html_title(html);
    page.data = "# " + page.title.value_or(url) + "\n\nSaved from " + url + "\n\n" + *markdown;
  } else if (type == "text/plain" || type == "text/markdown") {
    // Text has no title and no least length, so even a very short file is kept.
    page.data = "Saved from " + url + "\n\n" + unicode::to_valid_utf8(answer->body);
  } else if (type == "application/pdf") {
    page.extension = "pdf";
    page.data = std::move(answer->body);
  } else {
    return std::unexpected(
        fmt::format("{} is not a web page, text or a PDF ({}), so Plovern cannot read it", url, type));
  }
  // A clock set before 1970 gives a negative time, which is stored as 0.
  page.fetched_at = std::max<std::int64_t>(0, how.now());
  return page;
}

// The post must come before the write, since the file name comes from the server's answer. A
// failed fetch or post leaves both the folder and the list as they were.
Result<links::Link> fetch_and_keep_page(const KnowledgeStore& store, const cloud::OrgSession& session,
                                        const PageFetch& how, const std::string& url, std::stop_token stop) {
  auto page = fetch_page(how, url, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  auto link = remote::post_link(session, page_post_body(*page), stop);
  if (!link) return link;
  // A name that fails the check, such as "../l2.md", skips the write, but the link still goes into
  // the list.
  if (cloud::check_plain_file_name(link->file))
    if (auto written = platform::replace_file(store.folder / "links" / link->file, page->data); !written)
      return std::unexpected(file_error(written.error()));
  put_kept_link_first(store, *link);
  return link;
}

}  // namespace plovern_lib::knowledge

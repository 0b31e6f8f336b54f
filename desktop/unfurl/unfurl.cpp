#include "desktop/unfurl/unfurl.h"

#include <re2/re2.h>

#include "desktop/fetch/outbound.h"
#include "desktop/knowledge/markdown.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::unfurl::NewLink);

namespace plovern_lib::unfurl {
namespace {

namespace unicode = plovern_core::unicode;

// Compiled on first use and shared, read-only, by every thread after.
const re2::RE2& meta_element_pattern() {
  static const re2::RE2 pattern(R"((?is)<meta\s[^>]*>)");
  return pattern;
}
const re2::RE2& attribute_pattern() {
  static const re2::RE2 pattern(R"re((?is)([a-z][a-z0-9:_-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
  return pattern;
}

bool is_space_at(std::string_view text, std::size_t at, std::size_t& size) {
  const auto d = unicode::decode_at(text, at);
  size = d.size;
  return !d.ill_formed && unicode::is_white_space(d.code_point);
}

// Each white space run one space, none at either end.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
    if (is_space_at(text, at, size)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out.append(text.substr(at, size));
  }
  return out;
}

// Whether the HTML parser reads the text as it stands: no character
// reference or markup, and none of the characters it replaces (controls
// other than white space, and noncharacters).
bool reads_as_written(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto d = unicode::decode_at(text, at);
    const char32_t c = d.code_point;
    if (d.ill_formed || c == '&' || c == '<') return false;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
    if ((c >= 0x7f && c <= 0x9f) || (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe) return false;
    at += d.size;
  }
  return true;
}

// A content attribute as a browser shows it. For text the parser reads as
// written the converter gives only the white space collapsed, so such a
// value skips the parse (a page may hold thousands).
std::string meta_content(std::string_view value) {
  if (reads_as_written(value)) return collapse_white_space(value);
  auto converted = knowledge::convert_html_to_markdown(value);
  if (!converted) return std::string(value);
  return std::move(*converted);
}

const MetaPair* first_keyed(const std::vector<MetaPair>& pairs,
                            std::initializer_list<std::string_view> keys) {
  for (const auto key : keys)
    for (const auto& pair : pairs)
      if (pair.key == key) return &pair;
  return nullptr;
}

std::optional<std::string> cleaned(const MetaPair* pair) {
  if (!pair) return std::nullopt;
  return clean_meta_value(pair->content);
}

// Made absolute against the page's address; only an http or https address
// that parses is kept.
std::optional<std::string> picture_address(const std::optional<std::string>& given,
                                           const plovern_core::url::Url& address) {
  if (!given) return std::nullopt;
  auto resolved = fetch::checked_address(*given, address.href());
  if (!resolved) return std::nullopt;
  auto parsed = plovern_core::url::parse(*resolved);
  if (!parsed) return std::nullopt;
  return clean_meta_value(parsed->href());
}

// The page's Markdown as kept, converted only as far as the kept part
// reaches. A leading part that keeps nothing may yet be followed by enough
// words, so then the page is converted whole.
std::optional<std::string> page_text(std::string_view html, std::stop_token stop) {
  auto markdown = knowledge::convert_html_to_markdown_start(html, longest_kept_text, first_page_read, stop);
  if (!markdown) return std::nullopt;
  auto kept = keep_page_text(*markdown);
  if (kept || unicode::count_chars(*markdown) < longest_kept_text) return kept;
  markdown = knowledge::convert_html_to_markdown(html, stop);
  return markdown ? keep_page_text(*markdown) : std::nullopt;
}

void read_html(NewLink& link, const plovern_core::url::Url& address, std::string_view body,
               std::stop_token stop) {
  const std::string html = unicode::to_valid_utf8(body);
  const auto pairs = read_page_meta(html);
  link.title = cleaned(first_keyed(pairs, {"og:title", "twitter:title"}));
  if (!link.title)
    if (auto title = knowledge::read_html_title(html)) link.title = clean_meta_value(*title);
  // The page's text is kept whether or not the page says anything of itself.
  link.page = page_text(html, stop);
  if (pairs.empty()) return;
  if (auto site = cleaned(first_keyed(pairs, {"og:site_name"}))) link.site = std::move(site);
  link.image_url =
      picture_address(cleaned(first_keyed(pairs, {"og:image", "og:image:url", "twitter:image"})), address);
  link.description = cleaned(first_keyed(pairs, {"og:description", "description", "twitter:description"}));
}

}  // namespace

std::vector<MetaPair> read_page_meta(std::string_view html) {
  std::vector<MetaPair> pairs;
  const re2::RE2& element = meta_element_pattern();
  const re2::RE2& attribute = attribute_pattern();
  const re2::StringPiece text(html.data(), html.size());
  std::size_t from = 0;
  re2::StringPiece found;
  while (from <= text.size() && element.Match(text, from, text.size(), re2::RE2::UNANCHORED, &found, 1)) {
    from = static_cast<std::size_t>(found.data() - text.data()) + found.size();
    std::optional<std::string> key;
    std::optional<std::string> content;
    std::size_t at = 0;
    re2::StringPiece groups[4];
    while (at <= found.size() && attribute.Match(found, at, found.size(), re2::RE2::UNANCHORED, groups, 4)) {
      at = static_cast<std::size_t>(groups[0].data() - found.data()) + groups[0].size();
      const auto& quoted = groups[2].data() ? groups[2] : groups[3];
      const std::string_view value(quoted.data(), quoted.size());
      const std::string name = unicode::ascii_lower(std::string_view(groups[1].data(), groups[1].size()));
      if (name == "content")
        content = meta_content(value);
      else if (name == "property" || name == "name")
        key = unicode::ascii_lower(value);
    }
    if (key && content) pairs.push_back({std::move(*key), std::move(*content)});
    if (found.empty()) ++from;
  }
  return pairs;
}

std::optional<std::string> clean_meta_value(std::string_view text) {
  std::string joined = collapse_white_space(text);
  if (joined.empty() || unicode::count_chars(joined) > longest_meta_value) return std::nullopt;
  return joined;
}

std::optional<std::string> keep_page_text(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  std::size_t visible = 0;
  for (std::size_t at = 0, size = 0; at < trimmed.size() && visible < least_kept_text; at += size)
    if (!is_space_at(trimmed, at, size)) ++visible;
  if (visible < least_kept_text) return std::nullopt;
  return std::string(unicode::first_chars(trimmed, longest_kept_text));
}

std::optional<std::string> site_of(const plovern_core::url::Url& address) {
  std::string_view host = address.host.text;
  while (host.starts_with("www.")) host.remove_prefix(4);
  if (address.host.text.empty()) return std::nullopt;
  return std::string(host);
}

NewLink read_page(const plovern_core::url::Url& address, const std::optional<std::string>& media_type,
                  std::string_view body, const std::optional<std::string>& note, std::stop_token stop) {
  NewLink link;
  link.url = address.href();
  link.site = site_of(address);
  if (note) {
    const auto trimmed = unicode::trim(*note);
    if (!trimmed.empty()) link.note = std::string(trimmed);
  }
  if (!media_type) return link;
  if (*media_type == "text/plain" || *media_type == "text/markdown")
    link.page = keep_page_text(unicode::to_valid_utf8(body));
  else if (*media_type == "text/html" || *media_type == "application/xhtml+xml")
    read_html(link, address, body, std::move(stop));
  return link;
}

}  // namespace plovern_lib::unfurl

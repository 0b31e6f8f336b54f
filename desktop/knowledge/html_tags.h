#pragma once

// What the HTML parser's tokenizer and tree builder make of each element,
// as far as the bound's scan needs it: one row a tag, every property it has
// on that row, so a tag's kinds are read in one place.

#include <gumbo.h>

#include <array>
#include <cstdint>

namespace plovern_lib::knowledge::html_tags {

enum Kind : std::uint16_t {
  raw_text = 1 << 0,          // its content is text up to its end tag
  void_element = 1 << 1,      // it never holds anything
  formatting = 1 << 2,        // re-opened where an end tag closed it early
  closes_paragraph = 1 << 3,  // its start closes an open paragraph
  special = 1 << 4,           // an end tag of a formatting or unknown element does not close past it
  marker = 1 << 5,            // keeps the formatting elements opened inside it to itself
  table_part = 1 << 6,        // a table, its row groups, rows and cells
  row_group = 1 << 7,
  scope_edge = 1 << 8,      // the edge of the scope an end tag looks for its element in
  breaks_foreign = 1 << 9,  // its start ends an open svg or math element
  inline_text = 1 << 10,    // its tags stand inside a word, not between words
};

struct Row {
  GumboTag tag;
  std::uint16_t kinds;
};

// clang-format off
inline constexpr Row rows[] = {
    {GUMBO_TAG_A, formatting | inline_text},
    {GUMBO_TAG_ABBR, inline_text},
    {GUMBO_TAG_ADDRESS, closes_paragraph},
    {GUMBO_TAG_APPLET, special | marker | scope_edge},
    {GUMBO_TAG_AREA, void_element},
    {GUMBO_TAG_ARTICLE, closes_paragraph},
    {GUMBO_TAG_ASIDE, closes_paragraph},
    {GUMBO_TAG_B, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_BASE, void_element},
    {GUMBO_TAG_BASEFONT, void_element},
    {GUMBO_TAG_BDI, inline_text},
    {GUMBO_TAG_BDO, inline_text},
    {GUMBO_TAG_BGSOUND, void_element},
    {GUMBO_TAG_BIG, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_BLOCKQUOTE, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_BODY, special},
    {GUMBO_TAG_BR, void_element | breaks_foreign},
    {GUMBO_TAG_BUTTON, special},
    {GUMBO_TAG_CAPTION, special | marker | scope_edge},
    {GUMBO_TAG_CENTER, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_CITE, inline_text},
    {GUMBO_TAG_CODE, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_COL, void_element},
    {GUMBO_TAG_COLGROUP, special},
    {GUMBO_TAG_DATA, inline_text},
    {GUMBO_TAG_DD, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_DEL, inline_text},
    {GUMBO_TAG_DETAILS, closes_paragraph},
    {GUMBO_TAG_DFN, inline_text},
    {GUMBO_TAG_DIR, closes_paragraph},
    {GUMBO_TAG_DIV, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_DL, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_DT, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_EM, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_EMBED, void_element | breaks_foreign},
    {GUMBO_TAG_FIELDSET, closes_paragraph},
    {GUMBO_TAG_FIGCAPTION, closes_paragraph},
    {GUMBO_TAG_FIGURE, closes_paragraph},
    {GUMBO_TAG_FONT, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_FOOTER, closes_paragraph},
    {GUMBO_TAG_FORM, closes_paragraph},
    {GUMBO_TAG_FRAME, void_element},
    {GUMBO_TAG_FRAMESET, special},
    {GUMBO_TAG_H1, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_H2, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_H3, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_H4, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_H5, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_H6, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_HEAD, special},
    {GUMBO_TAG_HEADER, closes_paragraph},
    {GUMBO_TAG_HGROUP, closes_paragraph},
    {GUMBO_TAG_HR, void_element | closes_paragraph | breaks_foreign},
    {GUMBO_TAG_HTML, special},
    {GUMBO_TAG_I, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_IFRAME, raw_text},
    {GUMBO_TAG_IMAGE, void_element},
    {GUMBO_TAG_IMG, void_element | breaks_foreign},
    {GUMBO_TAG_INPUT, void_element},
    {GUMBO_TAG_INS, inline_text},
    {GUMBO_TAG_KBD, inline_text},
    {GUMBO_TAG_KEYGEN, void_element},
    {GUMBO_TAG_LI, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_LINK, void_element},
    {GUMBO_TAG_LISTING, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_MAIN, closes_paragraph},
    {GUMBO_TAG_MARK, inline_text},
    {GUMBO_TAG_MARQUEE, special | marker | scope_edge},
    {GUMBO_TAG_MATH, scope_edge},
    {GUMBO_TAG_MENU, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_META, void_element | breaks_foreign},
    {GUMBO_TAG_NAV, closes_paragraph},
    {GUMBO_TAG_NOBR, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_NOEMBED, raw_text},
    {GUMBO_TAG_NOFRAMES, raw_text},
    {GUMBO_TAG_NOSCRIPT, special},
    {GUMBO_TAG_OBJECT, special | marker | scope_edge},
    {GUMBO_TAG_OL, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_P, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_PARAM, void_element},
    {GUMBO_TAG_PLAINTEXT, closes_paragraph},
    {GUMBO_TAG_PRE, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_Q, inline_text},
    {GUMBO_TAG_RUBY, breaks_foreign},
    {GUMBO_TAG_S, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_SAMP, inline_text},
    {GUMBO_TAG_SCRIPT, raw_text},
    {GUMBO_TAG_SECTION, closes_paragraph},
    {GUMBO_TAG_SELECT, special},
    {GUMBO_TAG_SMALL, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_SOURCE, void_element},
    {GUMBO_TAG_SPAN, breaks_foreign | inline_text},
    {GUMBO_TAG_STRIKE, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_STRONG, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_STYLE, raw_text},
    {GUMBO_TAG_SUB, breaks_foreign | inline_text},
    {GUMBO_TAG_SUMMARY, closes_paragraph},
    {GUMBO_TAG_SUP, breaks_foreign | inline_text},
    {GUMBO_TAG_SVG, scope_edge},
    {GUMBO_TAG_TABLE, closes_paragraph | table_part | scope_edge | breaks_foreign},
    {GUMBO_TAG_TBODY, special | table_part | row_group},
    {GUMBO_TAG_TD, special | marker | table_part | scope_edge},
    {GUMBO_TAG_TEMPLATE, special | marker | scope_edge},
    {GUMBO_TAG_TEXTAREA, raw_text},
    {GUMBO_TAG_TFOOT, special | table_part | row_group},
    {GUMBO_TAG_TH, special | marker | table_part | scope_edge},
    {GUMBO_TAG_THEAD, special | table_part | row_group},
    {GUMBO_TAG_TIME, inline_text},
    {GUMBO_TAG_TITLE, raw_text},
    {GUMBO_TAG_TR, special | table_part},
    {GUMBO_TAG_TRACK, void_element},
    {GUMBO_TAG_TT, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_U, formatting | breaks_foreign | inline_text},
    {GUMBO_TAG_UL, closes_paragraph | breaks_foreign},
    {GUMBO_TAG_VAR, breaks_foreign | inline_text},
    {GUMBO_TAG_WBR, void_element | inline_text},
    {GUMBO_TAG_XMP, raw_text | closes_paragraph},
};
// clang-format on

// The rows by tag, for a lookup in constant time.
inline constexpr auto by_tag = [] {
  std::array<std::uint16_t, GUMBO_TAG_LAST + 1> kinds{};
  for (const Row& row : rows) kinds[row.tag] |= row.kinds;
  return kinds;
}();

// Whether the tag has any of `kinds`.
constexpr bool is(GumboTag tag, unsigned kinds) {
  return (by_tag[static_cast<std::size_t>(tag)] & kinds) != 0;
}

}  // namespace plovern_lib::knowledge::html_tags

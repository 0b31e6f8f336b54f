#include "desktop/knowledge/html_bound.h"

#include <gumbo.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "desktop/knowledge/html_tags.h"

namespace plovern_lib::knowledge {
namespace {

// ---- The bytes as the parser's tokenizer splits them. ----

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_tag_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Markup {
  enum class Kind { text, start, end, other, unfinished };
  Kind kind = Kind::text;
  std::size_t end = 0;  // just past it
  GumboTag tag = GUMBO_TAG_UNKNOWN;
  std::uint32_t name = 0;  // a hash of the lower-cased name, telling unknown tags apart
  std::string_view name_text;
  bool self_closing = false;
  std::size_t attributes = 0;
};

std::size_t past_next(std::string_view html, std::size_t from, char c) {
  const auto at = html.find(c, from);
  return at == std::string_view::npos ? html.size() : at + 1;
}

// A comment ends at the first "-->" or "--!>" (a run of dashes may stand
// before the ">"), or at once for "<!-->" and "<!--->".
std::size_t comment_end(std::string_view html, std::size_t at) {
  std::size_t p = at + 4;
  if (p < html.size() && html[p] == '>') return p + 1;
  if (p + 1 < html.size() && html[p] == '-' && html[p + 1] == '>') return p + 2;
  for (;;) {
    const auto dashes = html.find("--", p);
    if (dashes == std::string_view::npos) return html.size();
    std::size_t r = dashes + 2;
    while (r < html.size() && html[r] == '-') ++r;
    if (r < html.size() && html[r] == '>') return r + 1;
    if (r + 1 < html.size() && html[r] == '!' && html[r + 1] == '>') return r + 2;
    p = r;
  }
}

// A start or end tag from its "<": the name, then attributes, each a name
// and perhaps "=" and a value (quoted or not); only a ">" outside a quoted
// value ends it.
Markup read_tag(std::string_view html, std::size_t at, bool end_tag) {
  Markup m;
  m.kind = end_tag ? Markup::Kind::end : Markup::Kind::start;
  std::size_t p = at + (end_tag ? 2 : 1);
  const std::size_t name_start = p;
  std::uint32_t hash = 2166136261u;
  while (p < html.size() && !is_tag_space(html[p]) && html[p] != '/' && html[p] != '>') {
    hash = (hash ^ static_cast<unsigned char>(lower(html[p]))) * 16777619u;
    ++p;
  }
  m.name = hash;
  m.name_text = html.substr(name_start, p - name_start);
  m.tag = gumbo_tagn_enum(m.name_text.data(), static_cast<unsigned>(m.name_text.size()));
  const auto unfinished = [&] {
    m.kind = Markup::Kind::unfinished;
    m.end = html.size();
    return m;
  };
  for (;;) {
    bool slash = false;
    while (p < html.size() && (is_tag_space(html[p]) || html[p] == '/')) slash = html[p++] == '/';
    if (p >= html.size()) return unfinished();
    if (html[p] == '>') {
      m.self_closing = slash && html[p - 1] == '/';
      m.end = p + 1;
      return m;
    }
    // An attribute's name: its first character may be "=".
    ++m.attributes;
    ++p;
    while (p < html.size() && !is_tag_space(html[p]) && html[p] != '/' && html[p] != '>' && html[p] != '=')
      ++p;
    while (p < html.size() && is_tag_space(html[p])) ++p;
    if (p >= html.size()) return unfinished();
    if (html[p] != '=') continue;
    ++p;
    while (p < html.size() && is_tag_space(html[p])) ++p;
    if (p >= html.size()) return unfinished();
    if (html[p] == '"' || html[p] == '\'') {
      const auto close = html.find(html[p], p + 1);
      if (close == std::string_view::npos) return unfinished();
      p = close + 1;
    } else {
      while (p < html.size() && !is_tag_space(html[p]) && html[p] != '>') ++p;
    }
  }
}

// What starts at a "<": a tag, a comment or declaration (`other`), or
// plain text when nothing does.
Markup read_markup(std::string_view html, std::size_t at) {
  const auto next = [&](std::size_t i) { return at + i < html.size() ? html[at + i] : '\0'; };
  Markup m;
  if (is_ascii_letter(next(1))) return read_tag(html, at, false);
  m.kind = Markup::Kind::other;
  if (next(1) == '/') {
    if (is_ascii_letter(next(2))) return read_tag(html, at, true);
    if (at + 2 >= html.size()) {
      m.kind = Markup::Kind::text;
      m.end = at + 1;
    } else {
      m.end = next(2) == '>' ? at + 3 : past_next(html, at + 2, '>');
    }
    return m;
  }
  if (next(1) == '!') {
    m.end = html.substr(at, 4) == "<!--" ? comment_end(html, at) : past_next(html, at + 2, '>');
    return m;
  }
  if (next(1) == '?') {
    m.end = past_next(html, at + 1, '>');
    return m;
  }
  m.kind = Markup::Kind::text;
  m.end = at + 1;
  return m;
}

bool is_raw_text(GumboTag tag) {
  return html_tags::is(tag, html_tags::raw_text);
}

// Where a raw text element's end tag starts: "</", its name, then a blank,
// "/" or ">"; the end of the page when none does.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    const std::size_t after = at + 2 + name.size();
    if (after >= html.size()) break;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(html[at + 2 + i]) == lower(name[i]);
    if (same && (is_tag_space(html[after]) || html[after] == '/' || html[after] == '>')) return at;
  }
  return html.size();
}

// ---- The parser's tree building, as far as its size goes. ----

bool is_void(GumboTag tag) {
  return html_tags::is(tag, html_tags::void_element);
}
bool is_formatting(GumboTag tag) {
  return html_tags::is(tag, html_tags::formatting);
}
bool closes_paragraph(GumboTag tag) {
  return html_tags::is(tag, html_tags::closes_paragraph);
}

bool is_heading(GumboTag tag) {
  return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

// Every element that closes a paragraph, holds nothing or holds raw text is
// special too.
bool is_special(GumboTag tag) {
  return html_tags::is(
      tag, html_tags::special | html_tags::closes_paragraph | html_tags::void_element | html_tags::raw_text);
}
bool is_marker(GumboTag tag) {
  return html_tags::is(tag, html_tags::marker);
}
bool is_table_part(GumboTag tag) {
  return html_tags::is(tag, html_tags::table_part);
}
bool is_row_group(GumboTag tag) {
  return html_tags::is(tag, html_tags::row_group);
}

class Model {
 public:
  explicit Model(const HtmlCaps& caps) : caps_(caps) {}

  bool in_foreign() const { return foreign_ > 0; }

  // False once past a cap.
  bool text() { return reopen(); }

  bool start(const Markup& m) {
    if (m.attributes > caps_.attributes) return false;
    const GumboTag tag = m.tag;
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_FRAMESET)
      return true;
    if (foreign_ > 0) {
      if (breaks_out_of_foreign(tag)) {
        while (foreign_ > 0) pop();
      } else {
        if (!count(1)) return false;
        return m.self_closing || push(m, false);
      }
    }
    if (is_table_part(tag) && tag != GUMBO_TAG_TABLE && open_[GUMBO_TAG_TABLE] == 0) return true;
    if (closes_paragraph(tag)) close(GUMBO_TAG_P, true);
    if (is_table_part(tag) && !table_part(tag)) return false;
    switch (tag) {
      case GUMBO_TAG_LI:
        close_item({GUMBO_TAG_LI, GUMBO_TAG_LI});
        break;
      case GUMBO_TAG_DD:
      case GUMBO_TAG_DT:
        close_item({GUMBO_TAG_DD, GUMBO_TAG_DT});
        break;
      case GUMBO_TAG_OPTION:
        if (top() == GUMBO_TAG_OPTION) pop();
        break;
      case GUMBO_TAG_OPTGROUP:
        if (top() == GUMBO_TAG_OPTION) pop();
        if (top() == GUMBO_TAG_OPTGROUP) pop();
        break;
      case GUMBO_TAG_A:
      case GUMBO_TAG_NOBR:
      case GUMBO_TAG_BUTTON:
        close(tag, false);
        break;
      default:
        if (is_heading(tag) && is_heading(top())) pop();
        break;
    }
    if (!closes_paragraph(tag) && !is_table_part(tag) && !reopen()) return false;
    if (!count(1)) return false;
    if (is_void(tag)) return true;
    return push(m, is_formatting(tag));
  }

  bool end(const Markup& m) {
    const GumboTag tag = m.tag;
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD) return true;
    // An end tag with nothing to close may still make an element.
    if (tag == GUMBO_TAG_P && open_[GUMBO_TAG_P] == 0) return count(1);
    if (tag == GUMBO_TAG_BR) return count(1);
    const std::size_t at = find(m);
    if (at == npos) return true;
    bool special_above = false;
    for (std::size_t i = at + 1; i < stack_.size() && !special_above; ++i)
      special_above = is_special(stack_[i].tag);
    if (is_formatting(tag) && special_above) {
      // Misnested: the parser moves and copies elements to keep the nesting
      // and may keep as many open.
      forget(stack_[at]);
      return count(2);
    }
    if (!is_formatting(tag) && !is_special(tag) && special_above) return true;
    if (is_formatting(tag)) forget(stack_[at]);
    while (stack_.size() > at) pop();
    return true;
  }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  struct Open {
    GumboTag tag;
    std::uint32_t name;
    std::int32_t formatting;  // its entry in formatting_, or -1
  };
  struct Formatting {
    GumboTag tag;
    std::uint32_t name;
    bool marker;
    bool open;
    bool gone;
  };

  static bool breaks_out_of_foreign(GumboTag tag) { return html_tags::is(tag, html_tags::breaks_foreign); }

  GumboTag top() const { return stack_.empty() ? GUMBO_TAG_HTML : stack_.back().tag; }

  bool count(std::size_t made) {
    elements_ += made;
    return elements_ <= caps_.elements;
  }

  bool push(const Markup& m, bool formatting) {
    std::int32_t entry = -1;
    if (formatting) {
      entry = static_cast<std::int32_t>(formatting_.size());
      formatting_.push_back({m.tag, m.name, false, true, false});
    } else if (is_marker(m.tag)) {
      formatting_.push_back({m.tag, m.name, true, true, false});
    }
    stack_.push_back({m.tag, m.name, entry});
    ++open_[m.tag];
    if (m.tag == GUMBO_TAG_SVG || m.tag == GUMBO_TAG_MATH) ++foreign_;
    return stack_.size() <= caps_.depth;
  }

  void pop() {
    const Open o = stack_.back();
    stack_.pop_back();
    --open_[o.tag];
    if (o.tag == GUMBO_TAG_SVG || o.tag == GUMBO_TAG_MATH) --foreign_;
    if (o.formatting >= 0 && static_cast<std::size_t>(o.formatting) < formatting_.size()) {
      formatting_[static_cast<std::size_t>(o.formatting)].open = false;
      reopen_pending_ = true;
    }
    if (is_marker(o.tag)) {
      // Formatting elements opened inside it are closed with it.
      while (!formatting_.empty()) {
        const bool marker = formatting_.back().marker;
        formatting_.pop_back();
        if (marker) break;
      }
    }
  }

  void forget(const Open& o) {
    if (o.formatting < 0 || static_cast<std::size_t>(o.formatting) >= formatting_.size()) return;
    formatting_[static_cast<std::size_t>(o.formatting)].gone = true;
    while (!formatting_.empty() && formatting_.back().gone) formatting_.pop_back();
  }

  // The open element an end tag closes: the nearest of its name, not past a
  // scope's edge for elements that have one. Each walk down is at most the
  // depth cap long, and one that finds its element closes what it passed.
  std::size_t find(const Markup& m) const {
    if (m.tag != GUMBO_TAG_UNKNOWN && open_[m.tag] == 0) return npos;
    for (std::size_t i = stack_.size(); i-- > 0;) {
      const Open& o = stack_[i];
      if (o.tag == m.tag && (m.tag != GUMBO_TAG_UNKNOWN || o.name == m.name)) return i;
      if (is_special(m.tag) && is_scope_edge(o.tag)) return npos;
    }
    return npos;
  }

  static bool is_scope_edge(GumboTag tag) { return html_tags::is(tag, html_tags::scope_edge); }

  // Closes the nearest open `tag` (a paragraph only within a button's scope).
  void close(GumboTag tag, bool paragraph) {
    if (open_[tag] == 0) return;
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].tag == tag) {
        while (stack_.size() > i) pop();
        return;
      }
      if (is_scope_edge(stack_[i].tag) || (paragraph && stack_[i].tag == GUMBO_TAG_BUTTON)) return;
    }
  }

  // A list item or definition closes the open one of its kind, unless
  // another block stands between them.
  void close_item(std::array<GumboTag, 2> kinds) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
      const GumboTag t = stack_[i].tag;
      if (t == kinds[0] || t == kinds[1]) {
        while (stack_.size() > i) pop();
        return;
      }
      if (is_special(t) && t != GUMBO_TAG_ADDRESS && t != GUMBO_TAG_DIV && t != GUMBO_TAG_P) return;
    }
  }

  // A table's parts close the open ones they cannot stand in, and the
  // parser adds the row group and row a cell or row needs.
  bool table_part(GumboTag tag) {
    std::size_t at = npos;
    for (std::size_t i = stack_.size(); i-- > 0 && at == npos;)
      if (is_table_part(stack_[i].tag)) at = i;
    if (at == npos) return true;
    const GumboTag held = stack_[at].tag;
    const bool cell = held == GUMBO_TAG_TD || held == GUMBO_TAG_TH;
    // Inside a cell, only another cell, row or row group closes it.
    if (cell && tag == GUMBO_TAG_TABLE) return true;
    std::size_t keep = at + 1;
    if (cell) {
      keep = at;
      if (keep > 0 && stack_[keep - 1].tag == GUMBO_TAG_TR && tag != GUMBO_TAG_TD && tag != GUMBO_TAG_TH)
        --keep;
    } else if (held == GUMBO_TAG_TR && tag != GUMBO_TAG_TD && tag != GUMBO_TAG_TH) {
      keep = at;
    }
    if (tag == GUMBO_TAG_TABLE || is_row_group(tag)) {
      while (keep > 0 && stack_[keep - 1].tag != GUMBO_TAG_TABLE) --keep;
      if (tag == GUMBO_TAG_TABLE && keep > 0) --keep;
    }
    while (stack_.size() > keep) pop();
    const auto implied = [&](GumboTag t) {
      Markup m;
      m.tag = t;
      return count(1) && push(m, false);
    };
    if ((tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) && top() == GUMBO_TAG_TABLE &&
        !implied(GUMBO_TAG_TBODY))
      return false;
    if ((tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) && is_row_group(top()) && !implied(GUMBO_TAG_TR))
      return false;
    return true;
  }

  // Text and most start tags re-open the formatting elements an end tag
  // closed before their own end tag came.
  bool reopen() {
    if (!reopen_pending_) return true;
    reopen_pending_ = false;
    std::size_t from = formatting_.size();
    while (from > 0 && !formatting_[from - 1].marker &&
           (formatting_[from - 1].gone || !formatting_[from - 1].open))
      --from;
    for (std::size_t i = from; i < formatting_.size(); ++i) {
      Formatting& f = formatting_[i];
      if (f.gone) continue;
      f.open = true;
      stack_.push_back({f.tag, f.name, static_cast<std::int32_t>(i)});
      ++open_[f.tag];
      if (!count(1) || stack_.size() > caps_.depth) return false;
    }
    return true;
  }

  const HtmlCaps& caps_;
  std::vector<Open> stack_;
  std::vector<Formatting> formatting_;
  std::array<std::size_t, GUMBO_TAG_LAST + 1> open_{};
  std::size_t elements_ = 0;
  int foreign_ = 0;
  bool reopen_pending_ = false;
};

bool parts_words(GumboTag tag) {
  return !html_tags::is(tag, html_tags::inline_text);
}

// Scripts, styles and the like hold no text a reader sees.
bool is_hidden_raw_text(GumboTag tag) {
  return is_raw_text(tag) && tag != GUMBO_TAG_TEXTAREA && tag != GUMBO_TAG_TITLE;
}

}  // namespace

std::optional<std::size_t> first_past_caps(std::string_view html, const HtmlCaps& caps) {
  Model model(caps);
  bool foreign = false;
  std::size_t at = 0;
  while (at < html.size()) {
    const std::size_t lt = html.find('<', at);
    if (lt != at) {
      if (!model.text()) return at;
      if (lt == std::string_view::npos) break;
    }
    const Markup m = read_markup(html, lt);
    switch (m.kind) {
      case Markup::Kind::unfinished:
        return std::nullopt;
      case Markup::Kind::text:
      case Markup::Kind::other:
        at = m.end;
        continue;
      case Markup::Kind::end:
        if (!model.end(m)) return lt;
        at = m.end;
        continue;
      case Markup::Kind::start:
        foreign = model.in_foreign();
        if (!model.start(m)) return lt;
        at = m.end;
        break;
    }
    if (m.tag == GUMBO_TAG_PLAINTEXT && !foreign) return std::nullopt;
    if (is_raw_text(m.tag) && !foreign) at = raw_text_end(html, at, m.name_text);
  }
  return std::nullopt;
}

std::string flattened_from(std::string_view html, std::size_t from) {
  std::string out(html.substr(0, from));
  out.reserve(html.size());
  const auto blank = [&] {
    if (!out.empty() && !is_tag_space(out.back())) out += ' ';
  };
  // Text as the parser reads it once no tag stands around it: a "<" that
  // was text could start a tag beside the text after a removed one.
  const auto text = [&](std::string_view run) {
    for (std::size_t at = 0; at < run.size();) {
      const std::size_t lt = run.find('<', at);
      out.append(run.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at));
      if (lt == std::string_view::npos) break;
      out += "&lt;";
      at = lt + 1;
    }
  };
  // A blank stands between the page's start and its flattened rest.
  blank();
  std::size_t at = from;
  while (at < html.size()) {
    const std::size_t lt = html.find('<', at);
    out.append(html.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at));
    if (lt == std::string_view::npos) break;
    const Markup m = read_markup(html, lt);
    at = m.end;
    if (m.kind == Markup::Kind::text) {
      out += "&lt;";
      continue;
    }
    if (m.kind != Markup::Kind::start && m.kind != Markup::Kind::end) continue;
    if (parts_words(m.tag)) blank();
    if (m.kind == Markup::Kind::start && is_raw_text(m.tag)) {
      const std::size_t close = raw_text_end(html, at, m.name_text);
      if (!is_hidden_raw_text(m.tag)) text(html.substr(at, close - at));
      at = close;
    }
  }
  return out;
}

std::optional<std::string> bounded_html(std::string_view html, const HtmlCaps& caps) {
  const auto past = first_past_caps(html, caps);
  if (!past) return std::nullopt;
  return flattened_from(html, *past);
}

}  // namespace plovern_lib::knowledge

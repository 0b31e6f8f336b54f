#include "desktop/knowledge/markdown.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "desktop/knowledge/html_bound.h"
#include "desktop/platform/filled_blocks.h"
#include "unicode/unicode.h"

namespace plovern_lib::knowledge {
namespace {

namespace unicode = plovern_core::unicode;

bool is_dropped(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_TEMPLATE:
      return true;
    default:
      return false;
  }
}

bool is_block(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_MAIN: case GUMBO_TAG_HEADER: case GUMBO_TAG_ASIDE: case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
    case GUMBO_TAG_DD: case GUMBO_TAG_TABLE: case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_BODY: case GUMBO_TAG_HTML:
      return true;
    default:
      return false;
  }
}

const char* gumbo_attribute(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? a->value : nullptr;
}

// An attribute's value as the parser gives it, ill-formed bytes replaced.
std::string valid_text(std::string_view value) {
  return unicode::is_valid_utf8(value) ? std::string(value) : unicode::to_valid_utf8(value);
}

// The white space characters below U+0080, as `unicode::is_white_space`
// has them.
const auto ascii_white_space = [] {
  std::array<bool, 0x80> table{};
  for (char32_t c = 0; c < 0x80; ++c) table[c] = unicode::is_white_space(c);
  return table;
}();

struct WhiteSpaceAt {
  std::size_t at;    // the end of the text when there is none
  std::size_t size;  // 0 when there is none
};

// The first white space character in well-formed `text` from `from`.
WhiteSpaceAt next_white_space(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (ascii_white_space[c]) return {at, 1};
      ++at;
      continue;
    }
    const auto d = unicode::decode_at(text, at);
    if (unicode::is_white_space(d.code_point)) return {at, d.size};
    at += d.size;
  }
  return {text.size(), 0};
}

// Nested deeper than this, elements count only for their text: a page
// cannot run the converter out of stack.
constexpr int deepest = 200;

// The open elements a leading piece's walk goes down into: plain
// containers, which the writer opens with at most a blank line and keeps no
// state for. Whatever the rest of the page holds, the parser only adds to
// them, so their children before the last stay as written. Formatting
// elements are not among them (a misnested end tag later re-wraps what
// they hold), nor tables (stray content is moved in front of them).
bool is_plain_container(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_MAIN:
    case GUMBO_TAG_HEADER: case GUMBO_TAG_ASIDE: case GUMBO_TAG_P: case GUMBO_TAG_SPAN:
    case GUMBO_TAG_FIGURE:
      return true;
    default:
      return false;
  }
}

bool is_gumbo_element(const GumboNode* n) { return n->type == GUMBO_NODE_ELEMENT; }

bool is_gumbo_text(const GumboNode* n) {
  return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA;
}

std::size_t source_offset(const GumboNode* n) {
  if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) return n->v.element.start_pos.offset;
  if (n->type == GUMBO_NODE_DOCUMENT) return 0;
  return n->v.text.start_pos.offset;
}

// How many of an open element's first children are settled. The last one
// may still be open, or hold text that goes on. Content moved in front of
// an open table sits before it, from later in the source, and more may come
// there, or be joined to a text just before.
std::size_t settled_children(const GumboVector& kids) {
  if (kids.length == 0) return 0;
  const auto* last = static_cast<const GumboNode*>(kids.data[kids.length - 1]);
  std::size_t end = kids.length - 1;
  while (end > 0) {
    const auto* n = static_cast<const GumboNode*>(kids.data[end - 1]);
    if (!(n->parse_flags & GUMBO_INSERTION_FOSTER_PARENTED) && source_offset(n) < source_offset(last)) break;
    --end;
  }
  const bool table_last = is_gumbo_element(last) && last->v.element.tag == GUMBO_TAG_TABLE;
  if ((table_last || end + 1 < kids.length) && end > 0 &&
      is_gumbo_text(static_cast<const GumboNode*>(kids.data[end - 1])))
    --end;
  return end;
}

// Open elements are followed down this far at most, well above the depth
// where the writer gives only text.
constexpr int deepest_followed = 64;

class Writer {
 public:
  std::string take() { return std::string(unicode::trim(out_)); }

  // The Markdown of a tree parsed from a leading piece of a page, as far as
  // the rest of the page cannot change it: the body's settled children,
  // then down its last child while that is a plain container and every
  // child before it was written. Written in
  // the same steps as the whole page's walk, so the text is a leading part
  // of the whole page's.
  void settled(const GumboNode* root) {
    if (!is_gumbo_element(root) || root->v.element.tag != GUMBO_TAG_HTML) return;
    block();
    const GumboNode* body = nullptr;
    for (unsigned i = 0; i < root->v.element.children.length && !body; ++i) {
      const auto* n = static_cast<const GumboNode*>(root->v.element.children.data[i]);
      if (is_gumbo_element(n) && n->v.element.tag == GUMBO_TAG_BODY)
        body = n;
      else
        node(n, 1);
    }
    int depth = 1;
    for (const GumboNode* open = body; open; ++depth) {
      if (is_block(open->v.element.tag)) block();
      const GumboVector& kids = open->v.element.children;
      const std::size_t end = settled_children(kids);
      for (std::size_t i = 0; i < end; ++i) node(static_cast<const GumboNode*>(kids.data[i]), depth + 1);
      open = nullptr;
      // The walk goes on only where every child before the last was written.
      if (kids.length == 0 || end + 1 != kids.length || depth + 1 >= deepest_followed) break;
      const auto* last = static_cast<const GumboNode*>(kids.data[kids.length - 1]);
      if (is_gumbo_element(last) && is_plain_container(last->v.element.tag)) open = last;
    }
  }

  void node(const GumboNode* n, int depth) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA) return text(n->v.text.text);
    if (n->type == GUMBO_NODE_WHITESPACE) return text(" ");
    if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) return;
    const GumboElement& e = n->v.element;
    if (is_dropped(e.tag)) return;
    if (depth > deepest) return flat_text(n);
    switch (e.tag) {
      case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
      case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: {
        block();
        raw(std::string(static_cast<std::size_t>(e.tag - GUMBO_TAG_H1 + 1), '#') + " ");
        children(e, depth);
        return block();
      }
      case GUMBO_TAG_BR:
        return line();
      case GUMBO_TAG_HR:
        block();
        raw("---");
        return block();
      case GUMBO_TAG_UL: case GUMBO_TAG_OL: {
        // A list inside a list's item goes on the item's next line, with no
        // blank line between: Markdown would read one as a new paragraph.
        const bool nested = !lists_.empty();
        nested ? line() : block();
        lists_.push_back({e.tag == GUMBO_TAG_OL, 0});
        children(e, depth);
        lists_.pop_back();
        return nested ? line() : block();
      }
      case GUMBO_TAG_LI: {
        line();
        std::string marker = "- ";
        if (!lists_.empty() && lists_.back().ordered) marker = std::to_string(++lists_.back().count) + ". ";
        raw(std::string(2 * (lists_.empty() ? 0 : lists_.size() - 1), ' ') + marker);
        children(e, depth);
        return line();
      }
      case GUMBO_TAG_BLOCKQUOTE: {
        block();
        quote_ += "> ";
        children(e, depth);
        quote_.resize(quote_.size() - 2);
        return block();
      }
      case GUMBO_TAG_PRE: {
        block();
        raw("```");
        line();
        ++pre_;
        children(e, depth);
        --pre_;
        line();
        raw("```");
        return block();
      }
      case GUMBO_TAG_CODE:
        if (pre_) return children(e, depth);
        return wrapped(e, depth, "`");
      case GUMBO_TAG_STRONG: case GUMBO_TAG_B:
        return wrapped(e, depth, "**");
      case GUMBO_TAG_EM: case GUMBO_TAG_I:
        return wrapped(e, depth, "*");
      case GUMBO_TAG_A: {
        const char* href = gumbo_attribute(e, "href");
        if (!href || !*href) return children(e, depth);
        raw("[");
        children(e, depth);
        return raw("](" + valid_text(href) + ")");
      }
      case GUMBO_TAG_IMG: {
        const char* src = gumbo_attribute(e, "src");
        if (!src || !*src) return;
        const char* alt = gumbo_attribute(e, "alt");
        return raw("![" + valid_text(alt ? alt : "") + "](" + valid_text(src) + ")");
      }
      case GUMBO_TAG_TR:
        line();
        children(e, depth);
        return line();
      case GUMBO_TAG_TD: case GUMBO_TAG_TH:
        if (!at_line_start_) raw(" | ");
        return children(e, depth);
      default:
        break;
    }
    const bool block_element = is_block(e.tag);
    if (block_element) block();
    children(e, depth);
    if (block_element) block();
  }

 private:
  struct List {
    bool ordered;
    int count;
  };

  void children(const GumboElement& e, int depth) {
    for (unsigned i = 0; i < e.children.length; ++i)
      node(static_cast<const GumboNode*>(e.children.data[i]), depth + 1);
  }
  // The text below a node, walked without recursion.
  void flat_text(const GumboNode* top) {
    std::vector<const GumboNode*> pending{top};
    while (!pending.empty()) {
      const GumboNode* n = pending.back();
      pending.pop_back();
      if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA) {
        text(n->v.text.text);
      } else if (n->type == GUMBO_NODE_WHITESPACE) {
        text(" ");
      } else if ((n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) && !is_dropped(n->v.element.tag)) {
        const auto& kids = n->v.element.children;
        for (unsigned i = kids.length; i-- > 0;) pending.push_back(static_cast<const GumboNode*>(kids.data[i]));
      }
    }
  }
  void wrapped(const GumboElement& e, int depth, const char* mark) {
    raw(mark);
    children(e, depth);
    raw(mark);
  }
  void start_line() {
    if (at_line_start_ && !quote_.empty()) out_ += quote_;
    at_line_start_ = false;
  }
  void raw(std::string_view s) {
    if (pending_space_ && !at_line_start_) out_ += ' ';
    pending_space_ = false;
    start_line();
    out_ += s;
  }
  void text(std::string_view s) {
    // The parser can give ill-formed bytes for an out-of-range numeric
    // character reference: the Markdown holds U+FFFD in their place.
    if (!unicode::is_valid_utf8(s)) return text(unicode::to_valid_utf8(s));
    if (pre_) {
      for (std::size_t at = 0; at < s.size();) {
        const std::size_t end = std::min(s.find('\n', at), s.size());
        if (end > at) {
          start_line();
          out_.append(s.substr(at, end - at));
        }
        if (end == s.size()) break;
        out_ += '\n';
        at_line_start_ = true;
        at = end + 1;
      }
      return;
    }
    // A page's text is mostly words between single blanks: each word is
    // written whole.
    for (std::size_t at = 0; at < s.size();) {
      const auto [end, blank] = next_white_space(s, at);
      if (end > at) {
        if (pending_space_ && !at_line_start_) out_ += ' ';
        pending_space_ = false;
        start_line();
        out_.append(s.substr(at, end - at));
      }
      if (blank) pending_space_ = true;
      at = end + blank;
    }
  }
  void line() {
    pending_space_ = false;
    if (!out_.empty() && !at_line_start_) out_ += '\n';
    at_line_start_ = true;
  }
  void block() {
    line();
    if (!out_.empty() && !out_.ends_with("\n\n")) out_ += '\n';
  }

  std::string out_;
  std::string quote_;
  std::vector<List> lists_;
  int pre_ = 0;
  bool pending_space_ = false;
  bool at_line_start_ = true;
};

// The parser's memory, cut from blocks and given back all at once with the
// tree. It holds the page's budget: past its bytes or its time, or once the
// call is stopped, the parse is left at once (the parser is C and holds
// nothing that needs undoing).
//
// The parser asks for millions of small pieces a page, so taking one is a
// few instructions: a bump within the block, with the budget counted and the
// clock and stop token read every 1,024 pieces. The first blocks are small,
// for the many small pages; past them a large page's tree goes into large
// blocks mapped with their pages present, which saves the kernel a fault
// every 4 KiB.
class Arena {
 public:
  enum Escape { none, stopped, over_budget, abandoned };

  // `abandon` ends a parse whose tree is no longer wanted.
  Arena(std::stop_token stop, std::size_t budget, std::stop_token abandon)
      : stop_(std::move(stop)),
        abandon_(std::move(abandon)),
        budget_(budget),
        deadline_(std::chrono::steady_clock::now() + parse_time) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (const Block& block : blocks_) {
      if (block.filled)
        platform::unmap_filled_block(block.start, block.bytes);
      else
        std::free(block.start);
    }
  }

  static void* allocate(void* self, std::size_t size) {
    Arena& a = *static_cast<Arena*>(self);
    // The parser's records hold nothing wider than a pointer.
    size = (size + 7) & ~std::size_t{7};
    a.taken_ += size;
    if (a.taken_ <= a.budget_ && --a.until_check_ != 0 && size <= static_cast<std::size_t>(a.end_ - a.next_))
        [[likely]] {
      a.last_ = a.next_;
      a.next_ += size;
      return a.last_;
    }
    return a.take_slowly(size);
  }
  // Only the latest piece is reused; the rest goes back with the blocks.
  static void deallocate(void* self, void* p) {
    Arena& a = *static_cast<Arena*>(self);
    if (p && p == a.last_) {
      a.next_ = a.last_;
      a.last_ = nullptr;
    }
  }

  std::jmp_buf escape_to;

 private:
  static constexpr std::size_t first_block_bytes = std::size_t{64} << 10;
  static constexpr std::size_t small_blocks_bytes = std::size_t{4} << 20;
  static constexpr std::size_t large_block_bytes = std::size_t{8} << 20;
  static constexpr std::size_t calls_between_checks = 1024;
  static constexpr auto parse_time = std::chrono::seconds(20);

  struct Block {
    void* start;
    std::size_t bytes;
    bool filled;
  };

  // `size` is counted already.
  [[gnu::noinline]] void* take_slowly(std::size_t size) {
    if (taken_ > budget_) std::longjmp(escape_to, over_budget);
    if (until_check_ == 0) {
      until_check_ = calls_between_checks;
      if (stop_.stop_requested()) std::longjmp(escape_to, stopped);
      if (abandon_.stop_requested()) std::longjmp(escape_to, abandoned);
      if (std::chrono::steady_clock::now() > deadline_) std::longjmp(escape_to, over_budget);
    }
    if (size <= static_cast<std::size_t>(end_ - next_)) {
      last_ = next_;
      next_ += size;
      return last_;
    }
    const std::size_t bytes = next_block_bytes();
    // A piece too large to share a block has one of its own.
    if (size > bytes / 4) return new_block(size, false).start;
    const Block block = new_block(bytes, bytes >= large_block_bytes);
    next_ = static_cast<char*>(block.start);
    end_ = next_ + block.bytes;
    last_ = next_;
    next_ += size;
    return last_;
  }

  // Each small block as large as all before it, up to the small blocks' total;
  // then large ones.
  std::size_t next_block_bytes() const {
    if (held_ >= small_blocks_bytes) return large_block_bytes;
    return std::max(first_block_bytes, held_);
  }

  Block new_block(std::size_t bytes, bool filled) {
    void* start = filled ? platform::map_filled_block(bytes) : std::malloc(bytes);
    if (!start) std::longjmp(escape_to, over_budget);
    blocks_.push_back({start, bytes, filled});
    held_ += bytes;
    return blocks_.back();
  }

  std::stop_token stop_;
  std::stop_token abandon_;
  std::size_t budget_;
  std::chrono::steady_clock::time_point deadline_;
  std::vector<Block> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  char* last_ = nullptr;
  std::size_t taken_ = 0;
  std::size_t held_ = 0;
  std::size_t until_check_ = calls_between_checks;
};

// Well above what a 10 MB page within the caps takes.
constexpr std::size_t parse_budget = std::size_t{768} << 20;

// Nothing with a destructor lives in this frame, so leaving the parse by a
// jump skips no clean-up.
GumboOutput* parse_in(Arena& arena, const char* data, std::size_t size, Arena::Escape& escape) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Arena::allocate;
  options.deallocator = &Arena::deallocate;
  options.userdata = &arena;
  // The parse errors are never read, and each keeps a copy of the open
  // elements.
  options.max_errors = 0;
  if (const int jumped = setjmp(arena.escape_to); jumped != 0) {
    escape = static_cast<Arena::Escape>(jumped);
    return nullptr;
  }
  return gumbo_parse_with_options(&options, data, size);
}

// A tree and the memory it lives in.
struct Tree {
  std::unique_ptr<Arena> arena;
  GumboOutput* output = nullptr;
  Arena::Escape escape = Arena::none;
};

Tree parse(std::string_view html, std::stop_token stop, std::size_t budget = parse_budget,
           std::stop_token abandon = {}) {
  Tree tree{std::make_unique<Arena>(std::move(stop), budget, std::move(abandon))};
  tree.output = parse_in(*tree.arena, html.data(), html.size(), tree.escape);
  return tree;
}

Result<std::string> stopped_reading() {
  return std::unexpected(std::string("reading the page was stopped"));
}

// The Markdown of a page within the caps from its parse; one the parser
// could not read within its budget is read as its text alone.
Result<std::string> written(Tree tree, std::string_view html, const std::stop_token& stop, std::size_t budget) {
  if (tree.escape == Arena::over_budget) {
    tree = parse(flattened_from(html, 0), stop, budget);
    if (tree.escape == Arena::over_budget)
      return std::unexpected(std::string("the page is too large for Plovern to read"));
  }
  if (tree.escape == Arena::stopped) return stopped_reading();
  if (!tree.output) return std::unexpected(std::string("the page could not be read as HTML"));
  Writer writer;
  writer.node(tree.output->root, 0);
  return writer.take();
}

Result<std::string> convert_bounded(std::string_view html, const std::stop_token& stop,
                                    std::size_t budget = parse_budget) {
  return written(parse(html, stop, budget), html, stop, budget);
}

// From this size on, a page's bound is found on a thread of its own while
// the parser reads the whole page: nearly every page is within the caps, and
// then the scan takes no time of the conversion's. A scan that finds a cap
// passed abandons that parse (within 1,024 of its allocations, long before
// it reaches the place, as the scan is many times faster), and the bounded
// page is parsed instead. None when no thread could be started.
constexpr std::size_t scan_beside_bytes = std::size_t{1} << 20;

std::optional<Result<std::string>> convert_scanning_beside(std::string_view html, const std::stop_token& stop,
                                                           std::size_t budget) {
  std::stop_source past_caps;
  std::optional<std::string> bounded;
  std::exception_ptr failed;
  {
    std::jthread scan;
    try {
      scan = std::jthread([&] {
        try {
          const auto past = first_past_caps(html, page_caps);
          if (!past) return;
          past_caps.request_stop();
          bounded = flattened_from(html, *past);
        } catch (...) {
          failed = std::current_exception();
          past_caps.request_stop();
        }
      });
    } catch (const std::system_error&) {
      return std::nullopt;
    }
    Tree tree = parse(html, stop, budget, past_caps.get_token());
    scan.join();
    if (failed) std::rethrow_exception(failed);
    if (!bounded) return written(std::move(tree), html, stop, budget);
  }
  return convert_bounded(*bounded, stop, budget);
}

}  // namespace

Result<std::string> convert_html_to_markdown(std::string_view html, std::stop_token stop) {
  return convert_html_to_markdown_within(html, parse_budget, std::move(stop));
}

Result<std::string> convert_html_to_markdown_within(std::string_view html, std::size_t parse_bytes,
                                                    std::stop_token stop) {
  if (stop.stop_requested()) return stopped_reading();
  if (html.size() >= scan_beside_bytes) {
    if (auto converted = convert_scanning_beside(html, stop, parse_bytes)) return std::move(*converted);
  }
  const auto bounded = bounded_html(html);
  return convert_bounded(bounded ? std::string_view(*bounded) : html, stop, parse_bytes);
}

namespace {

// A frameset given once the body holds only empty elements takes the body
// out of the page: a leading piece of such a page says nothing of the rest.
bool holds_frameset(std::string_view html) {
  constexpr std::string_view word = "<frameset";
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (html.size() - at < word.size()) return false;
    bool same = true;
    for (std::size_t i = 1; i < word.size() && same; ++i)
      same = (html[at + i] | 0x20) == word[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

Result<std::string> convert_html_to_markdown_start(std::string_view whole, std::size_t chars,
                                                   std::size_t first_read, std::stop_token stop) {
  if (stop.stop_requested()) return stopped_reading();
  // Its pieces are cut from the page within the caps, so each reads as the
  // start of what the whole conversion reads.
  const auto bounded = bounded_html(whole);
  const std::string_view html = bounded ? std::string_view(*bounded) : whole;
  // A piece ends just before a "<": text running up to the end of the piece
  // reads as it does in the whole page, and a construct cut in two lies
  // within the part that is not written.
  std::size_t read = std::max<std::size_t>(first_read, 1);
  for (int tries = 0; tries < 2 && read <= html.size() / 2; ++tries) {
    if (tries == 0 && holds_frameset(html)) break;
    const std::size_t cut = html.rfind('<', read);
    if (cut == std::string_view::npos || cut == 0) {
      read *= 4;
      continue;
    }
    Tree tree = parse(html.substr(0, cut), stop);
    if (tree.escape == Arena::stopped) return stopped_reading();
    if (!tree.output) break;
    Writer writer;
    writer.settled(tree.output->root);
    std::string text = writer.take();
    const std::size_t got = unicode::count_chars(text);
    if (got >= chars) return text;
    // The next piece is sized from the characters this one gave.
    const double wanted =
        got ? static_cast<double>(read) * static_cast<double>(chars) / static_cast<double>(got) * 1.25
            : static_cast<double>(read) * 4;
    read = wanted > static_cast<double>(html.size()) ? html.size()
                                                     : std::max(read * 2, static_cast<std::size_t>(wanted));
  }
  return convert_bounded(html, stop);
}

std::optional<std::string> read_html_title(std::string_view html) {
  std::string lower(html);
  for (auto& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  const auto open = lower.find("<title");
  if (open == std::string::npos) return std::nullopt;
  const auto close = lower.find('>', open);
  if (close == std::string::npos) return std::nullopt;
  const auto end = lower.find("</title", close + 1);
  if (end == std::string::npos) return std::nullopt;
  // As a fragment of a body, so the title's text is not dropped with a head.
  auto converted = convert_html_to_markdown("<body>" + std::string(html.substr(close + 1, end - close - 1)));
  if (!converted) return std::nullopt;
  std::string joined;
  bool space = false;
  for (std::size_t at = 0; at < converted->size();) {
    const auto d = unicode::decode_at(*converted, at);
    if (!d.ill_formed && unicode::is_white_space(d.code_point)) {
      space = true;
    } else {
      if (space && !joined.empty()) joined += ' ';
      space = false;
      joined.append(converted->substr(at, d.size));
    }
    at += d.size;
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

}  // namespace plovern_lib::knowledge

#include "desktop/knowledge/office_text.h"

#include <expat.h>
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "unicode/unicode.h"

namespace plovern_lib::knowledge {

namespace {

namespace unicode = plovern_core::unicode;

// The archive, held over the caller's bytes.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

Result<Archive> open_archive(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (source) zip_source_free(source);
    return std::unexpected(std::string("it isn't a valid Office file"));
  }
  return Archive(archive);
}

bool has_member(zip_t* archive, const std::string& name) {
  return zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

const std::string stopped_sentence = "its reading was stopped";

// One file's reading: its archive, what its parts may still unpack to in
// all, the caller's stop and who watches it.
struct Reading {
  zip_t* archive = nullptr;
  std::size_t bytes_left = max_office_total_bytes;
  std::stop_token stop;
  const OfficeProgress* progress = nullptr;
  std::size_t elements = 0;  // read so far, in all parts

  bool stop_requested() const {
    if (progress && *progress) (*progress)(elements);
    return stop.stop_requested();
  }
};

// The text handed back, counted whole and kept up to the cut, so a huge
// document holds no more than the cut in memory. A sink with a limit one
// past the cut holds one part's text for reuse: appended again, it still
// tells whether the whole went past the cut.
class TextSink {
 public:
  explicit TextSink(std::size_t limit = max_office_text_chars) : limit_(limit) {}
  void append(std::string_view text) {
    if (count_ > limit_) return;  // past the cut: only "more" matters
    for (std::size_t at = 0; at < text.size();) {
      const auto c = unicode::decode_at(text, at);
      if (count_ < limit_) kept_.append(text.substr(at, c.size));
      ++count_;
      at += c.size;
      if (count_ > limit_) return;
    }
  }
  void append(char c) { append(std::string_view(&c, 1)); }
  // `count` times the one ASCII character `c`.
  void append_repeated(char c, std::size_t count) {
    if (count_ > limit_) return;
    const std::size_t kept = std::min(count, limit_ - std::min(limit_, count_));
    kept_.append(kept, c);
    count_ += std::min(count, limit_ + 1 - count_);
  }
  // Past the cut: nothing appended changes what is answered.
  bool full() const { return count_ > limit_; }
  std::string finish() && {
    if (count_ > limit_) kept_ += office_cut_note;
    return std::move(kept_);
  }
  // What was kept, without the note.
  std::string take() && { return std::move(kept_); }

 private:
  std::size_t limit_;
  std::string kept_;
  std::size_t count_ = 0;
};

// "amp", "lt", "gt", "quot", "apos", "#123" and "#x7B" give their character;
// any other reference gives none.
std::optional<char32_t> resolve_entity_reference(std::string_view name) {
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x';
  const auto digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  const bool valid = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                     (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
  if (!valid) return std::nullopt;
  return static_cast<char32_t>(value);
}

// What the XML parser is given of a part. Every entity reference in text or
// in a quoted value reaches it as a reference it resolves to the character
// `resolve_entity_reference` gives, or not at all, so no reference is unknown
// to it and no entity a part declares is ever expanded. Comments, processing
// instructions and CDATA sections, which give no text, are left out whole:
// the parser would hold each one entire in memory and scan it again for every
// piece that arrives. The XML declaration goes with them, so no part is ever
// taken as standalone. After a document type, whose declarations may hold any
// of these openings in quotes, only the references are rewritten.
//
// A document type's internal subset is still read by the parser, so what is
// not well formed in it fails, but it begins with a reference to a parameter
// entity that is never read: in a part that is not standalone, the parser
// then applies none of the declarations after it (no attribute default and
// no attribute value normalised by its declared type), as XML asks of a
// parser that does not read external entities.
class MarkupFilter {
 public:
  void feed(std::string_view in, std::string& out) {
    for (std::size_t at = 0; at < in.size();) {
      switch (mode_) {
        case Mode::text: {
          const auto next = after_doctype_ ? in.find('&', at) : find_any(in, at, '&', '<');
          out.append(in.substr(at, next - at));
          if (next == std::string_view::npos) return;
          at = next + 1;
          if (in[next] == '<' && at < in.size() && in[at] != '!' && in[at] != '?') {
            out += '<';  // the usual case: a start or end tag
            mode_ = Mode::tag;
            break;
          }
          held_.assign(1, in[next]);
          mode_ = in[next] == '&' ? Mode::reference : Mode::opening;
          after_reference_ = Mode::text;
          break;
        }
        case Mode::tag: {
          // Within a tag only its quoted values hold references.
          const auto next = find_any(in, at, '"', '\'', '>');
          out.append(in.substr(at, next - at));
          if (next == std::string_view::npos) return;
          out += in[next];
          if (in[next] == '>')
            mode_ = Mode::text;
          else
            quote_ = in[next], mode_ = Mode::quoted;
          at = next + 1;
          break;
        }
        case Mode::quoted: {
          const auto next = find_any(in, at, quote_, '&');
          out.append(in.substr(at, next - at));
          if (next == std::string_view::npos) return;
          if (in[next] == '&') {
            held_.assign(1, '&');
            mode_ = Mode::reference;
            after_reference_ = Mode::quoted;
          } else {
            out += quote_;
            mode_ = Mode::tag;
          }
          at = next + 1;
          break;
        }
        case Mode::reference:
          at = reference(in, at, out);
          break;
        case Mode::opening:
          at = opening(in, at, out);
          break;
        case Mode::left_out:
          at = left_out(in, at);
          break;
        case Mode::doctype_header:
          at = doctype_header(in, at, out);
          break;
      }
    }
  }

  // At the part's end: a construct left open is given to the parser open,
  // so it fails as the part is not well-formed.
  void finish(std::string& out) {
    if (mode_ == Mode::left_out)
      out += "<!--";
    else if (mode_ == Mode::reference && long_name_)
      out += "&x";
    else if (mode_ == Mode::reference || mode_ == Mode::opening)
      out += held_;
    mode_ = Mode::text;
  }

 private:
  enum class Mode { text, tag, quoted, reference, opening, left_out, doctype_header };
  // The first of a few bytes from `at` on, or npos: a plain scan, for the
  // runs between them are short.
  template <class... Bytes>
  static std::size_t find_any(std::string_view in, std::size_t at, Bytes... bytes) {
    for (; at < in.size(); ++at)
      if (((in[at] == bytes) || ...)) return at;
    return std::string_view::npos;
  }

  // Longer than any name `resolve_entity_reference` resolves.
  static constexpr std::size_t longest_name = 12;

  static bool name_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '#' || c == '_' || c == '-' || c == '.' || c == ':';
  }

  std::size_t reference(std::string_view in, std::size_t at, std::string& out) {
    for (; at < in.size(); ++at) {
      const char c = in[at];
      if (c == ';') {
        if (!long_name_) {
          const std::string_view name = std::string_view(held_).substr(1);
          if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") {
            out += held_;
            out += ';';
          } else if (const auto resolved = resolve_entity_reference(name)) {
            out += fmt::format("&#x{:X};", static_cast<std::uint32_t>(*resolved));
          }
        }
        long_name_ = false;
        mode_ = after_reference_;
        return at + 1;
      }
      if (!name_byte(c)) {
        // Not a reference: what the parser makes of a bare "&" stands. A
        // long name is given back as a short one, for the same outcome; a
        // blank keeps it from joining what follows into a reference.
        out += long_name_ ? std::string_view("&x") : std::string_view(held_);
        if (c == '&' || c == '<') out += ' ';
        long_name_ = false;
        mode_ = after_reference_;
        return at;
      }
      if (!long_name_) {
        held_ += c;
        if (held_.size() > longest_name) long_name_ = true;
      }
    }
    return at;
  }

  std::size_t opening(std::string_view in, std::size_t at, std::string& out) {
    static constexpr std::string_view openings[] = {"<!--", "<?", "<![CDATA[", "<!DOCTYPE"};
    for (; at < in.size(); ++at) {
      held_ += in[at];
      bool prefix = false;
      for (const auto o : openings) {
        if (held_ == o) {
          if (o == "<!DOCTYPE") {
            out += held_;
            after_doctype_ = true;
            header_quote_ = 0;
            mode_ = Mode::doctype_header;
          } else {
            closing_ = o == "<!--" ? "-->" : o == "<?" ? "?>" : "]]>";
            matched_ = 0;
            mode_ = Mode::left_out;
          }
          return at + 1;
        }
        if (o.starts_with(held_)) prefix = true;
      }
      if (!prefix) {
        // A tag: its last byte is read as the tag's.
        held_.pop_back();
        out += held_;
        mode_ = Mode::tag;
        return at;
      }
    }
    return at;
  }

  // The document type's name and external id, up to its internal subset
  // (whose start gets the unread reference) or its end; a quoted id may hold
  // either bracket.
  std::size_t doctype_header(std::string_view in, std::size_t at, std::string& out) {
    for (; at < in.size(); ++at) {
      const char c = in[at];
      out += c;
      if (header_quote_) {
        if (c == header_quote_) header_quote_ = 0;
      } else if (c == '"' || c == '\'') {
        header_quote_ = c;
      } else if (c == '[' || c == '>') {
        if (c == '[') out += " %unread; ";
        mode_ = Mode::text;
        return at + 1;
      }
    }
    return at;
  }

  // Skips to the end of a comment ("-->"), instruction ("?>") or CDATA
  // section ("]]>"): a run of the closing's first byte, long enough, then ">".
  std::size_t left_out(std::string_view in, std::size_t at) {
    const char run = closing_[0];
    const std::size_t needed = closing_.size() - 1;
    for (; at < in.size(); ++at) {
      const char c = in[at];
      if (c == run) {
        ++matched_;
      } else if (c == '>' && matched_ >= needed) {
        mode_ = Mode::text;
        return at + 1;
      } else {
        matched_ = 0;
      }
    }
    return at;
  }

  Mode mode_ = Mode::text, after_reference_ = Mode::text;
  char quote_ = '"';
  char header_quote_ = 0;
  bool after_doctype_ = false;
  bool long_name_ = false;
  std::string held_;
  std::string_view closing_;
  std::size_t matched_ = 0;
};

std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

enum class EventKind { start, end, text };
struct Event {
  EventKind kind;
  std::string_view name;                  // local name of start and end
  const XML_Char** attributes = nullptr;  // of a start: names and values in turn
  std::size_t written = 0;                // the entries of those written in the tag
  std::string_view text;                  // text, references resolved

  // The value of the attribute written exactly so, when the tag has it.
  std::optional<std::string_view> attribute(std::string_view name) const {
    for (std::size_t i = 0; i + 1 < written; i += 2)
      if (name == attributes[i]) return std::string_view(attributes[i + 1]);
    return std::nullopt;
  }
};

// What the parser may hold of one part at once (its nesting, names and
// pending bytes): far past any real part, and a bound on a hostile one.
constexpr std::size_t max_parser_bytes = 64u << 20;

// The parser's allocations, counted against the budget of the part being
// read on this thread; each block carries its size before it.
struct ParserBudget {
  std::size_t left = max_parser_bytes;
  bool exceeded = false;
};
thread_local ParserBudget* parser_budget = nullptr;
constexpr std::size_t header_bytes = 16;

void* budget_malloc(std::size_t size) {
  if (parser_budget && size > parser_budget->left) {
    parser_budget->exceeded = true;
    return nullptr;
  }
  auto* base = static_cast<char*>(std::malloc(size + header_bytes));
  if (!base) return nullptr;
  std::memcpy(base, &size, sizeof size);
  if (parser_budget) parser_budget->left -= size;
  return base + header_bytes;
}

void budget_free(void* block) {
  if (!block) return;
  char* base = static_cast<char*>(block) - header_bytes;
  std::size_t size;
  std::memcpy(&size, base, sizeof size);
  if (parser_budget) parser_budget->left += size;
  std::free(base);
}

void* budget_realloc(void* block, std::size_t size) {
  if (!block) return budget_malloc(size);
  char* base = static_cast<char*>(block) - header_bytes;
  std::size_t old;
  std::memcpy(&old, base, sizeof old);
  if (parser_budget && size > old && size - old > parser_budget->left) {
    parser_budget->exceeded = true;
    return nullptr;
  }
  auto* moved = static_cast<char*>(std::realloc(base, size + header_bytes));
  if (!moved) return nullptr;
  std::memcpy(moved, &size, sizeof size);
  if (parser_budget) parser_budget->left = parser_budget->left + old - size;
  return moved + header_bytes;
}

const XML_Memory_Handling_Suite budget_suite{budget_malloc, budget_realloc, budget_free};

// Whoever takes a part's events.
struct EventTaker {
  void* reader;
  void (*take)(void* reader, const Event& e);
  void operator()(const Event& e) const { take(reader, e); }
};

template <class Reader>
EventTaker taker_of(Reader& reader) {
  return {&reader, [](void* r, const Event& e) { (*static_cast<Reader*>(r))(e); }};
}

// One part's XML read as a stream: bytes go in as they are unpacked, events
// come out in document order (an empty element gives its start and then its
// end), and the stop is looked at every few thousand elements.
class XmlStream {
 public:
  XmlStream(EventTaker taker, Reading& reading) : taker_(taker), reading_(reading) {
    const Budgeted budgeted(budget_);
    parser_ = XML_ParserCreate_MM("UTF-8", &budget_suite, nullptr);
    if (!parser_) {
      failed_ = true;
      return;
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, on_start, on_end);
    XML_SetCharacterDataHandler(parser_, on_text);
    XML_SetCdataSectionHandler(
        parser_, [](void* self) { static_cast<XmlStream*>(self)->in_cdata_ = true; },
        [](void* self) { static_cast<XmlStream*>(self)->in_cdata_ = false; });
  }
  ~XmlStream() {
    const Budgeted budgeted(budget_);
    if (parser_) XML_ParserFree(parser_);
  }
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  void feed(std::string_view bytes) {
    if (failed_ || stopped_) return;
    filter_.feed(bytes, pending_);
    // While the parser waits for the end of a long tag, more is gathered
    // before it scans again, so that tag is scanned a bounded number of times.
    const auto at = XML_GetCurrentByteIndex(parser_);
    const std::size_t waiting = at < 0 ? 0 : fed_ - static_cast<std::size_t>(at);
    if (pending_.size() >= std::max<std::size_t>(waiting, 1)) parse(false);
  }

  bool stopped() const { return stopped_; }

  // The part's end: its XML complete and well-formed, or why not.
  Result<void> finish() {
    if (!failed_ && !stopped_) {
      filter_.finish(pending_);
      parse(true);
    }
    if (stopped_) return std::unexpected(stopped_sentence);
    if (failed_) return std::unexpected(fmt::format("its XML could not be read: {}", why_));
    return {};
  }

 private:
  // The budget this part's parser allocates from, while it runs.
  struct Budgeted {
    explicit Budgeted(ParserBudget& budget) : previous(std::exchange(parser_budget, &budget)) {}
    ~Budgeted() { parser_budget = previous; }
    ParserBudget* previous;
  };

  void parse(bool final) {
    const Budgeted budgeted(budget_);
    const auto status = XML_Parse(parser_, pending_.data(), static_cast<int>(pending_.size()), final);
    fed_ += pending_.size();
    pending_.clear();
    if (status == XML_STATUS_OK || stopped_) return;
    failed_ = true;
    why_ = budget_.exceeded ? fmt::format("it needs over {} MB to read", max_parser_bytes >> 20)
                            : std::string(XML_ErrorString(XML_GetErrorCode(parser_)));
  }

  static void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& self = *static_cast<XmlStream*>(data);
    if (++self.reading_.elements % 4096 == 0 && self.reading_.stop_requested()) {
      self.stopped_ = true;
      XML_StopParser(self.parser_, XML_FALSE);
      return;
    }
    // The parser lists an attribute a declaration defaults after those the
    // tag writes: only the written ones are handed on.
    const int written = XML_GetSpecifiedAttributeCount(self.parser_);
    self.taker_(Event{
        EventKind::start, local_name(name), attributes, static_cast<std::size_t>(std::max(written, 0)), {}});
  }
  static void on_end(void* data, const XML_Char* name) {
    auto& self = *static_cast<XmlStream*>(data);
    if (!self.stopped_) self.taker_(Event{EventKind::end, local_name(name), nullptr, 0, {}});
  }
  static void on_text(void* data, const XML_Char* text, int size) {
    auto& self = *static_cast<XmlStream*>(data);
    if (!self.in_cdata_ && !self.stopped_)
      self.taker_(
          Event{EventKind::text, {}, nullptr, 0, std::string_view(text, static_cast<std::size_t>(size))});
  }

  EventTaker taker_;
  Reading& reading_;
  ParserBudget budget_;
  XML_Parser parser_ = nullptr;
  MarkupFilter filter_;
  std::string pending_;
  std::size_t fed_ = 0;
  bool in_cdata_ = false, failed_ = false, stopped_ = false;
  std::string why_ = "the parser could not start";
};

// The bytes of a sequence the chunk's end cuts short, to be completed by the
// next chunk (0 when it ends between characters).
std::size_t unfinished_tail(std::string_view bytes) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// One member inflated as a stream into the XML reader, read one byte past
// the limit whatever size it declares; the limit is the part's, or what the
// file has left. The part is read to its end even when its XML fails early,
// so that a part too large or not UTF-8 fails as such.
Result<void> read_part_xml(Reading& reading, const std::string& name, EventTaker taker) {
  if (reading.stop_requested()) return std::unexpected(stopped_sentence);
  zip_t* archive = reading.archive;
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::unexpected(fmt::format("it has no {}", name));
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file) return std::unexpected(fmt::format("its {} could not be read: {}", name, zip_strerror(archive)));
  const std::size_t limit = std::min(max_office_part_bytes, reading.bytes_left);
  XmlStream xml(taker, reading);
  constexpr std::size_t chunk = 1u << 16;
  // The start holds the bytes of a character the last chunk cut short.
  std::string buffer(chunk + 4, '\0');
  std::size_t carried = 0, total = 0;
  bool valid = true;
  while (total <= limit) {
    if (reading.stop.stop_requested()) return std::unexpected(stopped_sentence);
    const std::size_t want = std::min(chunk, limit + 1 - total);
    const zip_int64_t got = zip_fread(file.get(), buffer.data() + carried, want);
    if (got < 0)
      return std::unexpected(fmt::format("its {} could not be read: {}", name,
                                         zip_error_strerror(zip_file_get_error(file.get()))));
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    const std::string_view fresh(buffer.data() + carried, static_cast<std::size_t>(got));
    if (valid) {
      const std::string_view all(buffer.data(), carried + fresh.size());
      const std::size_t tail = unfinished_tail(all);
      valid = unicode::is_valid_utf8(all.substr(0, all.size() - tail));
      if (valid && total <= limit) xml.feed(fresh);
      if (xml.stopped()) return std::unexpected(stopped_sentence);
      std::memmove(buffer.data(), all.data() + all.size() - tail, tail);
      carried = tail;
    }
  }
  if (total > limit && limit < max_office_part_bytes)
    return std::unexpected(fmt::format("it unpacks to over {} MB in all", max_office_total_bytes >> 20));
  if (!valid || carried > 0)
    return std::unexpected(fmt::format("its {} could not be read: it is not valid UTF-8", name));
  if (total > max_office_part_bytes)
    return std::unexpected(fmt::format("its {} unpacks to over 64 MB", name));
  if (auto done = xml.finish(); !done) return done;
  reading.bytes_left -= total;
  return {};
}

template <class Reader>
Result<void> read_part_with(Reading& reading, const std::string& name, Reader& reader) {
  return read_part_xml(reading, name, taker_of(reader));
}

// The words of a document.
struct DocumentReader {
  TextSink& out;
  bool text_on = false, in_tabs = false;
  void operator()(const Event& e) { document_text_event(e); }
  void document_text_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (text_on) out.append(e.text);
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "t")
      text_on = start;
    else if (e.name == "tabs")
      in_tabs = start;
    else if (start && e.name == "tab" && !in_tabs)
      out.append('\t');
    else if (start && (e.name == "br" || e.name == "cr"))
      out.append('\n');
    else if (!start && e.name == "p")
      out.append('\n');
  }
};

// The words of one slide.
struct SlideReader {
  TextSink& out;
  bool text_on = false;
  void operator()(const Event& e) { slide_text_event(e); }
  void slide_text_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (text_on) out.append(e.text);
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "t")
      text_on = start;
    else if (start && e.name == "br")
      out.append('\n');
    else if (!start && e.name == "p")
      out.append('\n');
  }
};

// The workbook's shared strings, by index: one run of text and where each
// string ends in it, so millions of short strings cost a few bytes each.
class SharedStrings {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  // The string being read gets `more`; `end_string` makes it the next index.
  void append(std::string_view more) { text_.append(more); }
  void end_string() { ends_.push_back(static_cast<std::uint32_t>(text_.size())); }
  void shrink() {
    text_.shrink_to_fit();
    ends_.shrink_to_fit();
  }

 private:
  std::string text_;  // within a part's 64 MiB, so offsets fit 32 bits
  std::vector<std::uint32_t> ends_;
};

// Phonetic runs left out.
struct SharedStringReader {
  SharedStrings strings;
  bool text_on = false, phonetic = false;
  void operator()(const Event& e) { shared_string_event(e); }
  void shared_string_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (text_on && !phonetic) strings.append(e.text);
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "t")
      text_on = start;
    else if (e.name == "rPh")
      phonetic = start;
    else if (!start && e.name == "si")
      strings.end_string();
  }
};

// The zero-based column of a reference such as "AB12", saturating; none
// without a leading letter.
std::optional<std::size_t> cell_column(std::string_view reference) {
  std::size_t column = 0;
  bool any = false;
  for (const char c : reference) {
    int letter = -1;
    if (c >= 'A' && c <= 'Z')
      letter = c - 'A' + 1;
    else if (c >= 'a' && c <= 'z')
      letter = c - 'a' + 1;
    if (letter < 0) break;
    any = true;
    column = column > max_sheet_columns ? column : column * 26 + static_cast<std::size_t>(letter);
  }
  if (!any) return std::nullopt;
  return column - 1;
}

// One sheet's rows as tab-separated cells. A row keeps only the cells it
// has, by column, so a lone cell far to the right costs one cell.
struct SheetReader {
  SheetReader(TextSink& sink, const SharedStrings& strings) : out(sink), shared(strings) {}
  TextSink& out;
  const SharedStrings& shared;

  enum class Source : std::uint8_t { own, shared, yes, no, empty };
  // A cell's text: a run of the row's own texts, a shared string (never
  // copied, so a string repeated in many cells costs nothing) or a word.
  struct Cell {
    std::uint32_t column;
    Source source;
    std::uint32_t at = 0, size = 0;  // the run, or the shared string's index in `at`
  };
  std::vector<Cell> row;   // in the order placed; `settle` sorts them
  std::size_t length = 0;  // the columns the row spans
  // The row's own texts; the cell value being read runs from `value_at`.
  std::string texts;
  std::size_t value_at = 0;
  std::optional<std::size_t> column;
  std::optional<std::string> type;
  bool value_on = false;

  void operator()(const Event& e) { sheet_event(e); }
  void sheet_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (value_on) texts.append(e.text);
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "c") {
      if (start) {
        const auto r = e.attribute("r");
        column = r ? cell_column(*r) : std::nullopt;
        const auto t = e.attribute("t");
        type = t ? std::optional<std::string>(*t) : std::nullopt;
        texts.resize(value_at);
      } else {
        place_cell();
      }
    } else if (e.name == "v" || e.name == "t") {
      value_on = start;
    } else if (!start && e.name == "row") {
      write_row();
      row.clear();
      length = 0;
      texts.erase(0, value_at);  // a value still being read stays
      value_at = 0;
    }
  }

  std::string_view text_of(const Cell& cell) const {
    switch (cell.source) {
      case Source::own:
        return std::string_view(texts).substr(cell.at, cell.size);
      case Source::shared:
        return shared[cell.at];
      case Source::yes:
        return "TRUE";
      case Source::no:
        return "FALSE";
      case Source::empty:
        break;
    }
    return {};
  }

  // The cell as its type reads its value; a value taken as the cell's own
  // text is used up, one only looked at stays for a cell read again.
  Cell cell_text(std::uint32_t at) {
    const std::string_view value = std::string_view(texts).substr(value_at);
    if (!type || type->size() != 1 || (*type != "b" && *type != "s")) {
      const Cell cell{at, Source::own, static_cast<std::uint32_t>(value_at),
                      static_cast<std::uint32_t>(value.size())};
      value_at = texts.size();
      return cell;
    }
    if (*type == "b") return Cell{at, unicode::trim(value) == "1" ? Source::yes : Source::no};
    auto digits = unicode::trim(value);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::size_t index = 0;
    bool valid = !digits.empty();
    for (const char c : digits) {
      if (c < '0' || c > '9' || index > (SIZE_MAX - 9) / 10) {
        valid = false;
        break;
      }
      index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    if (valid && index < shared.size()) return Cell{at, Source::shared, static_cast<std::uint32_t>(index)};
    return Cell{at, Source::empty};
  }

  void place_cell() {
    const auto at = column.value_or(length);
    if (at >= max_sheet_columns) return;  // past any real sheet: dropped
    row.push_back(cell_text(static_cast<std::uint32_t>(at)));
    length = std::max(length, at + 1);
    if (row.size() > 2 * max_sheet_columns) settle();  // a row of many repeats stays small
  }

  // By column, each column's last placed cell only.
  void settle() {
    const auto not_after = [](const Cell& a, const Cell& b) { return a.column >= b.column; };
    if (std::adjacent_find(row.begin(), row.end(), not_after) == row.end()) return;  // the usual row
    std::stable_sort(row.begin(), row.end(),
                     [](const Cell& a, const Cell& b) { return a.column < b.column; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < row.size(); ++i)
      if (i + 1 == row.size() || row[i + 1].column != row[i].column) row[kept++] = row[i];
    row.resize(kept);
  }

  void write_row() {
    if (out.full()) return;
    settle();
    bool blank = true;
    for (const auto& cell : row)
      if (!unicode::trim(text_of(cell)).empty()) blank = false;
    if (blank) return;
    // Trailing empty cells, and tabs a last cell ends with, go.
    std::size_t last = row.size();
    std::string_view last_text;
    while (last > 0) {
      last_text = text_of(row[last - 1]);
      const auto end = last_text.find_last_not_of('\t');
      if (end != std::string_view::npos) {
        last_text = last_text.substr(0, end + 1);
        break;
      }
      --last;
    }
    // Every column before the last cell's ends with a tab.
    const std::size_t last_column = row[last - 1].column;
    std::size_t column_at = 0;
    for (std::size_t i = 0; i + 1 < last && !out.full(); ++i) {
      out.append_repeated('\t', row[i].column - column_at);
      out.append(text_of(row[i]));
      column_at = row[i].column;
    }
    out.append_repeated('\t', last_column - column_at);
    out.append(last_text);
    out.append('\n');
  }
};

struct OrderedPart {
  std::string label, part;
};

// A relationship's target as a part name, from the main part's folder.
std::string resolve_target(std::string_view folder, std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::vector<std::string_view> kept;
  const auto walk = [&](std::string_view path) {
    while (true) {
      const auto slash = path.find('/');
      const auto piece = path.substr(0, slash);
      if (piece == "..") {
        if (!kept.empty()) kept.pop_back();
      } else if (!piece.empty() && piece != ".") {
        kept.push_back(piece);
      }
      if (slash == std::string_view::npos) return;
      path.remove_prefix(slash + 1);
    }
  };
  walk(folder);
  walk(target);
  std::string out;
  for (const auto piece : kept) {
    if (!out.empty()) out += '/';
    out += piece;
  }
  return out;
}

// A relationships part's ids and targets in one run of text, found by id
// (the first of an id counts): a part of millions stays a few bytes each.
class Relationships {
 public:
  void add(std::string_view id, std::string_view target) {
    entries_.push_back({static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(id.size()),
                        static_cast<std::uint32_t>(target.size())});
    text_.append(id);
    text_.append(target);
  }
  void index() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const Entry& a, const Entry& b) { return id(a) < id(b); });
  }
  std::optional<std::string_view> target(std::string_view wanted) const {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                                        [&](const Entry& e, std::string_view w) { return id(e) < w; });
    if (found == entries_.end() || id(*found) != wanted) return std::nullopt;
    return std::string_view(text_).substr(found->at + found->id_size, found->target_size);
  }

 private:
  struct Entry {
    std::uint32_t at, id_size, target_size;
  };
  std::string_view id(const Entry& e) const { return std::string_view(text_).substr(e.at, e.id_size); }
  std::string text_;
  std::vector<Entry> entries_;
};

// The slides or sheets the main part lists, in its order, each with its
// part name through the relationships.
Result<std::vector<OrderedPart>> list_ordered_parts(Reading& reading, const std::string& main_part,
                                                    const std::string& relationships_part,
                                                    std::string_view element, std::string_view plural) {
  Relationships relationships;
  auto collect_relationship = [&](const Event& e) {
    if (e.kind != EventKind::start || e.name != "Relationship") return;
    const auto id = e.attribute("Id");
    const auto target = e.attribute("Target");
    if (id && target) relationships.add(*id, *target);
  };
  if (auto read = read_part_with(reading, relationships_part, collect_relationship); !read)
    return std::unexpected(std::move(read.error()));
  relationships.index();

  const auto slash = main_part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : main_part.substr(0, slash);
  std::vector<OrderedPart> parts;
  bool too_many = false;
  auto collect_ordered_part = [&](const Event& e) {
    if (too_many || e.kind != EventKind::start || e.name != element) return;
    const auto id = e.attribute("r:id");
    if (!id) return;
    const auto target = relationships.target(*id);
    if (!target) return;
    if (parts.size() == max_office_listed_parts) {
      too_many = true;
      return;
    }
    parts.push_back({std::string(e.attribute("name").value_or("")), resolve_target(folder, *target)});
  };
  if (auto read = read_part_with(reading, main_part, collect_ordered_part); !read)
    return std::unexpected(std::move(read.error()));
  if (too_many) return std::unexpected(fmt::format("it lists over 10,000 {}", plural));
  return parts;
}

// Each listed part in order: `heading(i)` writes what comes before part i,
// `read(i, sink)` reads its text into the sink. A part listed more than
// once is read the first time only, its text kept for the others.
template <class Heading, class Read>
Result<void> write_listed_parts(const std::vector<OrderedPart>& parts, TextSink& out, Heading&& heading,
                                Read&& read) {
  std::unordered_map<std::string_view, std::size_t> listed;
  for (const auto& p : parts) ++listed[p.part];
  std::unordered_map<std::string_view, std::string> kept;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    heading(i);
    const std::string_view part = parts[i].part;
    if (const auto again = kept.find(part); again != kept.end()) {
      out.append(again->second);
    } else if (listed[part] == 1) {
      if (auto done = read(i, out); !done) return done;
    } else {
      TextSink own(max_office_text_chars + 1);
      if (auto done = read(i, own); !done) return done;
      auto text = std::move(own).take();
      out.append(text);
      kept.emplace(part, std::move(text));
    }
  }
  return {};
}

Result<void> document_text(Reading& reading, TextSink& out) {
  DocumentReader reader{out};
  return read_part_with(reading, "word/document.xml", reader);
}

Result<void> presentation_text(Reading& reading, TextSink& out) {
  auto slides = list_ordered_parts(reading, "ppt/presentation.xml", "ppt/_rels/presentation.xml.rels",
                                   "sldId", "slides");
  if (!slides) return std::unexpected(std::move(slides.error()));
  return write_listed_parts(
      *slides, out,
      [&](std::size_t i) {
        if (i > 0) out.append('\n');
        out.append(fmt::format("Slide {}\n", i + 1));
      },
      [&](std::size_t i, TextSink& sink) {
        SlideReader reader{sink};
        return read_part_with(reading, (*slides)[i].part, reader);
      });
}

Result<void> workbook_text(Reading& reading, TextSink& out) {
  SharedStringReader strings;
  if (has_member(reading.archive, "xl/sharedStrings.xml"))
    if (auto read = read_part_with(reading, "xl/sharedStrings.xml", strings); !read) return read;
  strings.strings.shrink();
  auto sheets =
      list_ordered_parts(reading, "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "sheet", "sheets");
  if (!sheets) return std::unexpected(std::move(sheets.error()));
  return write_listed_parts(
      *sheets, out,
      [&](std::size_t i) {
        if (i > 0) out.append('\n');
        out.append("Sheet: ");
        out.append((*sheets)[i].label);
        out.append('\n');
      },
      [&](std::size_t i, TextSink& sink) {
        SheetReader reader(sink, strings.strings);
        return read_part_with(reading, (*sheets)[i].part, reader);
      });
}

}  // namespace

std::optional<OfficeKind> office_kind_for_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  for (auto& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "docx" || extension == "docm") return OfficeKind::Document;
  if (extension == "pptx" || extension == "pptm") return OfficeKind::Presentation;
  if (extension == "xlsx" || extension == "xlsm") return OfficeKind::Workbook;
  return std::nullopt;
}

Result<std::string> extract_office_text(OfficeKind kind, std::string_view bytes, std::stop_token stop,
                                        const OfficeProgress& progress) {
  auto archive = open_archive(bytes);
  if (!archive) return std::unexpected(std::move(archive.error()));
  Reading reading{archive->get(), max_office_total_bytes, std::move(stop), &progress};
  TextSink out;
  Result<void> read;
  switch (kind) {
    case OfficeKind::Document:
      read = document_text(reading, out);
      break;
    case OfficeKind::Presentation:
      read = presentation_text(reading, out);
      break;
    case OfficeKind::Workbook:
      read = workbook_text(reading, out);
      break;
  }
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(out).finish();
}

}  // namespace plovern_lib::knowledge

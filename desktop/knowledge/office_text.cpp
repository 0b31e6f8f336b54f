#include "desktop/knowledge/office_text.h"

#include <fmt/format.h>
#include <zip.h>

#include <memory>
#include <pugixml.hpp>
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

// One file's reading: its archive, what its parts may still unpack to in
// all, and the caller's stop.
struct Reading {
  zip_t* archive = nullptr;
  std::size_t bytes_left = max_office_total_bytes;
  std::stop_token stop;
};

// One member inflated as a stream, read one byte past the limit whatever
// size it declares; the limit is the part's, or what the file has left.
Result<std::string> read_part_text(Reading& reading, const std::string& name) {
  if (reading.stop.stop_requested()) return std::unexpected(std::string("its reading was stopped"));
  zip_t* archive = reading.archive;
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::unexpected(fmt::format("it has no {}", name));
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file)
    return std::unexpected(fmt::format("its {} could not be read: {}", name, zip_strerror(archive)));
  const std::size_t limit = std::min(max_office_part_bytes, reading.bytes_left);
  std::string bytes;
  constexpr std::size_t chunk = 1u << 16;
  while (bytes.size() <= limit) {
    const std::size_t at = bytes.size();
    const std::size_t want = std::min(chunk, limit + 1 - at);
    bytes.resize(at + want);
    const zip_int64_t got = zip_fread(file.get(), bytes.data() + at, want);
    if (got < 0)
      return std::unexpected(
          fmt::format("its {} could not be read: {}", name, zip_error_strerror(zip_file_get_error(file.get()))));
    bytes.resize(at + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  if (bytes.size() > limit && limit < max_office_part_bytes)
    return std::unexpected(fmt::format("it unpacks to over {} MB in all", max_office_total_bytes >> 20));
  if (!unicode::is_valid_utf8(bytes))
    return std::unexpected(fmt::format("its {} could not be read: it is not valid UTF-8", name));
  if (bytes.size() > max_office_part_bytes) return std::unexpected(fmt::format("its {} unpacks to over 64 MB", name));
  reading.bytes_left -= bytes.size();
  return bytes;
}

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
std::optional<std::string> resolve_entity_reference(std::string_view name) {
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x';
  const auto digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  const bool valid = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                     (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
  if (!valid) return std::nullopt;
  std::string out;
  unicode::append_utf8(out, value);
  return out;
}

// Text as the part holds it, each entity reference resolved or dropped.
std::string resolve_entities(std::string_view raw) {
  if (raw.find('&') == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size();) {
    const auto amp = raw.find('&', at);
    out.append(raw.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    const auto semi = raw.find(';', amp + 1);
    if (semi == std::string_view::npos) {
      out.append(raw.substr(amp));
      break;
    }
    if (auto c = resolve_entity_reference(raw.substr(amp + 1, semi - amp - 1))) out += *c;
    at = semi + 1;
  }
  return out;
}

std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string attribute(const pugi::xml_node& node, const char* name) {
  return resolve_entities(node.attribute(name).value());
}

bool has_attribute(const pugi::xml_node& node, const char* name) {
  return static_cast<bool>(node.attribute(name));
}

enum class EventKind { start, end, text };
struct Event {
  EventKind kind;
  std::string_view name;  // local name of start and end
  const pugi::xml_node* node;
  std::string_view text;  // raw text, entities not yet resolved
};

// The part's events in document order: starts, ends and text; an empty
// element gives its start and then its end. Walked without recursion, so no
// nesting can exhaust the stack.
template <class OnEvent>
Result<void> read_xml(std::string& bytes, OnEvent&& on_event) {
  pugi::xml_document doc;
  const unsigned flags = pugi::parse_minimal | pugi::parse_ws_pcdata;
  const auto parsed = doc.load_buffer_inplace(bytes.data(), bytes.size(), flags, pugi::encoding_utf8);
  if (!parsed)
    return std::unexpected(
        fmt::format("its XML could not be read: {} at byte {}", parsed.description(), parsed.offset));
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_pcdata) {
      on_event(Event{EventKind::text, {}, &node, node.value()});
    } else if (node.type() == pugi::node_element) {
      on_event(Event{EventKind::start, local_name(node.name()), &node, {}});
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      on_event(Event{EventKind::end, local_name(node.name()), &node, {}});
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node && node.type() == pugi::node_element)
        on_event(Event{EventKind::end, local_name(node.name()), &node, {}});
    }
    if (node) node = node.next_sibling();
  }
  return {};
}

Result<std::string> read_part(Reading& reading, const std::string& name) { return read_part_text(reading, name); }

// The words of a document.
struct DocumentReader {
  TextSink& out;
  bool text_on = false, in_tabs = false;
  void operator()(const Event& e) { document_text_event(e); }
  void document_text_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (text_on) out.append(resolve_entities(e.text));
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "t") text_on = start;
    else if (e.name == "tabs") in_tabs = start;
    else if (start && e.name == "tab" && !in_tabs) out.append('\t');
    else if (start && (e.name == "br" || e.name == "cr")) out.append('\n');
    else if (!start && e.name == "p") out.append('\n');
  }
};

// The words of one slide.
struct SlideReader {
  TextSink& out;
  bool text_on = false;
  void operator()(const Event& e) { slide_text_event(e); }
  void slide_text_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (text_on) out.append(resolve_entities(e.text));
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "t") text_on = start;
    else if (start && e.name == "br") out.append('\n');
    else if (!start && e.name == "p") out.append('\n');
  }
};

// The workbook's shared strings, by index; phonetic runs left out.
struct SharedStringReader {
  std::vector<std::string> strings;
  std::string current;
  bool text_on = false, phonetic = false;
  void operator()(const Event& e) { shared_string_event(e); }
  void shared_string_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (text_on && !phonetic) current += resolve_entities(e.text);
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "t") text_on = start;
    else if (e.name == "rPh") phonetic = start;
    else if (!start && e.name == "si") strings.push_back(std::exchange(current, {}));
  }
};

// The zero-based column of a reference such as "AB12", saturating; none
// without a leading letter.
std::optional<std::size_t> cell_column(std::string_view reference) {
  std::size_t column = 0;
  bool any = false;
  for (const char c : reference) {
    int letter = -1;
    if (c >= 'A' && c <= 'Z') letter = c - 'A' + 1;
    else if (c >= 'a' && c <= 'z') letter = c - 'a' + 1;
    if (letter < 0) break;
    any = true;
    column = column > max_sheet_columns ? column : column * 26 + static_cast<std::size_t>(letter);
  }
  if (!any) return std::nullopt;
  return column - 1;
}

// One sheet's rows as tab-separated cells.
struct SheetReader {
  SheetReader(TextSink& sink, const std::vector<std::string>& strings) : out(sink), shared(strings) {}
  TextSink& out;
  const std::vector<std::string>& shared;
  // A cell's text: its own, or a shared string it points to (never copied,
  // so a string repeated in many cells costs nothing).
  struct Cell {
    std::string own;
    const std::string* shared = nullptr;
    std::string_view text() const { return shared ? std::string_view(*shared) : std::string_view(own); }
  };
  std::vector<Cell> row;
  std::optional<std::size_t> column;
  std::optional<std::string> type;
  std::string value;
  bool value_on = false;

  void operator()(const Event& e) { sheet_event(e); }
  void sheet_event(const Event& e) {
    if (e.kind == EventKind::text) {
      if (value_on) value += resolve_entities(e.text);
      return;
    }
    const bool start = e.kind == EventKind::start;
    if (e.name == "c") {
      if (start) {
        column = has_attribute(*e.node, "r") ? cell_column(attribute(*e.node, "r")) : std::nullopt;
        type = has_attribute(*e.node, "t") ? std::optional(attribute(*e.node, "t")) : std::nullopt;
        value.clear();
      } else {
        place_cell();
      }
    } else if (e.name == "v" || e.name == "t") {
      value_on = start;
    } else if (!start && e.name == "row") {
      write_row();
      row.clear();
    }
  }

  Cell cell_text() {
    if (!type || type->size() != 1) return Cell{std::move(value)};
    if (*type == "b") return Cell{unicode::trim(value) == "1" ? "TRUE" : "FALSE"};
    if (*type == "s") {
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
      if (valid && index < shared.size()) return Cell{{}, &shared[index]};
      return Cell{};
    }
    return Cell{std::move(value)};
  }

  void place_cell() {
    const auto at = column.value_or(row.size());
    if (at >= max_sheet_columns) return;  // past any real sheet: dropped
    auto cell = cell_text();
    if (at >= row.size()) row.resize(at + 1);
    row[at] = std::move(cell);
  }

  void write_row() {
    bool blank = true;
    for (const auto& cell : row)
      if (!unicode::trim(cell.text()).empty()) blank = false;
    if (blank) return;
    // Trailing empty cells, and tabs a last cell ends with, go.
    std::size_t last = row.size();
    std::string_view last_text;
    while (last > 0) {
      last_text = row[last - 1].text();
      const auto end = last_text.find_last_not_of('\t');
      if (end != std::string_view::npos) {
        last_text = last_text.substr(0, end + 1);
        break;
      }
      --last;
    }
    for (std::size_t i = 0; i + 1 < last; ++i) {
      out.append(row[i].text());
      out.append('\t');
    }
    out.append(last_text);
    out.append('\n');
  }
};

struct Relationship {
  std::string id, target;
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

// The slides or sheets the main part lists, in its order, each with its
// part name through the relationships (the first of an id counts).
Result<std::vector<OrderedPart>> list_ordered_parts(Reading& reading, const std::string& main_part,
                                                    const std::string& relationships_part,
                                                    std::string_view element, std::string_view plural) {
  std::unordered_map<std::string, std::string> relationships;
  auto rels = read_part(reading, relationships_part);
  if (!rels) return std::unexpected(std::move(rels.error()));
  const auto collect_relationship = [&](const Event& e) {
    if (e.kind == EventKind::start && e.name == "Relationship" && has_attribute(*e.node, "Id") &&
        has_attribute(*e.node, "Target"))
      relationships.try_emplace(attribute(*e.node, "Id"), attribute(*e.node, "Target"));
  };
  if (auto read = read_xml(*rels, collect_relationship); !read) return std::unexpected(std::move(read.error()));

  const auto slash = main_part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : main_part.substr(0, slash);
  auto main = read_part(reading, main_part);
  if (!main) return std::unexpected(std::move(main.error()));
  std::vector<OrderedPart> parts;
  bool too_many = false;
  const auto collect_ordered_part = [&](const Event& e) {
    if (too_many || e.kind != EventKind::start || e.name != element || !has_attribute(*e.node, "r:id")) return;
    const auto found = relationships.find(attribute(*e.node, "r:id"));
    if (found == relationships.end()) return;
    if (parts.size() == max_office_listed_parts) {
      too_many = true;
      return;
    }
    parts.push_back({attribute(*e.node, "name"), resolve_target(folder, found->second)});
  };
  if (auto read = read_xml(*main, collect_ordered_part); !read) return std::unexpected(std::move(read.error()));
  if (too_many) return std::unexpected(fmt::format("it lists over 10,000 {}", plural));
  return parts;
}

template <class Reader>
Result<void> read_part_with(Reading& reading, const std::string& name, Reader& reader) {
  auto bytes = read_part(reading, name);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return read_xml(*bytes, reader);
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
  auto slides =
      list_ordered_parts(reading, "ppt/presentation.xml", "ppt/_rels/presentation.xml.rels", "sldId", "slides");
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
  auto sheets = list_ordered_parts(reading, "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "sheet", "sheets");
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

Result<std::string> extract_office_text(OfficeKind kind, std::string_view bytes, std::stop_token stop) {
  auto archive = open_archive(bytes);
  if (!archive) return std::unexpected(std::move(archive.error()));
  Reading reading{archive->get(), max_office_total_bytes, std::move(stop)};
  TextSink out;
  Result<void> read;
  switch (kind) {
    case OfficeKind::Document: read = document_text(reading, out); break;
    case OfficeKind::Presentation: read = presentation_text(reading, out); break;
    case OfficeKind::Workbook: read = workbook_text(reading, out); break;
  }
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(out).finish();
}

}  // namespace plovern_lib::knowledge

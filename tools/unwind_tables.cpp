/*
 * Finds the functions of a linked 64-bit ELF file whose frame description the unwinder's search
 * table doesn't lead to. check_file maps the file, picks .eh_frame and .eh_frame_hdr by section
 * name, turns the first into descriptions and the second into table entries, and drops
 * descriptions of addresses outside executable sections. hidden_in then looks up the start of each
 * remaining function, and the symbol table names those that miss. Both sections are decoded
 * through Bytes, whose empty result on short input becomes an error text. Sections are views into
 * the mapping and must not outlive it.
 */
#include "tools/unwind_tables.h"

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace plovern_tools::unwind {
namespace {

// Pointer encodings of the unwinding tables (the DW_EH_PE_* values).
constexpr std::uint8_t pe_omit = 0xff;
// An encoding byte holds two fields: the low four bits say how the number is stored, the next
// three what it is relative to. 0x1b is 0x10 (pc-relative) with 0x0b (signed, 4 bytes).
constexpr std::uint8_t pe_format = 0x0f;
constexpr std::uint8_t pe_application = 0x70;
constexpr std::uint8_t pe_pcrel = 0x10;
constexpr std::uint8_t pe_datarel = 0x30;
constexpr std::uint8_t pe_aligned = 0x50;
constexpr std::uint8_t pe_datarel_sdata4 = 0x3b;

// A bounded reader over one section's bytes, knowing the address each byte
// is loaded at, since pc-relative values count from their own address.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size, std::uint64_t address)
      : data_(data), size_(size), address_(address) {}

  std::size_t offset() const { return at_; }
  // Takes any offset unchecked; has() catches one past the end before the next read.
  void seek(std::size_t offset) { at_ = offset; }
  std::uint64_t address() const { return address_ + at_; }
  // The first comparison must come first: with at_ past size_ the subtraction would wrap to a huge
  // number.
  bool has(std::size_t n) const { return at_ <= size_ && size_ - at_ >= n; }

  // Little-endian, for n up to 8: the bytes 34 12 give 0x1234. A short read leaves the cursor
  // where it was.
  std::optional<std::uint64_t> fixed(std::size_t n) {
    if (!has(n)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= std::uint64_t{data_[at_ + i]} << (8 * i);
    at_ += n;
    return value;
  }
  // Seven bits per byte, lowest first, until a byte without the top bit: 90 01 gives 0x10 + (1 <<
  // 7) = 144. Bits past the 64th are dropped but their bytes are still consumed, so the cursor
  // ends behind the number.
  std::optional<std::uint64_t> uleb() {
    std::uint64_t value = 0;
    for (unsigned shift = 0; has(1); shift += 7) {
      const std::uint8_t b = data_[at_++];
      if (shift < 64) value |= std::uint64_t{b & 0x7fu} << shift;
      if ((b & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  std::optional<std::int64_t> sleb() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    while (has(1)) {
      const std::uint8_t b = data_[at_++];
      if (shift < 64) value |= std::uint64_t{b & 0x7fu} << shift;
      shift += 7;
      if ((b & 0x80) == 0) {
        // Bit 0x40 of the last byte is the sign and is spread upward: the single byte 7c is 124,
        // and with all bits from the seventh up set it becomes -4. The shift is tested because
        // shifting by 64 or more is undefined.
        if (shift < 64 && (b & 0x40)) value |= ~std::uint64_t{0} << shift;
        return static_cast<std::int64_t>(value);
      }
    }
    return std::nullopt;
  }
  std::optional<std::string_view> text() {
    const void* nul = has(1) ? std::memchr(data_ + at_, 0, size_ - at_) : nullptr;
    if (nul == nullptr) return std::nullopt;
    std::string_view s(reinterpret_cast<const char*>(data_ + at_),
                       static_cast<const std::uint8_t*>(nul) - (data_ + at_));
    // Steps over the terminating zero too, which the returned view leaves out.
    at_ += s.size() + 1;
    return s;
  }

  // A value in `encoding`, pc-relative and data-relative ones made absolute.
  std::optional<std::uint64_t> encoded(std::uint8_t encoding, std::uint64_t data_base) {
    if ((encoding & pe_application) == pe_aligned) at_ = (at_ + 7) & ~std::size_t{7};
    // Taken after any alignment and before the read, since a pc-relative value counts from its own
    // first byte. With encoding 0x1b, a field at 0x2010 holding -16 gives 0x2000.
    const std::uint64_t field = address();
    std::optional<std::uint64_t> raw;
    switch (encoding & pe_format) {
      case 0x00: raw = fixed(8); break;
      case 0x01: raw = uleb(); break;
      case 0x02: raw = fixed(2); break;
      case 0x03: raw = fixed(4); break;
      case 0x04: raw = fixed(8); break;
      case 0x09: if (auto v = sleb()) raw = static_cast<std::uint64_t>(*v); break;
      // The cast to a signed type of the stored width extends the sign to 64 bits, so that adding
      // the base below wraps round to the lower address.
      case 0x0a: if (auto v = fixed(2)) raw = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int16_t>(*v)}); break;
      case 0x0b: if (auto v = fixed(4)) raw = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int32_t>(*v)}); break;
      case 0x0c: raw = fixed(8); break;
      default: return std::nullopt;
    }
    if (!raw) return std::nullopt;
    switch (encoding & pe_application) {
      case pe_pcrel: return *raw + field;
      case pe_datarel: return *raw + data_base;
      default: return *raw;
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t address_;
  std::size_t at_ = 0;
};

struct Section {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint64_t address = 0;
};

// What a description needs of its common entry: how its first address is written.
std::optional<std::uint8_t> description_encoding(Bytes in) {
  // The reader is a copy, placed just behind the common entry's length and id fields. The fields
  // must be taken in their stored order, as nothing else tells where the next one starts.
  const auto version = in.fixed(1);
  const auto augmentation = in.text();
  if (!version || !augmentation) return std::nullopt;
  if (augmentation->find("eh") != std::string_view::npos && !in.fixed(8)) return std::nullopt;
  if (!in.uleb() || !in.sleb()) return std::nullopt;
  // The return address register: one byte in version 1, a variable-length number in later ones.
  if (!(*version == 1 ? in.fixed(1) : in.uleb())) return std::nullopt;
  std::uint8_t encoding = 0;  // absolute, 8 bytes, when the entry names none
  if (augmentation->empty() || augmentation->front() != 'z') return encoding;
  if (!in.uleb()) return std::nullopt;
  // Each letter stands for data stored in the same order, so what precedes R has to be stepped
  // over at its exact size. For "zPLR" that is an encoding byte and a pointer, then one byte, then
  // the encoding wanted.
  for (char c : augmentation->substr(1)) {
    if (c == 'R') {
      const auto e = in.fixed(1);
      if (!e) return std::nullopt;
      encoding = static_cast<std::uint8_t>(*e);
    } else if (c == 'P') {
      const auto e = in.fixed(1);
      if (!e || !in.encoded(static_cast<std::uint8_t>(*e), 0)) return std::nullopt;
    } else if (c == 'L') {
      if (!in.fixed(1)) return std::nullopt;
    } else if (c != 'S' && c != 'B' && c != 'G') {
      // Its data's size is unknown, so a later R could not be located.
      return std::nullopt;  // an augmentation this reader does not know
    }
  }
  return encoding;
}

// Walks the records of .eh_frame in order. Common entries are passed by in the walk and read only
// when a description refers to one; the first malformed record ends the whole read with an error.
std::expected<std::vector<Description>, std::string> read_descriptions(const Section& frames) {
  std::vector<Description> out;
  std::unordered_map<std::size_t, std::optional<std::uint8_t>> encodings;  // by entry offset
  Bytes in(frames.data, frames.size, frames.address);
  while (in.has(4)) {
    const std::size_t start = in.offset();
    std::uint64_t length = *in.fixed(4);
    if (length == 0) continue;  // a terminator; a linker may leave several
    // This value announces that the real length follows in 8 bytes.
    if (length == 0xffffffff) {
      const auto wide = in.fixed(8);
      if (!wide) return std::unexpected("a frame record's length runs past .eh_frame");
      length = *wide;
    }
    const std::size_t body = in.offset();
    // A record needs at least the 4 bytes of its id, which is read below without a further check.
    if (!in.has(length) || length < 4) return std::unexpected("a frame record runs past .eh_frame");
    const std::size_t next = body + length;
    const std::uint64_t id = *in.fixed(4);
    if (id != 0) {
      // The id is the distance back from its own field to the common entry: a field at offset 0x44
      // holding 0x44 names the entry at offset 0. A larger id would point before the section.
      if (id > body) return std::unexpected("a frame description names no common entry");
      const std::size_t entry = body - id;
      auto [it, fresh] = encodings.try_emplace(entry);
      if (fresh) {
        // A copy does the jump, so that the main reader stays on this description's addresses. The
        // result is kept by entry offset, as many descriptions can share one entry.
        Bytes cie = in;
        cie.seek(entry);
        const auto entry_length = cie.fixed(4);
        if (!entry_length || *entry_length == 0xffffffff || !cie.fixed(4)) {
          return std::unexpected("a frame description's common entry can't be read");
        }
        it->second = description_encoding(cie);
      }
      if (!it->second) return std::unexpected("a common frame entry can't be read");
      const std::uint8_t encoding = *it->second;
      Description d;
      d.at = frames.address + start;
      const auto begin = in.encoded(encoding, 0);
      // The range is a length, not an address: it shares the storage format, but adding a base
      // would spoil it. With 0x1b it is read as 0x0b.
      const auto range = in.encoded(encoding & pe_format, 0);
      if (!begin || !range) return std::unexpected("a frame description's addresses can't be read");
      d.begin = *begin;
      d.range = *range;
      out.push_back(d);
    }
    // Skips the unread rest of the record, and the whole body of a common entry.
    in.seek(next);
  }
  return out;
}

struct Table {
  bool searchable = false;
  std::vector<Entry> entries;
};

std::expected<Table, std::string> read_table(const Section& header) {
  Bytes in(header.data, header.size, header.address);
  const auto version = in.fixed(1);
  const auto frame_encoding = in.fixed(1);
  const auto count_encoding = in.fixed(1);
  const auto table_encoding = in.fixed(1);
  // Testing the last of the four bytes covers the others: a failed read doesn't move the cursor,
  // so those after it fail as well.
  if (!version || *version != 1 || !table_encoding) return std::unexpected(".eh_frame_hdr is of an unknown version");
  // Read only to step over the pointer to .eh_frame; its size depends on the encoding.
  if (!in.encoded(static_cast<std::uint8_t>(*frame_encoding), header.address)) {
    return std::unexpected(".eh_frame_hdr is cut short");
  }
  Table table;
  // The runtime searches the table only in this one layout; otherwise it
  // walks every description, and nothing can be hidden.
  if (*count_encoding == pe_omit || *table_encoding != pe_datarel_sdata4) return table;
  const auto count = in.encoded(static_cast<std::uint8_t>(*count_encoding), header.address);
  // An entry is two 4-byte numbers, hence 8 bytes each.
  if (!count || !in.has(*count * 8)) return std::unexpected(".eh_frame_hdr's table is cut short");
  table.searchable = true;
  table.entries.reserve(*count);
  for (std::uint64_t i = 0; i < *count; ++i) {
    Entry e;
    // Both numbers are signed offsets from the start of .eh_frame_hdr: with the header at 0x3000,
    // a stored -0x1000 means 0x2000.
    e.begin = *in.encoded(pe_datarel_sdata4, header.address);
    e.description = *in.encoded(pe_datarel_sdata4, header.address);
    table.entries.push_back(e);
  }
  return table;
}

// Unmaps on every way out of check_file, including its early error returns.
struct Mapped {
  void* at = MAP_FAILED;
  std::size_t size = 0;
  ~Mapped() {
    if (at != MAP_FAILED) ::munmap(at, size);
  }
};

std::string demangled(const char* name) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter. When it fails, the
  // raw name is returned.
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// The description the table gives for `pc`, found as the GCC runtime finds
// it (which then takes it only if it covers `pc`); 0 when it gives none.
std::uint64_t look_up(const std::vector<Entry>& table, std::uint64_t pc) {
  if (table.empty() || pc < table.front().begin) return 0;
  // The last entry has no successor to compare with, so it is tried first; in the loop mid stays
  // below hi, which keeps mid + 1 in range.
  std::size_t mid = table.size() - 1;
  if (pc < table[mid].begin) {
    std::size_t lo = 0, hi = mid;
    while (lo < hi) {
      mid = (lo + hi) / 2;
      if (pc < table[mid].begin) {
        hi = mid;
      } else if (pc >= table[mid + 1].begin) {
        lo = mid + 1;
      } else {
        break;
      }
    }
    if (lo >= hi) return 0;  // an unsorted table: the runtime would abort here
  }
  return table[mid].description;
}

}  // namespace

std::vector<Hidden> hidden_in(const std::vector<Entry>& table, const std::vector<Description>& descriptions) {
  std::vector<Hidden> out;
  for (const Description& d : descriptions) {
    // An empty range covers no address, so nothing can be lost with it.
    if (d.range == 0) continue;
    const std::uint64_t found = look_up(table, d.begin);
    // Compares the addresses of the records, not the starts of the functions: two descriptions may
    // start at the same address, and only one can be found there.
    if (found != d.at) out.push_back({d, "", found});
  }
  return out;
}

std::expected<Report, std::string> check_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string("can't be opened: ") + std::strerror(errno));
  struct stat st {};
  Mapped file;
  // An empty file can't be mapped; it and a failed fstat leave the mapping unset, which is
  // reported below. The mapping stays valid after the descriptor is closed.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    file.size = static_cast<std::size_t>(st.st_size);
    file.at = ::mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (file.at == MAP_FAILED) return std::unexpected("can't be read");
  const auto* bytes = static_cast<const std::uint8_t*>(file.at);
  if (file.size < sizeof(Elf64_Ehdr) || std::memcmp(bytes, ELFMAG, SELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64 || bytes[EI_DATA] != ELFDATA2LSB) {
    return std::unexpected("is not a 64-bit little-endian ELF file");
  }
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes, sizeof eh);
  // tools/unwind_check.cpp compares this text to pass such files by, so the two must change
  // together.
  if (eh.e_type != ET_EXEC && eh.e_type != ET_DYN) return std::unexpected("is not a program or shared library");
  // The offset is tested before it is subtracted, and dividing avoids a product. The last test
  // also turns away a file with no sections.
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff > file.size ||
      (file.size - eh.e_shoff) / sizeof(Elf64_Shdr) < eh.e_shnum || eh.e_shstrndx >= eh.e_shnum) {
    return std::unexpected("has no readable section table");
  }
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), bytes + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
  auto contents = [&](const Elf64_Shdr& s) -> std::optional<Section> {
    // A NOBITS section has a size but no bytes in the file.
    if (s.sh_type == SHT_NOBITS || s.sh_offset > file.size || file.size - s.sh_offset < s.sh_size) return std::nullopt;
    return Section{bytes + s.sh_offset, static_cast<std::size_t>(s.sh_size), s.sh_addr};
  };
  const auto names = contents(sections[eh.e_shstrndx]);
  if (!names) return std::unexpected("has no readable section names");
  auto name_of = [&](const Elf64_Shdr& s) -> std::string_view {
    if (s.sh_name >= names->size) return {};
    const char* p = reinterpret_cast<const char*>(names->data) + s.sh_name;
    return {p, ::strnlen(p, names->size - s.sh_name)};
  };

  std::optional<Section> frames, header;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> code;  // executable address ranges
  const Elf64_Shdr* symbols = nullptr;
  for (const Elf64_Shdr& s : sections) {
    const std::string_view name = name_of(s);
    if (name == ".eh_frame") frames = contents(s);
    if (name == ".eh_frame_hdr") header = contents(s);
    if ((s.sh_flags & SHF_EXECINSTR) && (s.sh_flags & SHF_ALLOC)) code.emplace_back(s.sh_addr, s.sh_addr + s.sh_size);
    // The full symbol table wins over the dynamic one in whichever order they come.
    if (s.sh_type == SHT_SYMTAB || (s.sh_type == SHT_DYNSYM && symbols == nullptr)) symbols = &s;
  }

  Report report;
  if (!frames) return report;
  auto descriptions = read_descriptions(*frames);
  if (!descriptions) return std::unexpected(descriptions.error());
  // Descriptions of code a linker discarded may stay with made-up addresses.
  std::erase_if(*descriptions, [&](const Description& d) {
    for (const auto& [from, to] : code) {
      if (d.begin >= from && d.begin < to) return false;
    }
    // Empty descriptions stay wherever they point; the count below and hidden_in pass them over.
    return d.range != 0;
  });
  for (const Description& d : *descriptions) report.functions += d.range != 0;
  if (!header) return report;
  auto table = read_table(*header);
  if (!table) return std::unexpected(table.error());
  report.has_table = table->searchable;
  if (!table->searchable) return report;
  report.hidden = hidden_in(table->entries, *descriptions);
  if (report.hidden.empty() || symbols == nullptr || symbols->sh_link >= sections.size()) return report;

  // Names for what is hidden, from the symbol table.
  const auto syms = contents(*symbols);
  const auto strings = contents(sections[symbols->sh_link]);
  if (!syms || !strings) return report;
  // A function's own symbol, not the empty one that may share its address.
  std::map<std::uint64_t, std::pair<std::uint64_t, std::string>> by_address;  // size and name
  for (std::size_t i = 0; i + sizeof(Elf64_Sym) <= syms->size; i += sizeof(Elf64_Sym)) {
    Elf64_Sym sym;
    std::memcpy(&sym, syms->data + i, sizeof sym);
    if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_name >= strings->size) continue;
    const char* p = reinterpret_cast<const char*>(strings->data) + sym.st_name;
    auto [it, fresh] = by_address.try_emplace(sym.st_value);
    // A symbol with a size replaces an empty one at the same address, never the reverse; otherwise
    // the first seen stays.
    if (fresh || (it->second.first == 0 && sym.st_size != 0)) {
      it->second = {sym.st_size, std::string(p, ::strnlen(p, strings->size - sym.st_name))};
    }
  }
  for (Hidden& h : report.hidden) {
    // Only a symbol at the exact start gives a name; without one the name stays empty.
    if (auto it = by_address.find(h.description.begin); it != by_address.end()) {
      h.name = demangled(it->second.second.c_str());
    }
  }
  return report;
}

}  // namespace plovern_tools::unwind

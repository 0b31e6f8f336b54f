/*
 * Builds a zip archive in memory as two growing strings: one takes each file's local header and
 * compressed data, the other its central directory record, and the second is appended to the first
 * before the end record. The size checks come ahead of the casts to the format's 16-bit and 32-bit
 * fields, so a value that does not fit ends in an error instead of being cut. Separately, a scan
 * over the same kind of file list tells whether anything in it may run.
 */
#include "desktop/skills/archive.h"

#include <fmt/format.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <limits>

#include "unicode/unicode.h"

namespace plovern_lib::skills {

namespace {

// The day sits in bits 0-4, the month in bits 5-8 and the years since 1980 above them: (0 << 9) |
// (1 << 5) | 1 = 0x21. A fixed date keeps the clock out of the bytes.
constexpr std::uint16_t dos_date_1980 = 0x0021;  // 1980-01-01
constexpr std::uint16_t utf8_flag = 1u << 11;
constexpr std::uint16_t version_needed = 20;
constexpr std::uint16_t made_on_unix = (3u << 8) | 20;

// Zip numbers are little-endian whatever the machine: 0x0021 goes out as 21 00. Bits above the low
// 16 are dropped, so callers check the range first.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

Result<void> deflate_into(std::string& out, std::string_view in) {
  z_stream z{};
  // Negative window bits give a raw deflate stream, without the zlib header and checksum, which is
  // what a zip entry holds.
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::unexpected(std::string("the compressor could not start"));
  const auto bound = deflateBound(&z, static_cast<uLong>(in.size()));
  const std::size_t at = out.size();
  // With deflateBound's room available, a single Z_FINISH call can complete the stream; the
  // surplus is trimmed once total_out is known.
  out.resize(at + bound);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
  z.avail_out = static_cast<uInt>(bound);
  const int done = deflate(&z, Z_FINISH);
  const auto written = z.total_out;
  deflateEnd(&z);
  if (done != Z_STREAM_END) return std::unexpected(std::string("the compressor stopped short"));
  out.resize(at + written);
  return {};
}

bool plain_ascii(std::string_view name) {
  for (unsigned char c : name)
    if (c >= 0x80) return false;
  return true;
}

bool script_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == path.size()) return false;
  const std::string ext = plovern_core::unicode::ascii_lower(path.substr(dot + 1));
  static constexpr std::array<std::string_view, 14> scripts = {"sh", "bash", "zsh", "py", "js",  "mjs", "cjs",
                                                               "ts", "rb",   "pl",  "ps1", "bat", "cmd", "exe"};
  for (auto s : scripts)
    if (ext == s) return true;
  return false;
}

}  // namespace

Result<std::string> zip_skill_files(std::span<const PackedFile> files) {
  constexpr auto limit = std::numeric_limits<std::uint32_t>::max();
  if (files.size() > 0xFFFF) return std::unexpected(std::string("the skill can't be zipped: too many files"));
  std::string out, central;
  for (const auto& file : files) {
    // The limit itself is refused too, because 0xFFFFFFFF in a 32-bit size or offset field is the
    // mark for ZIP64.
    if (file.contents.size() >= limit || file.path.size() > 0xFFFF || out.size() >= limit)
      return std::unexpected(fmt::format("the skill can't be zipped: {} is too large for a zip", file.path));
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(file.contents.data()),
              static_cast<uInt>(file.contents.size())));
    const std::uint16_t flags = plain_ascii(file.path) ? 0 : utf8_flag;
    std::string data;
    if (auto deflated = deflate_into(data, file.contents); !deflated)
      return std::unexpected(fmt::format("the skill can't be zipped: {}", deflated.error()));
    if (data.size() >= limit)
      return std::unexpected(fmt::format("the skill can't be zipped: {} is too large for a zip", file.path));
    // Both records share the run of fields from the version to the extra field's length, so one
    // lambda writes both and they can't disagree.
    auto header = [&](std::string& to, bool in_directory) {
      put32(to, in_directory ? 0x02014b50 : 0x04034b50);
      if (in_directory) put16(to, made_on_unix);
      put16(to, version_needed);
      put16(to, flags);
      put16(to, 8);  // deflate
      put16(to, 0);  // 00:00:00
      put16(to, dos_date_1980);
      put32(to, crc);
      put32(to, static_cast<std::uint32_t>(data.size()));
      put32(to, static_cast<std::uint32_t>(file.contents.size()));
      put16(to, static_cast<std::uint32_t>(file.path.size()));
      put16(to, 0);  // no extra field
      if (in_directory) {
        put16(to, 0);  // no comment
        put16(to, 0);  // disk 0
        put16(to, 0);  // internal attributes
        // The Unix mode belongs in the upper 16 bits: 0100755 is 0x81ED, stored as 0x81ED0000.
        put32(to, (file.executable ? 0100755u : 0100644u) << 16);
        put32(to, offset);
      }
      to += file.path;
    };
    // The offset was taken before this line appends to the archive, so the directory record points
    // at the start of the local header.
    header(out, false);
    out += data;
    header(central, true);
  }
  if (out.size() + central.size() >= limit) return std::unexpected(std::string("the skill can't be zipped: it is too large"));
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(files.size()));
  put16(out, static_cast<std::uint32_t>(files.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, directory_at);
  put16(out, 0);
  return out;
}

bool skill_has_scripts(std::span<const PackedFile> files) {
  for (const auto& file : files) {
    if (file.executable) return true;
    if (file.path.starts_with("scripts/")) return true;
    if (script_extension(file.path)) return true;
  }
  return false;
}

}  // namespace plovern_lib::skills

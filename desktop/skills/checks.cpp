/*
 * Turns a zip archive or a list of files into one checked skill, or into the sentence that says
 * why it isn't one. An archive is first unpacked in memory under entry and byte limits, then goes
 * through the same folder check as a plain list. That check finds the shallowest SKILL.md, makes
 * its folder the top, strips the top from the paths, drops clutter, and tests names, counts, sizes
 * and duplicates before it parses the front matter. The first failure ends the work, so the order
 * of the checks decides which message the user sees.
 */
#include "desktop/skills/checks.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <memory>

#include "unicode/unicode.h"

namespace plovern_lib::skills {

namespace {

namespace unicode = plovern_core::unicode;

struct SkillArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SkillEntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool clutter_part(std::string_view part) {
  if (part.size() < 2) return false;
  return part == ".git" || part == "__MACOSX" || part == ".DS_Store" || part == "Thumbs.db" ||
         part == "desktop.ini" || part.starts_with("._");
}

// Empty parts are passed on too: "a//b" gives "a", "" and "b", and an empty path gives one empty
// part. The name check relies on this to refuse doubled and leading slashes.
template <class F>
void each_part(std::string_view path, F&& f) {
  std::size_t at = 0;
  while (true) {
    const auto slash = path.find('/', at);
    f(path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) return;
    at = slash + 1;
  }
}

bool is_skill_md(std::string_view path) { return path == "SKILL.md" || path.ends_with("/SKILL.md"); }

bool refused_character(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' ||
         c == '?' || c == '\\' || c == '|';
}

// Only the text before the first dot counts, so "NUL.tar.gz" is reserved through "nul". The ports
// need exactly one digit from 1 to 9: "com9" is reserved, "com0" and "lpt10" are not.
bool reserved_stem(std::string_view part) {
  const std::string stem = unicode::ascii_lower(part.substr(0, part.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

// Made on Unix with a mode that says link.
bool is_link(std::uint8_t host, std::uint32_t attributes) {
  // Both bits of 0120000 must be set. A regular file's 0100755 keeps just 0100000 under the mask
  // and so is no link.
  return host == ZIP_OPSYS_UNIX && attributes != 0 && ((attributes >> 16) & 0120000) == 0120000;
}

bool is_executable(std::uint8_t host, std::uint32_t attributes) {
  if (attributes == 0) return false;
  if (host == ZIP_OPSYS_UNIX) return ((attributes >> 16) & 0111) != 0;
  if (host == ZIP_OPSYS_DOS) return (attributes & 0x10) != 0;
  return false;
}

std::string reader_reason(zip_error_t* error) { return unicode::to_valid_utf8(zip_error_strerror(error)); }

}  // namespace

bool is_clutter_path(std::string_view path) {
  bool clutter = false;
  each_part(path, [&](std::string_view part) { clutter = clutter || clutter_part(part); });
  return clutter;
}

Result<void> check_file_name(std::string_view path) {
  if (path.size() > max_skill_path_bytes)
    return std::unexpected(fmt::format("a skill's file path is at most {} bytes", max_skill_path_bytes));
  bool bad = false;
  // This pass runs over the whole path before the next one starts, because the later `part.back()`
  // needs parts that aren't empty.
  each_part(path, [&](std::string_view part) { bad = bad || part.empty() || part == "." || part == ".."; });
  if (bad) return std::unexpected(fmt::format("{} is no path inside the skill", path));
  std::optional<std::string> error;
  each_part(path, [&](std::string_view part) {
    // The walk can't be stopped from inside the lambda, so later parts return here and the first
    // error stands.
    if (error) return;
    if (part.size() > max_skill_name_bytes) {
      error = fmt::format("a name in {} is over {} bytes", path, max_skill_name_bytes);
      return;
    }
    for (std::size_t at = 0; at < part.size();) {
      // Works on code points, since the continuation bytes of ordinary letters fall in 0x80-0xBF
      // and would be taken for control characters if tested one by one.
      const auto d = unicode::decode_at(part, at);
      if (refused_character(d.code_point)) {
        error = fmt::format("{} has a character no file name may have", path);
        return;
      }
      at += d.size;
    }
    if (part.back() == ' ' || part.back() == '.' || reserved_stem(part))
      error = fmt::format("{} is a name Windows refuses", path);
  });
  if (error) return std::unexpected(std::move(*error));
  return {};
}

Result<CheckedSkill> check_skill_folder(std::vector<PackedFile> files) {
  std::vector<std::string> tops;
  // Starts at the largest value so that the first SKILL.md found sets the depth. With
  // "pdf/SKILL.md" and "pdf/ex/SKILL.md" the depths are 1 and 2: the first fixes the top, the
  // second stays an ordinary file.
  std::size_t depth = std::string::npos;
  for (const auto& file : files) {
    if (is_clutter_path(file.path) || !is_skill_md(file.path)) continue;
    const auto d = static_cast<std::size_t>(std::count(file.path.begin(), file.path.end(), '/'));
    if (d > depth) continue;
    if (d < depth) tops.clear();
    depth = d;
    // The top keeps its slash, "pdf/", so "pdf2/x" doesn't match it. A SKILL.md at the root gives
    // an empty top, which every path starts with.
    tops.push_back(file.path.substr(0, file.path.size() - std::string_view("SKILL.md").size()));
  }
  if (tops.empty())
    return std::unexpected(std::string("it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"));
  std::sort(tops.begin(), tops.end());
  // The same SKILL.md listed twice is still one top; the duplicate check further down reports it.
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  if (tops.size() > 1)
    return std::unexpected(fmt::format("it holds {} skills ({}): add one at a time", tops.size(), fmt::join(tops, ", ")));
  const std::string& top = tops.front();

  std::vector<PackedFile> kept;
  for (auto& file : files) {
    // Files outside the top are dropped before their names are tested, so "../x" beside
    // "pdf/SKILL.md" is ignored, not an error.
    if (!file.path.starts_with(top)) continue;
    file.path.erase(0, top.size());
    if (is_clutter_path(file.path)) continue;
    if (auto named = check_file_name(file.path); !named) return std::unexpected(named.error());
    kept.push_back(std::move(file));
  }
  // The duplicate check below compares neighbours only and depends on this order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  if (kept.size() > max_skill_files)
    return std::unexpected(fmt::format("it holds {} files: a skill holds at most {}", kept.size(), max_skill_files));
  std::size_t total = 0;
  for (const auto& file : kept) total += file.contents.size();
  if (total > max_skill_bytes) return std::unexpected(std::string("its files hold over 50 MB: a skill holds at most that"));
  for (std::size_t i = 1; i < kept.size(); ++i)
    if (kept[i].path == kept[i - 1].path) return std::unexpected(fmt::format("it holds {} twice", kept[i].path));
  const auto skill_md =
      std::find_if(kept.begin(), kept.end(), [](const auto& file) { return file.path == "SKILL.md"; });
  if (skill_md == kept.end()) return std::unexpected(std::string("it holds no SKILL.md"));
  if (!unicode::is_valid_utf8(skill_md->contents))
    return std::unexpected(std::string("its SKILL.md is not text (UTF-8)"));
  auto document = parse_skill_front_matter(skill_md->contents);
  if (!document) return std::unexpected(document.error());
  return CheckedSkill{std::move(*document), std::move(kept)};
}

Result<std::vector<PackedFile>> unpack_skill_entries(std::string_view bytes, const EntryPlace& place) {
  zip_error_t error;
  zip_error_init(&error);
  // The zero means libzip doesn't own the buffer: `bytes` must stay valid while the archive is
  // open.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!opened) {
    // An archive that opens takes over the source; after a failed open it is still ours to free.
    // The reason is copied out before the error that holds it is finalised.
    if (source) zip_source_free(source);
    auto reason = reader_reason(&error);
    zip_error_fini(&error);
    return std::unexpected(fmt::format("it is no zip: {}", reason));
  }
  zip_error_fini(&error);
  std::unique_ptr<zip_t, SkillArchiveCloser> archive(opened);

  std::vector<PackedFile> files;
  std::size_t counted = 0, kept_bytes = 0;
  // A negative count would become a huge unsigned number, so it is raised to 0.
  const auto entries = static_cast<zip_uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(opened, 0), 0));
  for (zip_uint64_t index = 0; index < entries; ++index) {
    const char* stored = zip_get_name(opened, index, ZIP_FL_ENC_RAW);
    std::uint8_t host = 0;
    std::uint32_t attributes = 0;
    if (!stored || zip_file_get_external_attributes(opened, index, 0, &host, &attributes) != 0)
      return std::unexpected(fmt::format("its entry {} can't be read: {}", index,
                                         reader_reason(zip_get_error(opened))));
    const std::string_view raw = stored;
    std::string name(raw);
    std::replace(name.begin(), name.end(), '\\', '/');
    auto path = place(name);
    if (!path) continue;
    // Counting comes before folders, links and clutter are passed over, so those use up the limit
    // as well; only entries that `place` declines are free.
    if (++counted > max_archive_entries)
      return std::unexpected(
          fmt::format("it lists over {} entries: no skill holds as many", max_archive_entries));
    if (raw.ends_with('/') || raw.ends_with('\\') || is_link(host, attributes) || is_clutter_path(*path)) continue;

    std::unique_ptr<zip_file_t, SkillEntryCloser> file(zip_fopen_index(opened, index, 0));
    if (!file)
      return std::unexpected(fmt::format("{} can't be unpacked: {}", *path, reader_reason(zip_get_error(opened))));
    // Leaves room for one byte past the limit, so that going over can be seen. With 52,428,790
    // bytes kept, up to 11 are read, and an eleventh makes 52,428,801 and is refused. As
    // `kept_bytes` stays within the limit, the subtraction can't wrap.
    const std::size_t allowed = max_skill_bytes + 1 - kept_bytes;
    std::string contents;
    constexpr std::size_t chunk = 1u << 16;
    while (contents.size() < allowed) {
      const std::size_t at = contents.size();
      const std::size_t want = std::min(chunk, allowed - at);
      contents.resize(at + want);
      const zip_int64_t got = zip_fread(file.get(), contents.data() + at, want);
      if (got < 0)
        return std::unexpected(
            fmt::format("{} can't be unpacked: {}", *path, reader_reason(zip_file_get_error(file.get()))));
      // Cuts the buffer back to what was really read, so the loop condition and the next write
      // position stay right after a short read.
      contents.resize(at + static_cast<std::size_t>(got));
      if (got == 0) break;
    }
    if (kept_bytes + contents.size() > max_skill_bytes)
      return std::unexpected(std::string("its files unpack to over 50 MB: a skill holds at most that"));
    kept_bytes += contents.size();
    files.push_back({std::move(*path), std::move(contents), is_executable(host, attributes)});
  }
  return files;
}

Result<CheckedSkill> check_skill_archive(std::string_view bytes) {
  auto files = unpack_skill_entries(bytes, [](std::string_view name) { return std::optional<std::string>(name); });
  if (!files) return std::unexpected(files.error());
  return check_skill_folder(std::move(*files));
}

}  // namespace plovern_lib::skills

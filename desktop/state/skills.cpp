/*
 * Lists, opens, changes and publishes the org's skills, which the server holds; the skills folder
 * on this computer is a copy that is only read here. Operations on a named skill look its name up
 * in the server's list and then work with its id. Written text, uploads and GitHub folders each
 * become a checked folder and meet in publish_skill_folder, which decides between a new skill and
 * a new version. That function and replace_skill_text hold the skill's edit key from reading the
 * list until the upload has ended. A change notifies the skills topic only after the server has
 * accepted it.
 */
#include "desktop/state/skills.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <system_error>

#include "desktop/cloud/http.h"
#include "desktop/cloud/path.h"
#include "desktop/platform/files.h"
#include "desktop/remote/skills.h"
#include "desktop/shell/shell.h"
#include "desktop/skills/archive.h"
#include "desktop/skills/checks.h"
#include "desktop/skills/github.h"
#include "desktop/state/app_state.h"
#include "desktop/state/edit_keys.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::skills::SkillFile);
PLOVERN_JSON_CODEC(plovern_lib::state::skills::Opened);

namespace plovern_lib::state::skills {

namespace {

namespace fs = std::filesystem;
namespace sk = plovern_lib::skills;
namespace unicode = plovern_core::unicode;

// Used both when the name isn't in the list and when the server no longer knows the id found
// there, so the two look the same to the user.
std::string no_skill_called(std::string_view name) { return fmt::format("The org has no skill called {}", name); }

std::string makes_no_skill(std::string_view what, std::string_view why) {
  return fmt::format("{} makes no skill: {}", what, why);
}

// The skill's current version, checked.
Result<sk::CheckedSkill> download_skill_version(const cloud::OrgSession& session, const Skill& skill,
                                                std::stop_token stop) {
  // Two layers to tell apart: a failed request is an error, while a successful one may still hold
  // no archive.
  auto archive = remote::fetch_skill_version_zip(session, skill.id, skill.version, stop);
  if (!archive) return std::unexpected(std::move(archive.error()));
  // The version was in the list a moment ago and is gone now, so a newer list is needed and the
  // user is asked to try again.
  if (!*archive) return std::unexpected(fmt::format("{} changed meanwhile: try again", skill.front.name));
  // What comes down passes the same check as an uploaded archive, so callers get a CheckedSkill
  // wherever the files came from.
  auto checked = sk::check_skill_archive(**archive);
  if (!checked) return std::unexpected(makes_no_skill(skill.front.name, checked.error()));
  return checked;
}

// The file from this computer's copy: every part opened without following a
// link, so the path cannot leave the skill's folder; at most one byte past
// the limit is read.
std::optional<std::string> read_mirrored_file(const fs::path& mirror, std::string_view name, std::string_view path) {
  // The root is opened without O_NOFOLLOW, so the skills folder itself may be a link; the rule
  // against links starts with the skill's own folder below it.
  int fd = ::open(mirror.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // For the skill "x" and the path "refs/a.md" the parts are "x", "refs" and "a.md". O_NOFOLLOW
  // stops links but not "..", so callers must have run the name and the path through their checks
  // before coming here.
  std::vector<std::string> parts{std::string(name)};
  for (std::size_t at = 0;;) {
    const auto slash = path.find('/', at);
    parts.emplace_back(path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  // Each part is opened relative to the folder before it, and that folder's descriptor is closed
  // at once. One descriptor is open at a time, and none is left when a part fails.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Every part but the last must be a folder. O_NONBLOCK on the last keeps the open from hanging
    // if a named pipe lies there instead of a file.
    const int flags = O_NOFOLLOW | O_CLOEXEC | (last ? O_RDONLY | O_NONBLOCK : O_RDONLY | O_DIRECTORY);
    const int next = ::openat(fd, parts[i].c_str(), flags);
    ::close(fd);
    if (next < 0) return std::nullopt;
    fd = next;
  }
  std::string bytes;
  char buffer[65536];
  // A failed read must not pass for a short file. This also covers a path that ends at a folder:
  // it opens, but reading it fails, and the caller gets nothing.
  bool ok = true;
  // Reading goes on until the end of the file or one byte past the limit. With a limit of N, a
  // longer file yields exactly N + 1 bytes, enough for file_text to see that it is too large.
  while (bytes.size() <= max_skill_file_text) {
    const auto want = std::min(sizeof buffer, max_skill_file_text + 1 - bytes.size());
    const auto got = ::read(fd, buffer, want);
    // A signal that interrupts the read before it brought anything is no failure: the same read is
    // tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

Result<std::string> file_text(std::string_view path, std::string bytes) {
  // The size has to be tested before the encoding: a file cut off one byte past the limit may end
  // in the middle of a character, and would then be called "not text" instead of too large.
  if (bytes.size() > max_skill_file_text)
    return std::unexpected(fmt::format("{} is over 256 KB: read it from the skill's folder, a part at a time", path));
  if (!unicode::is_valid_utf8(bytes)) return std::unexpected(fmt::format("{} is not text", path));
  return bytes;
}

// These four bytes begin a zip's first file entry. A zip without entries begins with a different
// mark and is not recognised.
bool starts_as_zip(std::string_view bytes) { return bytes.starts_with(std::string_view("PK\x03\x04", 4)); }

// Looks only at what follows the last dot, in any ASCII case: "notes.MD" counts, "notes.md.zip"
// and a name without a dot don't.
bool markdown_name(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const auto ext = unicode::ascii_lower(file_name.substr(dot + 1));
  return ext == "md" || ext == "markdown";
}

}  // namespace

Result<std::vector<Skill>> fetch_skills(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::get_org_skills(*session, stop);
}

// Fetches the whole list on each call and compares names byte for byte, so another case is another
// skill. Callers get the id and version as of this moment; either may be outdated by the time they
// are used.
Result<Skill> find_skill_by_name(const cloud::OrgSession& session, std::string_view name, std::stop_token stop) {
  auto skills = remote::get_org_skills(session, stop);
  if (!skills) return std::unexpected(std::move(skills.error()));
  for (auto& skill : *skills)
    if (skill.front.name == name) return std::move(skill);
  return std::unexpected(no_skill_called(name));
}

namespace {

// The name as asked may join a path only when it is one safe segment.
bool is_one_skill_segment(std::string_view name) {
  // The slash is tested separately because check_file_name is also used for whole paths inside a
  // skill, where slashes belong.
  return sk::check_file_name(name) && name.find('/') == std::string_view::npos;
}

// The named skill as the server lists it, with its current version's files.
struct FetchedSkill {
  Skill skill;
  // Belongs to the version named in skill: both come from the same lookup.
  sk::CheckedSkill folder;
};

// Costs two requests, the list and then the archive, and stops at the first step that fails.
Result<FetchedSkill> fetch_named_skill(AppState& state, std::string_view name, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto skill = find_skill_by_name(*session, name, stop);
  if (!skill) return std::unexpected(std::move(skill.error()));
  auto folder = download_skill_version(*session, *skill, stop);
  if (!folder) return std::unexpected(std::move(folder.error()));
  return FetchedSkill{std::move(*skill), std::move(*folder)};
}

}  // namespace

// Describes the skill from the server's current version, even when a copy lies on this computer.
// The text stays unset if no file is called exactly SKILL.md.
Result<Opened> open_skill(AppState& state, std::string_view name, std::stop_token stop) {
  auto fetched = fetch_named_skill(state, name, stop);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  auto& skill = fetched->skill;
  Opened opened;
  for (const auto& file : fetched->folder.files) {
    // Bytes that aren't valid UTF-8 are repaired here, so the skill still opens; file_text refuses
    // such a file instead.
    if (file.path == "SKILL.md") opened.text = unicode::to_valid_utf8(file.contents);
    opened.files.push_back({file.path, file.contents.size(), file.executable});
  }
  // The local folder is offered only for an enabled skill, and only if the name is a single
  // segment, since it is joined to a path.
  if (skill.enabled && is_one_skill_segment(name)) {
    const auto unpacked = state.skills->folder / std::string(name);
    // With an error code the lookup doesn't throw: a folder that is missing or can't be reached
    // just leaves opened.folder unset.
    std::error_code ec;
    if (fs::is_directory(fs::status(unpacked, ec)))
      opened.folder = unicode::to_valid_utf8(unpacked.string());
  }
  // Moved last, because skill refers into fetched and its enabled flag is still read above.
  opened.skill = std::move(skill);
  return opened;
}

// Tries the copy on this computer first, which needs neither a session nor a request, and
// downloads the skill's current version only if the file can't be read there.
Result<std::string> open_skill_file(AppState& state, std::string_view name, std::string_view path,
                                    std::stop_token stop) {
  // Comes before both ways of reading, as the local one relies on a checked path.
  if (auto checked = sk::check_file_name(path); !checked) return std::unexpected(checked.error());
  if (is_one_skill_segment(name)) {
    // A local file that could be read settles the answer: if it is too large or not text, that
    // error is returned and the server isn't asked.
    if (auto local = read_mirrored_file(state.skills->folder, name, path)) return file_text(path, std::move(*local));
  }
  auto fetched = fetch_named_skill(state, name, stop);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  for (auto& file : fetched->folder.files)
    if (file.path == path) return file_text(path, std::move(file.contents));
  return std::unexpected(fmt::format("{} holds no {}", name, path));
}

Result<Skill> change_skill_enabled(AppState& state, std::string_view name, bool enabled, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto skill = find_skill_by_name(*session, name, stop);
  if (!skill) return std::unexpected(std::move(skill.error()));
  auto saved = remote::put_skill_enabled(*session, skill->id, enabled, stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  // An empty answer means that the skill went away between the lookup and the change.
  if (!*saved) return std::unexpected(no_skill_called(name));
  state.notify_changed({Topic::skills});
  return std::move(**saved);
}

// Deletes by the id found for the name. As with enabling, a skill the server no longer has is
// reported as unknown, and without a notification.
Result<void> delete_skill(AppState& state, std::string_view name, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto skill = find_skill_by_name(*session, name, stop);
  if (!skill) return std::unexpected(std::move(skill.error()));
  auto removed = remote::send_delete_skill(*session, skill->id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  if (!*removed) return std::unexpected(no_skill_called(name));
  state.notify_changed({Topic::skills});
  return {};
}

// Uploads the folder as a new version of existing, or as a new skill when that is null. It neither
// takes the edit key nor notifies: both callers do that around it.
Result<Skill> send_skill_zip(const cloud::OrgSession& session, const sk::CheckedSkill& folder, const Skill* existing,
                             Source source, std::optional<std::string> source_url, std::stop_token stop) {
  auto archive = sk::zip_skill_files(folder.files);
  if (!archive) return std::unexpected(std::move(archive.error()));
  // The limit is on the packed size, so it can only be tested once the archive is built, and it is
  // tested before anything is sent.
  if (archive->size() > sk::max_zipped_skill_bytes)
    return std::unexpected(
        fmt::format("{} is over 20 MB zipped: a skill holds at most that", folder.document.front.name));
  std::string path = "/skills";
  if (existing) {
    // The id is put in by the path builder, which can refuse it; a skill whose id makes no path is
    // reported as unknown. The result has the form /skills/<id>/versions, while a new skill goes
    // to /skills.
    auto versions = cloud::PathBuilder().word("skills").id(existing->id).word("versions").build();
    if (!versions) return std::unexpected(no_skill_called(existing->front.name));
    path = std::move(*versions);
  }
  return remote::upload_skill_version(session, {std::move(path), folder.document.front, source, std::move(source_url),
                                                sk::skill_has_scripts(folder.files), std::move(*archive)},
                                      stop);
}

Result<Skill> publish_skill_folder(AppState& state, sk::CheckedSkill folder, std::optional<std::string> source_url,
                                   Source source, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Refers into folder, which therefore must not be moved from until the upload is over.
  const std::string& name = folder.document.front.name;
  // The key joins the org and the skill's name, so two publishes of one name take turns. The list
  // is read inside it: if two callers both read it first, both could find no such skill and each
  // create one.
  return edit_keys::holding(state, edit_keys::skill(session->org, name), stop, [&]() -> Result<Skill> {
    auto skills = remote::get_org_skills(*session, stop);
    if (!skills) return std::unexpected(std::move(skills.error()));
    // Points into skills, so that list has to stay alive and unchanged until the upload returns.
    const Skill* existing = nullptr;
    for (const auto& skill : *skills)
      if (skill.front.name == name) {
        existing = &skill;
        break;
      }
    // Moves source_url out of the enclosing call, so this block is good for a single run.
    auto saved = send_skill_zip(*session, folder, existing, source, std::move(source_url), stop);
    if (!saved) return saved;
    state.notify_changed({Topic::skills});
    return saved;
  });
}

Result<Skill> create_skill_from_text(AppState& state, std::string_view text, std::stop_token stop) {
  // The text becomes a folder with one file that isn't executable. If the check fails the message
  // says "it", as there may be no usable name in the text.
  auto folder = sk::check_skill_folder({{"SKILL.md", std::string(text), false}});
  if (!folder) return std::unexpected(makes_no_skill("it", folder.error()));
  return publish_skill_folder(state, std::move(*folder), std::nullopt, Source::written, stop);
}

Result<Skill> replace_skill_text(AppState& state, std::string_view name, std::string_view text, std::stop_token stop) {
  // The session comes before the edit key because the key is made from its org.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The other files are sent back as read: no other version of the skill
  // may land between the download and the upload.
  return edit_keys::holding(state, edit_keys::skill(session->org, name), stop, [&]() -> Result<Skill> {
    auto skill = find_skill_by_name(*session, name, stop);
    if (!skill) return std::unexpected(std::move(skill.error()));
    auto current = download_skill_version(*session, *skill, stop);
    if (!current) return std::unexpected(std::move(current.error()));
    // The new text takes the place of SKILL.md and the other files follow with their executable
    // flags: from SKILL.md and run.sh, only run.sh is carried over.
    std::vector<sk::PackedFile> files{{"SKILL.md", std::string(text), false}};
    for (auto& file : current->files)
      if (file.path != "SKILL.md") files.push_back(std::move(file));
    // The whole folder is checked again, because the new text can break a skill whose other files
    // are unchanged.
    auto folder = sk::check_skill_folder(std::move(files));
    if (!folder) return std::unexpected(makes_no_skill(name, folder.error()));
    // Passing the found skill makes this a new version of it, and its source and source address
    // stay as they were.
    auto saved = send_skill_zip(*session, *folder, &*skill, skill->source, skill->source_url, stop);
    if (!saved) return saved;
    state.notify_changed({Topic::skills});
    return saved;
  });
}

Result<Skill> unpack_skill_upload(AppState& state, std::string_view file_name, std::string_view bytes,
                                  std::stop_token stop) {
  // Only a starting value, as a Result can't be left without one: each branch below either
  // replaces it or returns.
  Result<sk::CheckedSkill> folder = std::unexpected(std::string());
  // The name decides first, and only for Markdown. Anything else is judged by its first bytes, so
  // a .zip and a .skill are treated alike, and a file with either ending that holds no zip is
  // refused.
  if (markdown_name(file_name))
    folder = sk::check_skill_folder({{"SKILL.md", std::string(bytes), false}});
  else if (starts_as_zip(bytes))
    folder = sk::check_skill_archive(bytes);
  else
    return std::unexpected(fmt::format(
        "{} is no skill: Plovern takes a skill as a .zip or .skill of its folder, or its SKILL.md", file_name));
  if (!folder) return std::unexpected(makes_no_skill(file_name, folder.error()));
  return publish_skill_folder(state, std::move(*folder), std::nullopt, Source::upload, stop);
}

Result<std::optional<Skill>> pick_skill(AppState& state, shell::Shell& shell, std::stop_token stop) {
  auto chosen = shell.choose_file(shell::FileDialog::one_file("Add a skill", "Skills", {"zip", "skill", "md"}));
  if (!chosen) return std::unexpected("could not use that file: " + chosen.error());
  // Closing the dialog without a choice is no error: the result succeeds and holds no skill.
  if (!*chosen) return std::optional<Skill>{};
  const fs::path& path = **chosen;
  const std::string name = path.filename().native();
  // File names on disk may be any bytes, while the name goes into messages as text, so a name that
  // isn't valid UTF-8 is refused, and the message shows a repaired form of the path.
  if (name.empty() || !unicode::is_valid_utf8(name))
    return std::unexpected(fmt::format("{} isn't a file", unicode::to_valid_utf8(path.native())));
  // Well past what any skill's checks take, so a huge file never fills memory.
  constexpr std::size_t read_cap = 2 * sk::max_skill_bytes;
  auto bytes = platform::read_file(path, read_cap);
  if (!bytes) return std::unexpected(fmt::format("{} can't be read: {}", name, bytes.error().text));
  auto skill = unpack_skill_upload(state, name, *bytes, stop);
  if (!skill) return std::unexpected(std::move(skill.error()));
  return std::optional<Skill>(std::move(*skill));
}

// Downloads and checks the folder before publish_skill_folder asks for the session, so a bad
// address or a folder that makes no skill is reported first, even to someone signed out.
Result<Skill> import_github_skill(AppState& state, std::string_view address, std::stop_token stop) {
  const auto folder = sk::read_github_address(address);
  if (!folder) return std::unexpected(makes_no_skill(address, sk::no_github_address(address)));
  cloud::HttpClient http;
  auto checked = sk::fetch_github_skill(http, *folder, stop);
  if (!checked) return std::unexpected(makes_no_skill(address, checked.error()));
  // The stored source address is built from the parsed folder and not copied from what was typed,
  // so it doesn't depend on how the address was written.
  return publish_skill_folder(state, std::move(*checked), sk::github_page_address(*folder), Source::github, stop);
}

}  // namespace plovern_lib::state::skills

/*
 * Brings the skill folders on this computer in line with the organisation's list. A pass holds the
 * store's lock throughout: it fetches the list, compares it with the versions file and the folders
 * on disk, downloads what differs in groups, and checks and unpacks each archive through a staging
 * folder. It then removes folders that no enabled skill claims, writes the versions file and
 * replaces the store's list. Both come last, so a pass that fails earlier leaves them as they
 * were, and the next one downloads again whatever is not recorded.
 */
#include "desktop/skills/mirror.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "desktop/platform/files.h"
#include "desktop/remote/skills.h"
#include "desktop/skills/checks.h"
#include "desktop/skills/front_matter.h"
#include "desktop/tasks/joins.h"
#include "json/json.h"
#include "unicode/unicode.h"

namespace plovern_lib::skills {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The leading dot keeps this file, like ".partial", out of the names that list_mirror_folders
// returns.
constexpr const char* versions_name = ".versions.json";
constexpr std::size_t versions_cap = 16u << 20;

// Decides both what is downloaded and what is kept, so turning a skill off makes its folder stale.
// The name check also keeps names such as ".." and "a/b" from being joined to the mirror's path.
bool mirrored(const Skill& skill) { return skill.enabled && is_valid_skill_name(skill.front.name); }

// An error, or a link whose target is missing, reads as no directory.
bool is_directory_followed(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

std::string unpack_failure(std::string_view what, std::string_view why) {
  return fmt::format("{} can't be unpacked on this computer: {}", what, why);
}

// O_EXCL and O_NOFOLLOW make the call fail if anything, even a link, already has the name, so two
// files with one path stop the unpacking. Mode 0600 gives no execute permission, whatever the
// archive said. A write error can surface only at close, so close is checked too, but an earlier
// error is the one returned.
Result<void> write_new_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(platform::error_text(errno));
  auto written = platform::write_all(fd, bytes);
  if (::close(fd) != 0 && written) return std::unexpected(platform::error_text(errno));
  return written;
}

// The checked files into ".partial/<name>", then swapped in by rename.
Result<void> unpack_skill(const fs::path& folder, const std::string& name, const CheckedSkill& skill) {
  const fs::path staging = folder / ".partial" / name;
  std::error_code ec;
  // An interrupted pass can leave files here, and write_new_file would fail on them. The status of
  // the entry itself is asked for, so a dangling link is found as well.
  if (fs::exists(fs::symlink_status(staging, ec))) {
    fs::remove_all(staging, ec);
    if (ec) return std::unexpected(ec.message());
  }
  fs::create_directories(staging, ec);
  if (ec) return std::unexpected(ec.message());
  for (const auto& file : skill.files) {
    fs::path place = staging;
    std::size_t at = 0;
    // Appends the path part by part: "ref/notes.md" adds "ref" up to the slash at 3, then goes on
    // from 4 and adds "notes.md".
    while (true) {
      const auto slash = file.path.find('/', at);
      place /= file.path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
      if (slash == std::string::npos) break;
      at = slash + 1;
    }
    fs::create_directories(place.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
    if (auto written = write_new_file(place, file.contents); !written) return written;
  }
  // A rename can't replace a folder that has files in it, so the old one goes first. If the pass
  // ends between the two steps the folder is missing, and the next pass downloads the skill again
  // even if its version is recorded.
  if (auto removed = remove_folder_if_present(folder, name); !removed) return removed;
  fs::rename(staging, folder / name, ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

}  // namespace

std::vector<Skill> skills_to_download(const std::vector<Skill>& skills, const MirroredVersions& versions,
                                      const fs::path& folder) {
  std::vector<Skill> out;
  for (const auto& skill : skills) {
    if (!mirrored(skill)) continue;
    const auto known = versions.find(skill.front.name);
    // The folder is looked at as well as the record, because a folder can be deleted or replaced
    // by a file while the versions file still names it.
    if (known == versions.end() || known->second != skill.version || !is_directory_followed(folder / skill.front.name))
      out.push_back(skill);
  }
  return out;
}

MirroredVersions read_versions_file(const fs::path& folder) {
  auto bytes = platform::read_file(folder / versions_name, versions_cap);
  // The JSON parser would skip a byte order mark, so a file with one is turned away before
  // parsing.
  if (!bytes || bytes->starts_with("\xEF\xBB\xBF")) return {};
  // With exceptions off, broken text gives a discarded value, which is no object and so reads as
  // empty.
  const Json parsed = Json::parse(*bytes, nullptr, false);
  if (!parsed.is_object()) return {};
  MirroredVersions out;
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_string()) return {};
    out[key] = value.get<std::string>();
  }
  return out;
}

// The map keeps the names sorted, so equal versions give equal text. The replace handler turns
// invalid UTF-8 into a replacement character where dump would otherwise throw.
std::string versions_file_text(const MirroredVersions& versions) {
  if (versions.empty()) return "{}";
  std::string out = "{";
  bool first = true;
  for (const auto& [name, version] : versions) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
    out += ": ";
    out += Json(version).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return out + "\n}";
}

Result<void> write_versions_file(const fs::path& folder, const MirroredVersions& versions) {
  return platform::replace_file(folder / versions_name, versions_file_text(versions));
}

Result<std::vector<std::string>> list_mirror_folders(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(ec.message());
  std::vector<std::string> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected(ec.message());
    const std::string name = it->path().filename().string();
    // Names with a leading dot never reach the stale check, so ".partial" and ".bundled" survive
    // each pass.
    if (name.starts_with('.') || !plovern_core::unicode::is_valid_utf8(name)) continue;
    if (is_directory_followed(it->path())) out.push_back(name);
  }
  return out;
}

std::vector<std::string> stale_folder_names(const std::vector<std::string>& names, const std::vector<Skill>& skills) {
  std::vector<std::string> out;
  for (const auto& name : names) {
    bool kept = false;
    for (const auto& skill : skills) kept = kept || (mirrored(skill) && skill.front.name == name);
    if (!kept) out.push_back(name);
  }
  return out;
}

// A missing entry counts as success, so callers need not look first. A plain file under the name
// is removed too, which clears the way for a skill's folder.
Result<void> remove_folder_if_present(const fs::path& folder, const std::string& name) {
  const fs::path path = folder / name;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return {};
  fs::remove_all(path, ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

Result<void> mirror_org_skills(const SkillsStore& store, const cloud::OrgSession& session, std::stop_token stop) {
  // Taken before the list is requested, so a pass that waited works from a list and a versions
  // file read after the other pass ended.
  auto held = store.mirror_lock.enter("mirror", stop);
  if (!held) return std::unexpected(std::string("The skills' update was stopped."));
  auto skills = remote::get_org_skills(session, stop);
  if (!skills) return std::unexpected(std::move(skills.error()));
  const fs::path& folder = store.folder;
  auto versions = read_versions_file(folder);
  const auto wanted = skills_to_download(*skills, versions, folder);

  // Nine wanted skills go as 0 to 3, 4 to 7 and 8. Each group is unpacked before the next is
  // requested, so no more than four archives are held at once.
  for (std::size_t from = 0; from < wanted.size(); from += skill_download_group) {
    const std::size_t to = std::min(wanted.size(), from + skill_download_group);
    std::vector<tasks::Job<std::optional<std::string>, std::string>> jobs;
    // Each job refers to its element of `wanted`, which must stay alive and unchanged while the
    // jobs run.
    for (std::size_t i = from; i < to; ++i)
      jobs.emplace_back([&session, &skill = wanted[i]](std::stop_token s) {
        return remote::fetch_skill_version_zip(session, skill.id, skill.version, s);
      });
    auto archives = tasks::all_succeed(std::move(jobs), stop);
    if (!archives) return std::unexpected(std::move(archives.error()));
    for (std::size_t i = from; i < to; ++i) {
      const auto& skill = wanted[i];
      const auto& archive = (*archives)[i - from];
      if (!archive) continue;  // the version is gone: keep what is there, try again next pass
      auto checked = check_skill_archive(*archive);
      // An archive that fails its check takes the older copy and its record with it, so the skill
      // is asked for again next time while the rest of the pass goes on.
      if (!checked) {
        if (auto removed = remove_folder_if_present(folder, skill.front.name); !removed)
          return std::unexpected(unpack_failure(skill.front.name, removed.error()));
        versions.erase(skill.front.name);
        continue;
      }
      if (auto unpacked = unpack_skill(folder, skill.front.name, *checked); !unpacked)
        return std::unexpected(unpack_failure(skill.front.name, unpacked.error()));
      versions[skill.front.name] = skill.version;
    }
  }

  auto names = list_mirror_folders(folder);
  if (!names) return std::unexpected(unpack_failure("the skills", names.error()));
  for (const auto& name : stale_folder_names(*names, *skills)) {
    if (auto removed = remove_folder_if_present(folder, name); !removed)
      return std::unexpected(unpack_failure(name, removed.error()));
    versions.erase(name);
  }
  if (auto written = write_versions_file(folder, versions); !written)
    return std::unexpected(unpack_failure("the skills", written.error()));
  // Replaced last, so readers of listed() see the new list only once the folders and the versions
  // file have been brought up to date.
  store.replace_listed(std::move(*skills));
  return {};
}

}  // namespace plovern_lib::skills

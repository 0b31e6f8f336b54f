/*
 * Reads a GitHub address a user pasted, downloads that repository as one zip and hands the files
 * of the chosen folder to the skill check. read_github_address yields a GithubFolder, from which
 * come both the page address used in messages and the archive address used for the download. The
 * archive covers the whole repository, so path_in_skill_folder picks out the wanted entries while
 * it is unpacked. Failures come back as sentences for the user.
 */
#include "desktop/skills/github.h"

#include <fmt/format.h>

#include <vector>

#include "desktop/cloud/error.h"
#include "desktop/cloud/path.h"
#include "desktop/fetch/outbound.h"
#include "desktop/knowledge/pages.h"
#include "desktop/platform/paths.h"
#include "plovern/build_settings.h"
#include "unicode/unicode.h"
#include "url/percent.h"
#include "url/url.h"

namespace plovern_lib::skills {

namespace {

namespace unicode = plovern_core::unicode;

// Joins parts[from] up to but not including parts[to]; equal bounds give an empty string, which
// stands for the repository's root.
std::string joined_parts(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i == from ? "" : "/") + parts[i];
  return out;
}

}  // namespace

std::string no_github_address(std::string_view address) {
  return fmt::format(
      "{} is no GitHub repository's address: copy the skill's folder's from GitHub, like https://{}/anthropics/"
      "skills/tree/main/skills/pptx",
      address, build::github_web_host);
}

// Accepts owner/repository alone, or followed by tree or blob and a ref; anything else gives
// nullopt. The scheme may be left out.
std::optional<GithubFolder> read_github_address(std::string_view address) {
  std::string text(unicode::trim(address));
  while (!text.empty() && text.back() == '/') text.pop_back();
  if (text.find("://") == std::string::npos) text = "https://" + text;
  const auto url = plovern_core::url::parse(text);
  if (!url) return std::nullopt;
  const std::string host = build::github_web_host;
  if (url->host.text != host && url->host.text != "www." + host) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& segment : url->path) {
    // Decoded after the split into segments, so an encoded slash doesn't add a part and shift the
    // positions read below.
    auto decoded = plovern_core::url::percent_decode(segment);
    if (!unicode::is_valid_utf8(decoded)) return std::nullopt;
    parts.push_back(std::move(decoded));
  }
  // Three parts would be a tree or blob with no ref. Refusing them here makes parts[3] valid
  // below.
  if (parts.size() < 2 || parts.size() == 3) return std::nullopt;
  GithubFolder folder{parts[0], parts[1], "HEAD", ""};
  while (folder.repository.ends_with(".git")) folder.repository.resize(folder.repository.size() - 4);
  if (parts.size() == 2) return folder;
  // `tree/main/skills/pptx` gives the ref main and the folder skills/pptx; `tree/main` gives an
  // empty folder.
  if (parts[2] == "tree") {
    folder.ref = parts[3];
    folder.folder = joined_parts(parts, 4, parts.size());
    return folder;
  }
  // The address of a file stands for the folder holding it: `blob/main/skills/pptx/SKILL.md` gives
  // skills/pptx.
  if (parts[2] == "blob" && parts.size() >= 5) {
    folder.ref = parts[3];
    folder.folder = joined_parts(parts, 4, parts.size() - 1);
    return folder;
  }
  return std::nullopt;
}

std::string github_page_address(const GithubFolder& f) {
  std::string out = fmt::format("https://{}/{}/{}", build::github_web_host, f.owner, f.repository);
  if (f.ref == "HEAD" && f.folder.empty()) return out;
  out += "/tree/" + f.ref;
  if (!f.folder.empty()) out += "/" + f.folder;
  return out;
}

// The parts were decoded when the address was read, so each is encoded again here. The folder
// plays no part.
std::string github_archive_address(const GithubFolder& f) {
  using cloud::encode_path_segment;
  return fmt::format("{}/{}/{}/archive/{}.zip", platform::peer_base_url(build::github_url, "PLOVERN_GITHUB_URL"),
                     encode_path_segment(f.owner), encode_path_segment(f.repository), encode_path_segment(f.ref));
}

// Drops the archive's top directory, then the folder: with skills/pptx,
// `skills-main/skills/pptx/SKILL.md` becomes SKILL.md. Entries outside the folder, and the
// folder's own entry, give nullopt.
std::optional<std::string> path_in_skill_folder(std::string_view name, std::string_view folder) {
  const auto slash = name.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view rest = name.substr(slash + 1);
  if (!folder.empty()) {
    // The slash must follow directly, or skills/pptx would also match skills/pptx2.
    if (!rest.starts_with(folder) || rest.substr(folder.size(), 1) != "/") return std::nullopt;
    rest.remove_prefix(folder.size() + 1);
  }
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

Result<CheckedSkill> fetch_github_skill(cloud::HttpClient& http, const GithubFolder& folder, std::stop_token stop) {
  const std::string page = github_page_address(folder);
  // any_status goes with the status checks below, which word a 404 differently from other
  // failures.
  fetch::OutboundRequest request{.url = github_archive_address(folder),
                                 .max_bytes = max_github_archive_bytes,
                                 .timeout = std::chrono::milliseconds(120'000),
                                 .allow_loopback = build::dev_build,
                                 .user_agent = std::string(knowledge::PAGE_USER_AGENT),
                                 .any_status = true};
  auto answer = fetch::fetch_outbound_answer(http, request, stop);
  if (!answer) {
    if (answer.error().kind == fetch::OutboundFailure::Kind::too_large)
      return std::unexpected(
          std::string("the repository is over 100 MB zipped: download the skill's folder and upload it as a zip"));
    return std::unexpected(fmt::format("GitHub can't be reached: {}", answer.error().text));
  }
  if (answer->status == 404)
    return std::unexpected(
        fmt::format("GitHub shows no {}: check the address, and that the repository is public", page));
  if (answer->status < 200 || answer->status > 299)
    return std::unexpected(fmt::format("GitHub answered {} for {}", answer->status, page));
  auto files = unpack_skill_entries(
      answer->body, [&folder](std::string_view name) { return path_in_skill_folder(name, folder.folder); });
  if (!files) return std::unexpected(std::move(files.error()));
  // A folder absent from the archive matches no entry and shows up here as an empty list.
  if (files->empty()) return std::unexpected(fmt::format("GitHub shows no files in {}", page));
  return check_skill_folder(std::move(*files));
}

}  // namespace plovern_lib::skills

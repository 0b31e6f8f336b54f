#pragma once

// A skill from a folder of a public GitHub repository: the address the
// browser shows for it, read into owner, repository, ref and folder, and the
// repository's zip archive downloaded straight from GitHub and unpacked in
// memory, that folder only.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/result.h"
#include "desktop/skills/checks.h"

namespace plovern_lib::cloud {
class HttpClient;
}

namespace plovern_lib::skills {

struct GithubFolder {
  std::string owner;
  std::string repository;  // every trailing ".git" cut
  std::string ref;         // "HEAD" when the address names none
  std::string folder;      // parts joined by "/", empty for the top
  bool operator==(const GithubFolder&) const = default;
};

inline constexpr std::size_t max_github_archive_bytes = 104'857'600;  // 100 MB

std::optional<GithubFolder> read_github_address(std::string_view address);
// The sentence for an address that is none.
std::string no_github_address(std::string_view address);

// On GitHub's own web host: what messages show and the skill's `sourceUrl`.
std::string github_page_address(const GithubFolder& folder);
// Where the archive is downloaded from (PLOVERN_GITHUB_URL in development builds).
std::string github_archive_address(const GithubFolder& folder);

// An archive entry's path inside the folder, the archive's own top folder
// dropped; none for entries outside it, and for the folder itself.
std::optional<std::string> path_in_skill_folder(std::string_view name, std::string_view folder);

// Downloads, unpacks and checks the folder; the sentence of the step that
// failed, without the import's own wrapping.
Result<CheckedSkill> fetch_github_skill(cloud::HttpClient& http, const GithubFolder& folder,
                                        std::stop_token stop = {});

}  // namespace plovern_lib::skills

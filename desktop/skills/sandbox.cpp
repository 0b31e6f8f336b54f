/*
 * Builds the sandbox settings as ordered JSON. The folders to read serve twice, as the whole of
 * denyWrite and as the start of allowRead, so a skill's files can be read but not changed.
 */
#include "desktop/skills/sandbox.h"

#include "unicode/unicode.h"

namespace plovern_lib::skills {

nlohmann::ordered_json build_sandbox_settings(const std::filesystem::path& working_folder,
                                              const std::vector<std::filesystem::path>& folders_to_read) {
  using Json = nlohmann::ordered_json;
  // A path's bytes need not be UTF-8, and nlohmann's dump() throws by default on text that isn't.
  auto text = [](const std::filesystem::path& p) { return plovern_core::unicode::to_valid_utf8(p.string()); };
  Json read = Json::array();
  for (const auto& folder : folders_to_read) read.push_back(text(folder));
  const std::string work = text(working_folder);
  // A copy, so that the working folder and the runtimes' places added below stay out of denyWrite.
  Json allow_read = read;
  allow_read.push_back(work);
  for (const char* place : {"~/.local", "~/Library/Python", "~/.pyenv", "~/.cache/uv", "~/.nvm", "~/.npm", "~/.volta",
                            "~/.bun", "~/.deno", "~/.cargo", "~/.rustup", "~/.asdf"})
    allow_read.push_back(place);
  Json sandbox = Json::object();
  sandbox["enabled"] = true;
  sandbox["autoAllowBashIfSandboxed"] = true;
  sandbox["allowUnsandboxedCommands"] = false;
  sandbox["failIfUnavailable"] = true;
  sandbox["network"] = Json{{"allowedDomains", Json::array()}, {"strictAllowlist", true}};
  Json filesystem = Json::object();
  filesystem["allowWrite"] = Json::array({work});
  filesystem["denyWrite"] = read;
  // Denies the whole home folder; allowRead then opens parts of it.
  filesystem["denyRead"] = Json::array({"~/"});
  filesystem["allowRead"] = allow_read;
  sandbox["filesystem"] = filesystem;
  return Json{{"sandbox", sandbox}};
}

}  // namespace plovern_lib::skills

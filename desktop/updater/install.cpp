#include "desktop/updater/install.h"

#include <fmt/format.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "desktop/platform/files.h"
#include "desktop/platform/process.h"
#include "desktop/result.h"

extern char** environ;

namespace plovern_lib::updates {

std::filesystem::path own_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : path;
}

Result<void> install_executable(const std::filesystem::path& executable,
                                                    std::string_view bytes) {
  if (executable.empty()) return std::unexpected(std::string("the running executable could not be found"));
  // A file system that keeps a mode of its own would leave an executable
  // nothing can start: that fails as an unwritable folder does.
  return platform::replace_file(executable, bytes, 0700, platform::WrittenFor::running);
}

Result<pid_t> start_successor(const std::filesystem::path& executable,
                                                  const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = executable.string();
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(program.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // This process ends next; the successor raises the limit it starts with.
  platform::restore_descriptor_limit();
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0)
    return std::unexpected(fmt::format("{} could not be started: {}", program, platform::error_text(rc)));
  return pid;
}

}  // namespace plovern_lib::updates

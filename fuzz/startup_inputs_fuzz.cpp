// What start-up reads from outside: the window-state file and where it puts
// the window, the saved session, a second start's hand-over message,
// user-dirs.dirs, the system's lists of locks and of mounts.
#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/account/session_file.h"
#include "desktop/platform/instance_guard.h"
#include "desktop/platform/paths.h"
#include "desktop/shell/window_state.h"

namespace {

// The saved session is read from a path: an in-memory file stands in.
void read_session(std::string_view text) {
  static const int fd = ::memfd_create("session.json", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return;
  if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return;
  (void)plovern_lib::account::load_saved_session(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovern_lib::shell;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto states = read_window_states(text);
  (void)write_window_states(states);
  const ScreenRect monitors[] = {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
  for (const auto& [label, state] : states) {
    auto placement = restored_placement(state, 720, 480, monitors);
    if (placement.width < 720 || placement.width > max_window_extent || placement.height < 480 ||
        placement.height > max_window_extent)
      __builtin_trap();
  }
  read_session(text);
  if (auto start = plovern_lib::platform::decode_second_start(text)) {
    auto again =
        plovern_lib::platform::decode_second_start(plovern_lib::platform::encode_second_start(*start));
    if (!again || again->args != start->args || again->cwd != start->cwd) __builtin_trap();
  }
  (void)plovern_lib::platform::read_download_dir(text, "/home/u");
  (void)plovern_lib::platform::lock_holder(text, {makedev(0, 52), makedev(0, 45), 257});
  (void)plovern_lib::platform::lock_holder(text, {makedev(254, 1), std::nullopt, 393222});
  (void)plovern_lib::platform::mount_device(text, 31);
  return 0;
}

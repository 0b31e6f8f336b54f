// What start-up reads from outside: the window-state file, a second start's
// hand-over message, user-dirs.dirs, the run marker's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/platform/instance_guard.h"
#include "desktop/platform/paths.h"
#include "desktop/shell/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto states = plovern_lib::shell::read_window_states(text);
  (void)plovern_lib::shell::write_window_states(states);
  if (auto start = plovern_lib::platform::decode_second_start(text)) {
    auto again = plovern_lib::platform::decode_second_start(plovern_lib::platform::encode_second_start(*start));
    if (!again || again->args != start->args || again->cwd != start->cwd) __builtin_trap();
  }
  (void)plovern_lib::platform::read_download_dir(text, "/home/u");
  return 0;
}

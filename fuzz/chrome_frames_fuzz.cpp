// Bytes from Chrome and from the application as the Chrome host reads them:
// the first byte says where each chunk goes. Every line passed to the
// application is one line; every frame to Chrome is within its limit; the
// `--mcp` relay passes on the application's bytes as they came, whole lines
// only.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/mcp/bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovern_lib::mcp;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  ChromeFrames chrome;
  AppLines app;
  WholeLines copied;
  std::string app_sent, passed_on;
  bool chrome_open = true, app_open = true;
  while (!input.empty()) {
    const unsigned char how = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    const std::size_t n = std::min<std::size_t>(input.size(), 1 + how / 2);
    const std::string_view chunk = input.substr(0, n);
    input.remove_prefix(n);
    if (how % 2 == 0 && chrome_open) {
      std::string lines;
      if (!chrome.feed(chunk, lines)) chrome_open = false;
      std::size_t at = 0;
      while (at < lines.size()) {
        const auto end = lines.find('\n', at);
        if (end == std::string::npos) std::abort();  // every line is ended
        if (lines.substr(at, end - at).find('\r') != std::string::npos) std::abort();
        at = end + 1;
      }
    } else if (app_open) {
      app_sent.append(chunk);
      const std::size_t before = passed_on.size();
      const bool whole = static_cast<bool>(copied.feed(chunk, input.empty(), passed_on));
      if (passed_on.size() > before && passed_on.back() != '\n') std::abort();
      if (whole && input.empty() && copied.held() != 0) std::abort();
      if (passed_on.size() + copied.held() != app_sent.size() || !app_sent.starts_with(passed_on))
        std::abort();
      std::string frames;
      if (!app.feed(chunk, input.empty(), frames)) app_open = false;
      for (std::size_t at = 0; at < frames.size();) {
        if (frames.size() - at < 4) std::abort();
        const auto* u = reinterpret_cast<const unsigned char*>(frames.data() + at);
        const std::size_t length = u[0] | u[1] << 8 | u[2] << 16 | std::size_t{u[3]} << 24;
        if (length > longest_chrome_answer || frames.size() - at - 4 < length) std::abort();
        at += 4 + length;
      }
    }
  }
  if (chrome_open) (void)chrome.finish();
  (void)too_large_answer(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

// Feeds arbitrary text to the update manifest's reader and, as the same text
// may also arrive as a signature or a key, to the minisign readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/updater/manifest.h"
#include "desktop/updater/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::updates;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto release = read_manifest(text, platform_key())) {
    (void)read_version(release->version);
    (void)comment_names_version(release->signature, release->version);
  }
  static const PublicKey key = [] {
    PublicKey k;
    k.id = {0x69, 0x7d, 0x74, 0x80, 0x59, 0xe1, 0xc7, 0x26};
    return k;
  }();
  (void)verify_minisign("the release", text, key);
  (void)read_public_key(text);
  return 0;
}

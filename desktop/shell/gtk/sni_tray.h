#pragma once

// A tray icon as a StatusNotifierItem over the session bus, with its menu
// as com.canonical.dbusmenu. Without a bus or without a tray host the icon
// simply is not seen; nothing fails.

#include <memory>
#include <string>
#include <string_view>

#include "desktop/result.h"
#include "desktop/shell/shell.h"

namespace plovern_lib::shell {

class SniTray {
 public:
  virtual ~SniTray() = default;
  virtual Result<void> set_icon(std::string_view png) = 0;
  // The bus name the item is published under; empty without a bus.
  virtual std::string bus_name() const = 0;
};

Result<std::unique_ptr<SniTray>> make_sni_tray(TraySpec tray_spec);

// The icon's pixels as the item's ARGB32 rows in network byte order; an
// error when the PNG does not decode.
struct Pixmap {
  int width = 0, height = 0;
  std::string argb;
};
Result<Pixmap> decode_tray_png(std::string_view png);

}  // namespace plovern_lib::shell

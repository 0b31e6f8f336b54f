#pragma once

// The application's identity and fixed settings, constants of the build,
// and the application context made from them once at start.

#include <cstdint>
#include <string_view>

#include "desktop/app/assets.h"
#include "desktop/shell/capability.h"
#include "plovern/build_settings.h"

namespace plovern_lib {

inline constexpr std::string_view product_name = "Plovern";
inline constexpr std::string_view app_version = build::version;
inline constexpr std::string_view app_identifier = "net.tamrick.plovern";
// What the set-up step expects the configuration to name.
inline constexpr std::string_view expected_identifier = "net.tamrick.plovern";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view page = "index.html";
  std::string_view title = "Plovern";
  int width = 1200;
  int height = 800;
  int min_width = 720;
  int min_height = 480;
  bool visible = false;
};

struct PackageInfo {
  std::string_view name = "Plovern";
  std::uint32_t major = build::version_major, minor = build::version_minor, patch = build::version_patch;
  std::string_view description = "plovern desktop app";
  std::string_view short_name = "plovern";
};

struct AppContext {
  std::string_view product = product_name;
  std::string_view version = app_version;
  std::string_view identifier = app_identifier;
  WindowConfig window;
  PackageInfo package;
  AssetSet assets;
  shell::Capability capability;
};

AppContext make_app_context(AssetSet assets);

}  // namespace plovern_lib

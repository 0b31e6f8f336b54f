/*
 * Puts the given assets and the standard capability beside default window and package settings.
 */
#include "desktop/app/config.h"

namespace plovern_lib {

AppContext make_app_context(AssetSet assets) {
  return AppContext{.window = {}, .package = {}, .assets = assets, .capability = shell::Capability::standard()};
}

}  // namespace plovern_lib

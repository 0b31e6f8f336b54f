/*
 * Passes on the build settings' version, keeping them out of version.h.
 */
#include "desktop/version.h"

#include "plovern/build_settings.h"

namespace plovern_lib {
std::string_view version() { return build::version; }
}  // namespace plovern_lib

/*
 * Gives a level its written name; a value outside the enum also reads "info".
 */
#include "desktop/log/log_level.h"

namespace plovern_lib::logs {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::warn:
      return "warn";
    case Level::error:
      return "error";
    case Level::info:
      break;
  }
  return "info";
}

}  // namespace plovern_lib::logs

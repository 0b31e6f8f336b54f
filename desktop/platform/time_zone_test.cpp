/*
 * Checks the names taken from TZ values and link targets given as text, without reading the
 * machine's own settings.
 */
#include "desktop/platform/time_zone.h"

#include <gtest/gtest.h>

namespace plovern_lib::platform {
namespace {

TEST(TimeZone, FromTzAndTheLocaltimeLink) {
  EXPECT_EQ(zone_from_tz("Europe/Paris"), "Europe/Paris");
  EXPECT_EQ(zone_from_tz(":America/Argentina/Buenos_Aires"), "America/Argentina/Buenos_Aires");
  EXPECT_EQ(zone_from_tz("UTC"), "UTC");
  EXPECT_EQ(zone_from_tz("/usr/share/zoneinfo/Asia/Tokyo"), "Asia/Tokyo");
  // The comma fails the character test here; the next value fails for having no slash.
  EXPECT_FALSE(zone_from_tz("CET-1CEST,M3.5.0,M10.5.0/3"));
  EXPECT_FALSE(zone_from_tz("EST5EDT"));
  EXPECT_FALSE(zone_from_tz(""));
  EXPECT_FALSE(zone_from_tz("../../etc/passwd"));
  EXPECT_EQ(zone_from_link("/usr/share/zoneinfo/Etc/UTC"), "Etc/UTC");
  // A relative target works too, since only the text after the marker counts.
  EXPECT_EQ(zone_from_link("../usr/share/zoneinfo/posix/Europe/Berlin"), "Europe/Berlin");
  EXPECT_FALSE(zone_from_link("/etc/other"));
}

}  // namespace
}  // namespace plovern_lib::platform

/*
 * Carries one social account connected to Publora between C++ and JSON. The struct holds the
 * values, and the description under it ties each member to its JSON key, so platform_id is read
 * and written as platformId. Only that id is required; a display name, username or status that is
 * missing leaves its member empty and goes out as null.
 */
#pragma once

#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_core::publora {

// One social account connected to Publora, its fields as Publora names them.
struct Connection {
  std::string platform_id;
  std::optional<std::string> display_name;
  std::optional<std::string> username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_url;
  // Publora's own word, passed on unchanged.
  std::optional<std::string> connection_status;
  bool operator==(const Connection&) const = default;
};

}  // namespace plovern_core::publora

namespace plovern_core::json {
// The record is open, so the reader passes over a key it does not know instead of refusing the
// whole connection.
template <>
inline constexpr auto description<publora::Connection> = record<publora::Connection>(
    "plovern_core::publora::Connection", open, "A LinkedIn account connected to Publora, to choose which one comments.",
    field("platformId", &publora::Connection::platform_id, required,
          "Its id in Publora, \"linkedin-Tz9W5i6ZYG\": what comments are published with."),
    field("displayName", &publora::Connection::display_name, optional),
    field("username", &publora::Connection::username, optional),
    field("profileImageUrl", &publora::Connection::profile_image_url, optional),
    field("profileUrl", &publora::Connection::profile_url, optional),
    field("connectionStatus", &publora::Connection::connection_status, optional,
          "`active`, or `reconnect_required` when the account has to be connected again in Publora's\n"
          "web app. Publora's own value, passed on as is."));
PLOVERN_JSON_CODEC_DECLARE(publora::Connection);
}  // namespace plovern_core::json

/*
 * Carries the arguments of two tools from JSON into plain structs. A description beside each
 * struct ties its members to their JSON keys, marks them required or optional and holds the text
 * that tells a caller what to send. The descriptions are closed, so a key they do not list is
 * refused: `{"version":"1","extra":1}` gets rpc error -32602.
 */
#pragma once

// The argument records of check_extension and research_profile.

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/state/research.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// The version is kept as the text that was sent, with no parsing: "1.2" is reported back as "1.2"
// and is not current beside a bundled "1.2.0". An empty text is accepted too.
struct CheckExtensionArgs {
  std::string version;
  bool operator==(const CheckExtensionArgs&) const = default;
};

// An empty optional means the key was left out. The struct fills in no defaults and checks no
// upper limits, so the code that uses it must apply what the description promises.
struct ResearchArgs {
  std::string profile;
  std::optional<bool> details;
  std::optional<std::uint32_t> posts;
  std::optional<std::uint32_t> comments;
  std::optional<research::Within> within;
  bool operator==(const ResearchArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::CheckExtensionArgs> = [] {
  using T = plovern_lib::mcp::CheckExtensionArgs;
  return record<T>("plovern_lib::mcp::CheckExtensionArgs", closed, "",
                   field("version", &T::version, required, "The extension's own version, from its manifest: \"0.2.0\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::CheckExtensionArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::ResearchArgs> = [] {
  using T = plovern_lib::mcp::ResearchArgs;
  return record<T>(
      "plovern_lib::mcp::ResearchArgs", closed, "",
      field("profile", &T::profile, required,
            "The LinkedIn profile, in any form: \"linkedin.com/in/mira-kestel\". A lead or anyone."),
      field("details", &T::details, optional,
            "Whether to read the profile's details: headline, about, location, experience, education,\n"
            "skills, languages, followers. True when left out."),
      field("posts", &T::posts, optional,
            "At most how many of their recent posts (and reposts) to fetch, at most 50. None when left\n"
            "out or 0: give a number only when the user wants their posts."),
      field("comments", &T::comments, optional,
            "At most how many of their recent comments on other people's posts to fetch, at most 50.\n"
            "None when left out or 0: give a number only when the user wants their comments."),
      field("within", &T::within, optional,
            "How far back to look for posts and comments: \"day\", \"week\", \"month\" or \"any\". \"month\"\n"
            "when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ResearchArgs);
}  // namespace plovern_core::json

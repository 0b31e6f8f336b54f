#pragma once

// The update manifest: a JSON object naming the newest release's version and,
// per platform, where its executable lies and its minisign signature.
//
//   {"version": "2.18.0",
//    "platforms": {"linux-x86_64": {"url": "https://…/plovern",
//                                   "signature": "untrusted comment: …\n…\ntrusted comment:
//                                   version:2.18.0\n…\n"}}}
//
// The signature's trusted comment names the version that was signed
// ("version:2.18.0" among its words), so a manifest cannot pass off one
// release as another.

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::updates {

struct Release {
  std::string version;
  std::string url;
  std::string signature;
  bool operator==(const Release&) const = default;
};

// This build's platform key in the manifest ("linux-x86_64").
std::string_view platform_key();

// The release of `platform` in the manifest's text, or why there is none.
Result<Release> read_manifest(std::string_view text, std::string_view platform);

// A version: major.minor.patch, each a decimal number, optionally followed by
// "-" and a pre-release tag, which sorts before the plain version.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};
std::optional<Version> read_version(std::string_view text);

// Whether the trusted comment names `version` ("version:{version}" as one of its words).
bool comment_names_version(std::string_view comment, std::string_view version);

}  // namespace plovern_lib::updates

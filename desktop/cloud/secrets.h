#pragma once

// Text from an answer that is about to enter a sentence (a failure shown to
// the user, sent to the cloud or logged): a peer that echoes the request it
// got must not carry the token we sent into it.
//
//   without_secrets(R"({"headers":{"authorization":"Bearer abc"}})", {token})
//     == R"({"headers":{"authorization":"Bearer (hidden)"}})"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_lib::cloud {

inline constexpr std::string_view hidden_secret = "(hidden)";

// Each of `secrets` (empty ones ignored) wherever it stands, and the value
// after every "Bearer" (in any case) and the blanks that follow it, become
// hidden_secret.
std::string without_secrets(std::string_view text, std::initializer_list<std::string_view> secrets = {});
// The same for the secrets a request carried; each is also cut where it
// stands written as a JSON string's inside ("a\"b" for a"b).
std::string without_secrets(std::string_view text, const std::vector<std::string>& secrets);

}  // namespace plovern_lib::cloud

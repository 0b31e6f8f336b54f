#pragma once

// Text from an answer that is about to enter a sentence (a failure shown to
// the user, sent to the cloud or logged): a peer that echoes the request it
// got must not carry the token we sent into it.
//
//   without_secrets(R"({"headers":{"authorization":"Bearer abc"}})", {token})
//     == R"({"headers":{"authorization":"Bearer (hidden)"}})"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_lib::cloud {

inline constexpr std::string_view hidden_secret = "(hidden)";

// Values a request carries (a token, a key, a password) that no failure
// sentence or log line may show, whatever the server answers.
using Secrets = std::vector<std::string>;

// The ways a secret is looked for in a text: as sent, as written inside a
// JSON string ("a\"b" for a"b) and, when it holds a "/", with it written
// "\/". None for an empty secret.
std::vector<std::string> written_forms(std::string_view secret);

// Every written form of each of `secrets` (empty ones ignored) is found in
// `text` as it came, wherever it stands, overlapping places too; the places
// found that overlap or touch become one hidden_secret, so that a secret
// standing inside another, or across the end of another, is hidden whole and
// no marker is cut into by a later secret. Then the value after every
// "Bearer" (in any case) and the blanks that follow it becomes hidden_secret:
// it runs over token characters and over the markers already put, so a token
// a secret was cut from the middle of shows neither end. The secrets go
// first, so that one holding a character a bearer value cannot hold is cut
// whole, not only up to that character.
std::string without_secrets(std::string_view text, std::span<const std::string_view> secrets);
std::string without_secrets(std::string_view text, std::initializer_list<std::string_view> secrets = {});
std::string without_secrets(std::string_view text, const Secrets& secrets);

}  // namespace plovern_lib::cloud

#pragma once

// Checking minisign signatures (Ed25519, plain or over a BLAKE2b-512 hash of
// the file) with libsodium.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::updates {

struct PublicKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// The key as the build stores it: the base64 text of a minisign public-key
// file (an untrusted comment line, then the key line). The key line alone is
// taken too.
Result<PublicKey> read_public_key(std::string_view setting);

// Checks a .minisig file's text against `data` and the key; answers the
// signature's trusted comment (its text after "trusted comment: ").
Result<std::string> verify_minisign(std::string_view data, std::string_view signature,
                                                        const PublicKey& key);

}  // namespace plovern_lib::updates

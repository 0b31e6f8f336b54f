/*
 * Reads minisign public keys and checks minisign signatures with libsodium. Both formats are split
 * into trimmed, non-blank lines, and their base64 lines are decoded and checked for exact length
 * before any field is taken by offset. verify_minisign then makes two checks with the same key,
 * first the data's signature and then the one over the trusted comment. The comment is returned
 * only when both hold, so a caller may rely on its words.
 */
#include "desktop/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::updates {
namespace {

Result<std::vector<std::uint8_t>> base64(std::string_view text) {
  // Four characters decode to three bytes, and the extra three leave room for a shorter last
  // group: 56 characters get 45 bytes, of which a key uses 42.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // With no end pointer given, libsodium fails on trailing characters instead of stopping at them.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::unexpected(std::string("not base64"));
  }
  out.resize(length);
  return out;
}

std::string_view trim_line(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The lines are views into `text`, which must outlive them. Blank lines are dropped, so a final
// newline does not change the count the callers test.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = trim_line(text.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// sodium_init returns 1 when the library was already set up, so only a negative result is a
// failure.
bool ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// The 42 bytes are the two letters "Ed", an 8-byte key id and the 32-byte key, hence the offsets 2
// and 10.
Result<PublicKey> key_from_line(std::string_view line) {
  auto raw = base64(line);
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return std::unexpected(std::string("the update key is not a minisign public key"));
  }
  PublicKey key;
  std::memcpy(key.id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

}  // namespace

Result<PublicKey> read_public_key(std::string_view setting) {
  setting = trim_line(setting);
  if (setting.empty()) return std::unexpected(std::string("this build has no update key"));
  // The setting may be the bare key line or a whole two-line key file encoded once more in base64;
  // the bare line is tried first.
  if (auto direct = key_from_line(setting)) return direct;
  auto file = base64(setting);
  if (!file) return std::unexpected(std::string("the update key is not a minisign public key"));
  auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  if (lines.size() != 2 || !lines[0].starts_with("untrusted comment:")) {
    return std::unexpected(std::string("the update key is not a minisign public key"));
  }
  return key_from_line(lines[1]);
}

Result<std::string> verify_minisign(std::string_view data, std::string_view signature,
                                                        const PublicKey& key) {
  if (!ready()) return std::unexpected(std::string("the signature check could not start"));
  const auto not_minisign = [] {
    return std::unexpected(std::string("the release's signature is not a minisign signature"));
  };
  auto lines = lines_of(signature);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with(trusted_prefix)) {
    return not_minisign();
  }
  auto sig = base64(lines[1]);
  auto global = base64(lines[3]);
  // The 74 bytes are two algorithm letters, the 8-byte key id and a 64-byte Ed25519 signature.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES) return not_minisign();
  // "ED" means the signature covers the data's 64-byte BLAKE2b digest, "Ed" that it covers the
  // data itself.
  const bool hashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool plain = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!hashed && !plain) return not_minisign();
  // The id only gives a clearer error for a wrong key; the proof is the signature check below.
  if (std::memcmp(sig->data() + 2, key.id.data(), 8) != 0) {
    return std::unexpected(std::string("the release was signed with another key"));
  }
  const std::uint8_t* detached = sig->data() + 10;
  // Declared outside the branch because `message` may still point to it during verification.
  std::uint8_t digest[crypto_generichash_BYTES_MAX];
  const std::uint8_t* message = reinterpret_cast<const std::uint8_t*>(data.data());
  std::size_t message_size = data.size();
  if (hashed) {
    crypto_generichash(digest, sizeof digest, message, message_size, nullptr, 0);
    message = digest;
    message_size = sizeof digest;
  }
  if (crypto_sign_verify_detached(detached, message, message_size, key.key.data()) != 0) {
    return std::unexpected(std::string("the release's signature does not match it"));
  }
  const std::string_view comment = lines[2].substr(trusted_prefix.size());
  // The second signature covers the first one's 64 bytes followed by the comment, so a comment
  // cannot be moved over from another release.
  std::vector<std::uint8_t> signed_comment(detached, detached + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0) {
    return std::unexpected(std::string("the release's trusted comment does not match its signature"));
  }
  return std::string(comment);
}

}  // namespace plovern_lib::updates

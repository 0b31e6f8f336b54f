#pragma once

// Random bytes from the system's source, and version 4 UUIDs made of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plovern_lib::platform {

// Fills `out` from getrandom; throws only when the system's source fails.
void random_bytes(unsigned char* out, std::size_t n);

// 16 random bytes marked as a version 4 (variant 1) UUID.
std::array<unsigned char, 16> random_uuid_bytes();

// A new random UUID in its lower-case hyphenated form of 36 characters.
std::string random_uuid();
// Whether `text` has exactly the form random_uuid makes.
bool is_random_uuid_text(std::string_view text);

// `bytes` random bytes as lower-case hex digits, two a byte.
std::string random_hex(std::size_t bytes);
// Whether `text` has exactly the form random_hex(bytes) makes.
bool is_random_hex_text(std::string_view text, std::size_t bytes);

}  // namespace plovern_lib::platform

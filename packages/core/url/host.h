#pragma once

// The host of a URL with a special scheme, parsed by the WHATWG URL Standard:
// percent-decoded, mapped by UTS #46 (ICU), checked for forbidden code points,
// and recognised as an IPv4 or IPv6 address where it is one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plovern_core::url {

enum class HostKind { domain, ipv4, ipv6 };

struct Host {
  HostKind kind = HostKind::domain;
  // As the URL writes it: the ASCII domain, dotted decimal, or "[…]" in the
  // compressed IPv6 form.
  std::string text;
  bool operator==(const Host&) const = default;
};

// The host from its text in the URL (UTF-8); none when it is not a valid host.
std::optional<Host> parse_host(std::string_view text);

// The parts of the host parser, for their own tests.
std::optional<std::uint32_t> parse_ipv4(std::string_view text);
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view text);
std::string serialize_ipv4(std::uint32_t address);
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);
// UTS #46 ToASCII with the URL Standard's options; none on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace plovern_core::url

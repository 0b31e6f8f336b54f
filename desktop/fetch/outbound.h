#pragma once

// The one fetcher for addresses that come from scraped content or an agent:
// http and https only, each redirect followed by hand and checked again, at
// most 10 of them, the size cap held while the body arrives (an answer
// announcing more is refused before its body), a short
// time-out, stoppable. Release builds also refuse to talk to this computer
// (loopback) or the link-local network (where cloud metadata services
// answer), checked on the address actually connected to, on every hop.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/http.h"
#include "desktop/result.h"
#include "plovern/build_settings.h"

namespace plovern_lib::fetch {

inline constexpr int max_redirects = 10;

struct OutboundRequest {
  std::string url;
  std::size_t max_bytes = 0;
  // For the whole fetch, redirects included.
  std::chrono::milliseconds timeout{30'000};
  // Development builds serve their tests from 127.0.0.1.
  bool allow_loopback = build::dev_build;
  // Sent as User-Agent when not empty.
  std::string user_agent{};
  // The final answer of any status comes back, not only a 2xx one.
  bool any_status = false;
};

struct OutboundAnswer {
  std::string url;  // where the body came from, after the redirects
  std::uint16_t status = 0;
  cloud::Headers headers;
  std::string body;
};

// Why a fetch has no answer: the body passed the cap, the address or a
// redirect was refused, or the exchange failed (sent, timed out, cut).
struct OutboundFailure {
  enum class Kind : std::uint8_t { too_large, refused, transport } kind = Kind::transport;
  std::string text;
  // A too large answer's announced length; none when it came without one.
  std::optional<std::uint64_t> announced_length = std::nullopt;
  // The answer's headers had come: the body broke off.
  bool after_headers = false;
};

// The final answer after the redirects (2xx only unless `any_status`), or
// why there is none.
std::expected<OutboundAnswer, OutboundFailure> fetch_outbound_answer(cloud::HttpClient& http,
                                                                     const OutboundRequest& request,
                                                                     std::stop_token stop = {});

// A 2xx answer, or one sentence on why there is none.
Result<OutboundAnswer> fetch_outbound(cloud::HttpClient& http,
                                                          const OutboundRequest& request,
                                                          std::stop_token stop = {});

// Why a peer address may not be talked to: loopback, link-local, or the
// "this host" range, in IPv4, IPv6 and IPv4-mapped forms; none otherwise.
std::optional<std::string> refuse_local_peer(std::string_view ip);

// The address with its scheme checked (http or https, in any case); `base`
// resolves a relative one, as a Location header may be.
Result<std::string> checked_address(std::string_view url, std::string_view base = {});

}  // namespace plovern_lib::fetch

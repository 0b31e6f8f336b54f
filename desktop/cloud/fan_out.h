#pragma once

// Batches of cloud requests sent concurrently on one curl multi handle,
// whose connections are kept for the next batch, instead of a thread each.
// Every request takes the road of `send_cloud_request`: built the same way,
// logged, its refusal mapped, and a failed GET sent once more. The two joins:
// "wait for all, stop none", and "the first failure answers, the rest are
// stopped".
//
//   std::vector<CloudRequest> reads = ...;
//   auto got = fan_out(conn, reads, {.join = Join::first_failure}, stop);
//   if (got.first_failure) return std::unexpected(got.outcomes[*got.first_failure].error());

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/connection.h"

namespace plovern_lib::cloud {

enum class Join : std::uint8_t { all, first_failure };

// Requests in flight at once per call, unless a caller says otherwise.
inline constexpr std::size_t fan_out_in_flight = 8;
// The threads among which a batch of several byte GETs is shared: a file's
// blocks arrive faster than one core can take them from the connections
// and copy them out.
inline constexpr std::size_t fan_out_byte_lanes = 4;

struct FanOut {
  Join join = Join::all;
  std::size_t in_flight = fan_out_in_flight;
};

struct FanOutResult {
  // One per request, in the requests' order. A request stopped or never
  // started holds `stopped_error()`.
  std::vector<Outcome> outcomes;
  // With Join::first_failure, the request whose failure completed first.
  std::optional<std::size_t> first_failure;
};

// Blocks until every request has its outcome. Stopping `stop` aborts those
// running and starts no more.
FanOutResult fan_out(CloudConnection& conn, std::span<const CloudRequest> requests, FanOut how = {},
                     std::stop_token stop = {});

// One GET of raw bytes: a path under the base address and its Range.
struct ByteGet {
  std::string path;
  std::optional<std::string> range;
  // HttpRequest::whole_past, for a server that answers the range with the
  // whole file.
  std::function<bool(std::uint64_t passed)> whole_past = {};
};
using ByteOutcome = std::expected<CloudFile, CloudError>;

// The byte GETs of fetch_cloud_bytes, at most `in_flight` at once, shared
// among up to `fan_out_byte_lanes` multi handles: each outcome (Content-Type
// and Content-Range kept) is handed to `done` with its request's index as it
// completes, so a caller may write each part and let it go; `done` is never
// called twice at once. A 416 naming the file's size in its Content-Range is
// handed on as an answer. `done` answering false, or `stop`, aborts those
// running and starts no more. Never repeated.
void fan_out_bytes(CloudConnection& conn, std::string_view token, std::span<const ByteGet> gets,
                   const std::function<bool(std::size_t, ByteOutcome)>& done,
                   std::size_t in_flight = fan_out_in_flight, std::stop_token stop = {});

}  // namespace plovern_lib::cloud

#pragma once

// Publora's figures, read through the server at every call and kept
// nowhere: a period's content insights, a channel's totals, and how one
// publication did on each of its channels. None changes anything.

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/result.h"
#include "insights/answer.h"
#include "json/describe.h"
#include "metrics/metrics.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

// A period in Unix milliseconds, both ends in. From JSON an object of
// exactly `after` and `before`, or an array of exactly the two, `after`
// first; neither their order nor the length is checked.
struct Span {
  std::int64_t after = 0;
  std::int64_t before = 0;
  bool operator==(const Span&) const = default;
};

// The message of a JSON value that is no Span, or the span.
Result<Span> decode_span(const plovern_core::json::Json& value);

inline constexpr std::string_view no_channel = "there is no such channel: list_channels gives the org's";

// GET /insights?after=&before=, the ends passed through unchanged.
Result<plovern_core::insights::Insights> load_content_insights(AppState& state, const Span& span,
                                                               std::stop_token stop);
// GET /channels/{channel}/stats; a 404 is `no_channel`.
Result<plovern_core::metrics::ChannelStats> load_channel_stats(AppState& state, std::string_view channel,
                                                               std::stop_token stop);
// GET /publications/{id}/metrics; a 404 is the no-such-publication sentence.
Result<plovern_core::metrics::PublicationMetrics> load_publication_metrics(AppState& state,
                                                                           std::string_view id,
                                                                           std::stop_token stop);

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::Span> = [] {
  using T = plovern_lib::state::Span;
  return record<T>("plovern_lib::state::Span", closed.exact_array_form(),
                   "A period, in milliseconds, both ends in.", field("after", &T::after, required),
                   field("before", &T::before, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Span);
}  // namespace plovern_core::json

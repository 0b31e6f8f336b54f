/*
 * Builds the path of each figures request and hands it to call_at with a callback that does the
 * fetch. call_at supplies the session and the path that the callback passes on, so nothing here
 * looks up the sign-in itself, and the result goes back to the caller as call_at returns it.
 */
#include "desktop/state/metrics.h"

#include "desktop/remote/metrics.h"
#include "desktop/remote/publications.h"
#include "desktop/result.h"
#include "desktop/state/work_items.h"
#include "json/record.h"

// Goes with the PLOVERN_JSON_CODEC_DECLARE in the header; decode_span reads through this codec.
PLOVERN_JSON_CODEC(plovern_lib::state::Span);

namespace plovern_lib::state {

namespace figures = remote::metrics;

Result<Span> decode_span(const plovern_core::json::Json& value) {
  return plovern_core::json::from_value<Span>(value);
}

Result<plovern_core::insights::Insights> load_content_insights(AppState& state, const Span& span,
                                                               std::stop_token stop) {
  // A span of -5 to 0 asks for `/insights?after=-5&before=0`.
  return call_at(state, figures::insights_path(span.after, span.before), {"", false}, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return figures::fetch_insights(session, at, stop);
                 });
}

Result<plovern_core::metrics::ChannelStats> load_channel_stats(AppState& state, std::string_view channel,
                                                               std::stop_token stop) {
  // The channel is escaped into one path segment: `a/b` gives `/channels/a%2Fb/stats`.
  return call_at(state, figures::channel_stats_path(channel), {no_channel}, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return figures::fetch_channel_stats(session, at, stop);
                 });
}

Result<plovern_core::metrics::PublicationMetrics> load_publication_metrics(AppState& state,
                                                                           std::string_view id,
                                                                           std::stop_token stop) {
  // The id is escaped in the same way, so `x y` is sent as `x%20y`.
  return call_at(state, figures::publication_metrics_path(id), {remote::publications::no_publication}, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return figures::fetch_publication_metrics(session, at, stop);
                 });
}

}  // namespace plovern_lib::state

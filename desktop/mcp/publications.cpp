// The publication tools: an agent reads, drafts, edits, checks, schedules,
// publishes, measures and deletes the org's posts in Publora.
#include "desktop/mcp/publications.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/publications_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/app_state.h"
#include "json/record.h"
#include "text/rfc3339.h"

namespace plovern_core::json {
// Each record here pairs with a PLOVERN_JSON_CODEC_DECLARE in the header, so a new argument record
// needs a line in both places. NewPublication and ToCheck, which two of the tools take whole as
// their arguments, have no line here because they belong to other modules.
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::PublicationsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::PublicationArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::UpdatePublicationArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::EditPublicationArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::MediumArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::RemoveMediumArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::ScheduleArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::InsightsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::publications::ChannelArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace publications {

// Shown when either end of a period can't be read. The offset is part of the example because a
// time without one is refused.
constexpr std::string_view period_example = "2026-10-26T00:00:00+03:00";
constexpr std::string_view schedule_example = "2026-10-27T09:00:00+03:00";
// 2,592,000,000 ms is more than a signed 32-bit integer holds, so the LL suffix keeps the product
// in 64 bits.
constexpr std::int64_t thirty_days = 30 * 86'400'000LL;

// The refused text is quoted back as it came, so an empty string gives a sentence that starts with
// a space. The caller picks `example` to suit its tool: a midnight for the ends of a period, a
// morning hour for a schedule.
Result<std::int64_t> read_time(std::string_view text, std::string_view example) {
  if (auto ms = plovern_core::text::parse_rfc3339(text)) return *ms;
  return std::unexpected(std::string(text) + " isn't a time: write it in ISO 8601 with its offset, like " +
                         std::string(example));
}

// The two layers keep two outcomes apart: the outer Result fails on unusable input, while an empty
// inner optional is a success that means no period was asked for. An end given as an empty string
// counts as given, and fails in read_time.
Result<std::optional<state::Span>> parse_period(const std::optional<std::string>& after,
                                                const std::optional<std::string>& before) {
  if (!after && !before) return std::optional<state::Span>{};
  // Tested before either text is parsed, so a lone `before` of "nope" is answered with the missing
  // end, not with its format.
  if (!after || !before) return std::unexpected(std::string("give `after` and `before` together"));
  auto from = read_time(*after, period_example);
  if (!from) return std::unexpected(std::move(from.error()));
  auto to = read_time(*before, period_example);
  if (!to) return std::unexpected(std::move(to.error()));
  return std::optional<state::Span>(state::Span{*from, *to});
}

Result<state::Span> period_or_last_30_days(const InsightsArgs& args, std::int64_t now) {
  auto period = parse_period(args.after, args.before);
  if (!period) return std::unexpected(std::move(period.error()));
  // The condition looks through the Result at the optional; the second star then takes the Span
  // out of that optional.
  if (*period) return **period;
  // A clock set before 1970 is read as 0, so now = -9 gives -2592000000..0. The start isn't
  // clamped: now = 5 gives -2591999995..5.
  now = std::max<std::int64_t>(0, now);
  return state::Span{now - thirty_days, now};
}

namespace {

using plovern_core::publications::Publication;

constexpr std::string_view text_goes_by_edit =
    "A post's text and first comment are changed with edit_publication: give only the pieces that change.";

Result<plovern_core::publications::PublicationPage> list_publications(AppState& state,
                                                                      const PublicationsArgs& args,
                                                                      std::stop_token stop) {
  // With no period the listing stays unfiltered by date, unlike get_content_insights, which falls
  // back to 30 days.
  auto period = parse_period(args.after, args.before);
  if (!period) return std::unexpected(std::move(period.error()));
  // The single star on `period` unwraps the Result and leaves the optional, so an absent period
  // reaches the state layer as absent.
  return state::list_org_publications(state, args.status, *period, args.cursor, stop);
}
Result<Publication> get_publication(AppState& state, const PublicationArgs& args, std::stop_token stop) {
  return state::load_publication(state, args.publication_id, stop);
}
// Takes the core NewPublication record itself as its arguments, so the keys this tool accepts are
// settled there and not in this module's header.
Result<Publication> draft_publication(AppState& state,
                                      const plovern_core::publications::NewPublication& draft,
                                      std::stop_token stop) {
  return state::send_draft_publication(state, draft, stop);
}
Result<Publication> update_publication(AppState& state, const UpdatePublicationArgs& args,
                                       std::stop_token stop) {
  // Presence is what counts, not the value: a first comment of "" is refused too, while null reads
  // as left out. The whole call stops here, so tags sent along with a new text aren't saved
  // either.
  if (args.change.content || args.change.first_comment)
    return std::unexpected(std::string(text_goes_by_edit));
  return state::change_publication(state, args.publication_id, args.change, stop);
}
// The edits are pieces to find and replace in the one text that `part` names. The publication is
// read first and the result written in a second request; when one edit can't be applied nothing is
// written, not even the edits before it.
Result<plovern_core::edits::Edited> edit_publication(AppState& state, const EditPublicationArgs& args,
                                                     std::stop_token stop) {
  return state::edit_publication_text(state, args.publication_id, args.part, args.edits, stop);
}
// Wants the id of a file in the library. Within the publication the medium goes by an id of its
// own, and that is the one remove_publication_medium takes.
Result<Publication> add_publication_medium(AppState& state, const MediumArgs& args, std::stop_token stop) {
  return state::send_add_medium(state, args.publication_id, args.asset_id, stop);
}
Result<Publication> remove_publication_medium(AppState& state, const RemoveMediumArgs& args,
                                              std::stop_token stop) {
  return state::send_remove_medium(state, args.publication_id, args.media_id, stop);
}
// Changes nothing: a given publicationId costs one read of that publication, and content given
// with it is checked in place of the saved text. Without an id the limits are worked out with no
// request.
Result<state::publications::Checked> check_publication(AppState& state,
                                                       const state::publications::ToCheck& asked,
                                                       std::stop_token stop) {
  return state::check_publication_limits(state, asked, stop);
}
// Checks the form of the time alone. Whether it lies far enough ahead is settled inside
// send_schedule, before a request goes out.
Result<Publication> schedule_publication(AppState& state, const ScheduleArgs& args, std::stop_token stop) {
  auto at = read_time(args.at, schedule_example);
  if (!at) return std::unexpected(std::move(at.error()));
  // 2026-10-27T09:00:00+03:00 goes on as 1793080800000, so the offset the agent wrote is not kept.
  return state::send_schedule(state, args.publication_id, *at, stop);
}
Result<Publication> publish_now(AppState& state, const PublicationArgs& args, std::stop_token stop) {
  return state::send_publish_now(state, args.publication_id, stop);
}
Result<Publication> unschedule_publication(AppState& state, const PublicationArgs& args,
                                           std::stop_token stop) {
  return state::send_unschedule(state, args.publication_id, stop);
}
Result<plovern_core::metrics::PublicationMetrics> get_publication_metrics(AppState& state,
                                                                          const PublicationArgs& args,
                                                                          std::stop_token stop) {
  return state::load_publication_metrics(state, args.publication_id, stop);
}
Result<plovern_core::insights::Insights> get_content_insights(AppState& state, const InsightsArgs& args,
                                                              std::stop_token stop) {
  // The clock comes from the state, which lets a test pin the moment. A bad period returns before
  // the session is looked at, so the agent hears about its input first.
  auto span = period_or_last_30_days(args, state.clocks.system());
  if (!span) return std::unexpected(std::move(span.error()));
  return state::load_content_insights(state, *span, stop);
}
// The channel isn't checked here: an unknown one is sent, and comes back as a sentence that points
// to list_channels.
Result<plovern_core::metrics::ChannelStats> get_channel_stats(AppState& state, const ChannelArgs& args,
                                                              std::stop_token stop) {
  return state::load_channel_stats(state, args.channel, stop);
}
// A publication that doesn't exist is an answer, {"removed":false}, and not an error, so repeating
// a delete doesn't fail. An error from the state layer is passed on as it is.
Result<Removed> delete_publication(AppState& state, const PublicationArgs& args, std::stop_token stop) {
  auto removed = state::send_delete_publication(state, args.publication_id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}

}  // namespace

namespace texts = publication_texts;
using plovern_core::edits::Edited;
using plovern_core::insights::Insights;
using plovern_core::metrics::ChannelStats;
using plovern_core::metrics::PublicationMetrics;
using plovern_core::publications::NewPublication;
using plovern_core::publications::PublicationPage;
using state::publications::Checked;
using state::publications::ToCheck;

// clang-format off
const Tool publication_tools_rows[] = {
    tool<PublicationsArgs, PublicationPage, &list_publications>("list_publications", texts::list_publications),
    tool<PublicationArgs, Publication, &get_publication>("get_publication", texts::get_publication),
    tool<NewPublication, Publication, &draft_publication>("draft_publication", texts::draft_publication),
    tool<UpdatePublicationArgs, Publication, &update_publication>("update_publication", texts::update_publication),
    tool<EditPublicationArgs, Edited, &edit_publication>("edit_publication", texts::edit_publication),
    tool<MediumArgs, Publication, &add_publication_medium>("add_publication_medium", texts::add_publication_medium),
    tool<RemoveMediumArgs, Publication, &remove_publication_medium>("remove_publication_medium", texts::remove_publication_medium),
    tool<ToCheck, Checked, &check_publication>("check_publication", texts::check_publication),
    tool<ScheduleArgs, Publication, &schedule_publication>("schedule_publication", texts::schedule_publication),
    tool<PublicationArgs, Publication, &publish_now>("publish_now", texts::publish_now),
    tool<PublicationArgs, Publication, &unschedule_publication>("unschedule_publication", texts::unschedule_publication),
    tool<PublicationArgs, PublicationMetrics, &get_publication_metrics>("get_publication_metrics", texts::get_publication_metrics),
    tool<InsightsArgs, Insights, &get_content_insights>("get_content_insights", texts::get_content_insights),
    tool<ChannelArgs, ChannelStats, &get_channel_stats>("get_channel_stats", texts::get_channel_stats),
    tool<PublicationArgs, Removed, &delete_publication>("delete_publication", texts::delete_publication),
};
// clang-format on

}  // namespace publications

// The rows name handlers that are private to this file, so this table is what carries them out of
// it. A row's types give the tool's arguments and its answer; a handler without a row is not a
// tool.
const ToolTable publication_tools{publications::publication_tools_rows};

}  // namespace plovern_lib::mcp

// The round trip of every record of the review feed.

#include "json/roundtrip.h"

#include "desktop/mcp/recorded.h"
#include "desktop/models/activities.h"
#include "desktop/models/activity_card.h"
#include "desktop/models/engagements.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/models/responses.h"
#include "desktop/models/schedules.h"
#include "desktop/state/notified.h"

namespace plovern_core::json::roundtrip {
namespace {
namespace models = plovern_lib::models;
using FeedRecords = ::testing::Types<
    models::activities::Target, models::activities::ReactionCount, models::activities::Engagement,
    models::activities::Counted, models::activities::Activity, models::activities::Activities,
    models::responses::Person, models::responses::Response, models::engagements::Engagement,
    models::schedules::Schedule, models::proposals::proposal::Choice, models::proposals::proposal::Proposal,
    plovern_lib::models::activities::ActivityCard, plovern_lib::state::Notified, plovern_lib::mcp::Recorded>;
// Runs the tests registered in RecordRoundTrip once for each type in FeedRecords, so another feed
// record is covered by adding it to that list. Response is tested here with its content flattened.
INSTANTIATE_TYPED_TEST_SUITE_P(Feed, RecordRoundTrip, FeedRecords);
using FeedUnions = ::testing::Types<models::responses::Content>;
// Content is a variant described by tagged_union, not a record with fields, so it goes through the
// union suite and is tried on its own here, outside a Response.
INSTANTIATE_TYPED_TEST_SUITE_P(Feed, UnionRoundTrip, FeedUnions);
}  // namespace
}  // namespace plovern_core::json::roundtrip

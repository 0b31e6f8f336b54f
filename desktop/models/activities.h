/*
 * Holds the plain data of an activity feed and, beside it, how each record maps to JSON. The
 * structs have no behaviour beyond memberwise equality; the `description` specializations in the
 * second half pair each JSON key with a member pointer and say whether it is required, optional or
 * defaulted. A server's answer becomes a FeedPage or an Activities, whose Activity values hold
 * their target, media and counts by value. A member added to a struct stays out of the JSON until
 * its description names it, and the order of the fields there is the order they are written in.
 */
#pragma once

// A lead's activity as the server answers it, with the post it answers, what
// that post shows and its counts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/activity_kinds.h"
#include "engagements/reaction.h"
#include "json/describe.h"
#include "media/media.h"
#include "proposals/status.h"
#include "stages/stage.h"

namespace plovern_lib::models::activities {

// The post a comment or reaction was made on.
struct Target {
  // The one member a target must have: a target without it, or with null for it, is refused, while
  // the others read as empty when missing or null.
  std::string url;
  std::optional<std::string> text;
  std::optional<std::string> author;
  std::optional<std::string> author_picture;
  std::optional<std::string> author_url;
  bool operator==(const Target&) const = default;
};

// How many gave a post one kind of reaction.
struct ReactionCount {
  // The initializer keeps a fresh value from being indeterminate. A value read from JSON does not
  // keep it, as `reaction` is a required key.
  plovern_core::engagements::Reaction reaction = plovern_core::engagements::Reaction::like;
  std::int64_t count = 0;
  bool operator==(const ReactionCount&) const = default;
};

// How a post is doing. Readers keep `kinds` as received: not sorted, merged
// or checked against `reactions`.
struct Engagement {
  std::int64_t reactions = 0;
  std::int64_t comments = 0;
  std::int64_t shares = 0;
  std::vector<ReactionCount> kinds;
  // The vector compares element by element, so the same kinds in another order make two
  // Engagements unequal.
  bool operator==(const Engagement&) const = default;
};

// The counts and when the run that last found the post stored them; the
// counts stand at the same level as `countedAt`.
struct Counted {
  Engagement engagement;
  std::int64_t counted_at = 0;
  bool operator==(const Counted&) const = default;
};

// Groups in one flat record the lead, what they did, what the user did with it and the proposal
// answering it. The position of a field in the JSON description further down, not its place here,
// decides the order written.
struct Activity {
  std::string id;
  std::string lead_id;
  std::optional<std::string> lead_name;
  std::string lead_url;
  std::optional<std::string> lead_picture;
  // Empty both when the key is missing and when it is null, so code can't tell a stage not yet
  // decided from a server that sends none.
  std::optional<plovern_core::stages::stage::Stage> lead_stage;
  // A missing key reads as an empty list, but null is refused, unlike for `lead_stage`, where null
  // is a value.
  std::vector<std::string> lead_tags;
  // The key is required, so `post` is only the value of an Activity built in code. A repost has no
  // kind of its own: the text `repost` is refused.
  plovern_core::activities::Kind kind = plovern_core::activities::Kind::post;
  std::string url;
  std::optional<std::string> text;
  std::optional<std::int64_t> occurred_at;
  std::optional<Target> target;
  // Not optional: an activity with nothing to show still needs the key, with an empty list of
  // images.
  plovern_core::media::Media media;
  std::optional<std::string> summary;
  // Empty means unranked, not low; ImportanceCounts counts these with medium.
  std::optional<plovern_core::activities::Importance> importance;
  std::vector<std::string> tags;
  // Empty means not counted, which is not the same as counts of zero. The member inside Counted
  // has the same name, so the kinds are reached as `activity.engagement->engagement.kinds`.
  std::optional<Counted> engagement;
  std::int64_t created_at = 0;
  // Nothing in this record keeps `settled_at`, `snoozed_until` and `archived_at` from being set
  // together, so code that sorts activities into lists has to choose which one wins.
  std::optional<std::int64_t> settled_at;
  // Being set is not enough to call the activity snoozed: the time has to be compared with the
  // present one, as it may have passed.
  std::optional<std::int64_t> snoozed_until;
  std::optional<std::int64_t> archived_at;
  std::optional<std::string> proposal_id;
  // No rule here ties this to `proposal_id`; code that needs both has to check both.
  std::optional<plovern_core::proposals::Status> proposal_status;
  bool operator==(const Activity&) const = default;
};

// The answer of the engagement and response calls that name activities, in
// the server's order.
struct Activities {
  std::vector<Activity> activities;
  bool operator==(const Activities&) const = default;
};

// How many activities of a list are at each importance.
struct ImportanceCounts {
  std::int64_t high = 0;
  std::int64_t medium = 0;
  std::int64_t low = 0;
  bool operator==(const ImportanceCounts&) const = default;
};

// One page of the feed, in the server's order.
struct FeedPage {
  std::vector<Activity> activities;
  std::optional<std::string> next;  // none after the last page
  bool operator==(const FeedPage&) const = default;
};

}  // namespace plovern_lib::models::activities

namespace plovern_core::json {
// Each specialization is a constant made by a lambda called on the spot. It has to be declared
// before any use that would instantiate the general template for that type, so the records held by
// others come first: ReactionCount, then Engagement, Counted and Activity, then the lists.
template <>
inline constexpr auto description<plovern_lib::models::activities::Target> = [] {
  using T = plovern_lib::models::activities::Target;
  return record<T>(
      "plovern_lib::models::activities::Target", open.exact_array_form(),
      "The post a comment or reaction was made on.", field("url", &T::url, required),
      field("text", &T::text, optional), field("author", &T::author, optional),
      field("authorPicture", &T::author_picture, optional,
            "The author's profile picture; the link expires after a few weeks."),
      field("authorUrl", &T::author_url, optional,
            "The author's LinkedIn page, a person's or a company's, without tracking parameters."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::Target);

template <>
inline constexpr auto description<plovern_lib::models::activities::ReactionCount> = [] {
  using T = plovern_lib::models::activities::ReactionCount;
  // Read as an object or as a pair: `["love", 2]` is two of `love`. Both values are required in
  // either form.
  return record<T>("plovern_lib::models::activities::ReactionCount", open.exact_array_form(),
                   "How many gave the post one kind of reaction.", field("reaction", &T::reaction, required),
                   field("count", &T::count, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::ReactionCount);

template <>
inline constexpr auto description<plovern_lib::models::activities::Engagement> = [] {
  using T = plovern_lib::models::activities::Engagement;
  // Counted merges these four keys into its own object, so a key added here also appears there and
  // must not be named `countedAt`.
  return record<T>(
      "plovern_lib::models::activities::Engagement", open,
      "How a post is doing: its reactions in all (LinkedIn calls them likes), comments and reposts,\n"
      "and its reactions by kind, the most given first, without the kinds nobody gave. For a\n"
      "repost, the original post's. Stored in the activity's `*_count` columns.",
      field("reactions", &T::reactions, required), field("comments", &T::comments, required),
      field("shares", &T::shares, required), field("kinds", &T::kinds, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::Engagement);

template <>
inline constexpr auto description<plovern_lib::models::activities::Counted> = [] {
  using T = plovern_lib::models::activities::Counted;
  // `flatten` reads and writes the counts' keys in this same object. Counts nested under an
  // `engagement` key are passed over as an unknown member, and reading then fails on the missing
  // `reactions`. As `flatten` comes first, `countedAt` is written last. No array form is given,
  // and a list is refused.
  return record<T>(
      "plovern_lib::models::activities::Counted", open,
      "A post's engagement and when it was counted: when the run that last found the post stored\n"
      "it. The counts only change when a run finds the post again, so they say as much about how\n"
      "long it had been up then as about how well it does.",
      flatten(&T::engagement), field("countedAt", &T::counted_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::Counted);

template <>
inline constexpr auto description<plovern_lib::models::activities::Activity> = [] {
  using T = plovern_lib::models::activities::Activity;
  // The 23 fields are written in this order, and the array form takes exactly 23 values by
  // position, so a field added or moved changes that form for both sides. An empty `optional`
  // member is written as null, not left out. `defaulted` lets an older server omit a key:
  // `leadTags` then reads as an empty list.
  return record<T>(
      "plovern_lib::models::activities::Activity", open.exact_array_form(),
      "An activity in the feed, with the lead who did it.", field("id", &T::id, required),
      field("leadId", &T::lead_id, required), field("leadName", &T::lead_name, optional),
      field("leadUrl", &T::lead_url, required),
      field("leadPicture", &T::lead_picture, optional,
            "The lead's profile picture, as the latest scrape found it."),
      field("leadStage", &T::lead_stage, defaulted,
            "The lead's stage in the cycle from the first comment to a customer (docs/warm.md), as the\n"
            "API decided it, shown as its coloured icon beside their name; `None` until first decided,\n"
            "and from an API that sends none yet (`default`)."),
      field("leadTags", &T::lead_tags, defaulted,
            "The names of the org's lead tags on the lead (\"Decision maker\"), in the order the tags\n"
            "were added: who the lead is, beside the activity's own `tags`. Empty for an untagged\n"
            "lead, and from an API that sends none yet (`default`)."),
      field("kind", &T::kind, required), field("url", &T::url, required), field("text", &T::text, optional),
      field("occurredAt", &T::occurred_at, optional), field("target", &T::target, optional),
      field("media", &T::media, required,
            "What the post shows besides its text (photos, a video's cover, a document's pages, the\n"
            "card of a link or job), read from the stored Apify item (src/media): the lead's own\n"
            "post's, or, for a comment or repost, the post it was on. Images whose links expired are\n"
            "left out."),
      field("summary", &T::summary, optional,
            "What a post is about, in one or two Arabic sentences, written with its proposal\n"
            "(src/engagement); `None` for a comment, and until the proposal is written."),
      field("importance", &T::importance, optional,
            "How much it matters to the user, judged with its proposal; `None` until the proposal is\n"
            "written, and for one written before importance existed."),
      field("tags", &T::tags, required,
            "The names of the user's tags Claude attached to it with its proposal, in the order the\n"
            "user added them; empty when none fits, or until the proposal is written."),
      field("engagement", &T::engagement, optional,
            "How a post is doing, as last counted; `None` for a comment, and for a post whose item\n"
            "had no counts."),
      field("createdAt", &T::created_at, required, "When we first saw it."),
      field("settledAt", &T::settled_at, optional,
            "When the user settled it, having engaged with it or chosen not to; `None` while it waits\n"
            "in their review."),
      field("snoozedUntil", &T::snoozed_until, optional,
            "Until when the user snoozed it, in milliseconds: it is out of their review until then,\n"
            "and back after on its own. `None` for one never snoozed, or woken since."),
      field("archivedAt", &T::archived_at, optional,
            "When the user archived it out of their review, onto its Archived shelf; `None` for one\n"
            "in it."),
      field("proposalId", &T::proposal_id, optional,
            "The proposal answering it, and where it stands; both `None` when it has none (a reaction,\n"
            "or an activity collected before proposals existed). The proposal itself is read on demand."),
      field("proposalStatus", &T::proposal_status, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::Activity);

template <>
inline constexpr auto description<plovern_lib::models::activities::Activities> = [] {
  using T = plovern_lib::models::activities::Activities;
  // The array form has one element, the list itself, so `[[]]` is an answer with no activities and
  // `[]` is refused for its length.
  return record<T>("plovern_lib::models::activities::Activities", open.exact_array_form(), "",
                   field("activities", &T::activities, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::Activities);

template <>
inline constexpr auto description<plovern_lib::models::activities::ImportanceCounts> = [] {
  using T = plovern_lib::models::activities::ImportanceCounts;
  // All three are required, so an answer that lacks a level fails to read instead of passing for
  // zero.
  return record<T>(
      "plovern_lib::models::activities::ImportanceCounts", open,
      "How many activities of a list are at each level of importance, the unranked ones with medium:\n"
      "those waiting for the user's review, or the feed's. The counts of the Activity screen's\n"
      "sub-tabs.",
      field("high", &T::high, required), field("medium", &T::medium, required),
      field("low", &T::low, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::ImportanceCounts);

template <>
inline constexpr auto description<plovern_lib::models::activities::FeedPage> = [] {
  using T = plovern_lib::models::activities::FeedPage;
  // `next` may be missing or null, and both read as empty, which ends the paging. An empty
  // `activities` list by itself does not say that the feed is over.
  return record<T>(
      "plovern_lib::models::activities::FeedPage", open,
      "A page of the feed, and the activity the next page starts at; `None` after the last page.",
      field("activities", &T::activities, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::FeedPage);
}  // namespace plovern_core::json

// The activity feed tools: a page of the feed, its counts by importance, the
// whole item collected for one activity, and its post's pictures as images.
#include "desktop/mcp/feed.h"

#include "desktop/mcp/args.h"
#include "desktop/mcp/fitting.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/models/activities.h"
#include "desktop/state/activity_media.h"
#include "desktop/state/review.h"
#include "json/record.h"

namespace plovern_core::json {
// These match the codec declarations in feed.h one for one; a record declared there needs its line
// here as well.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ActivityArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::CountActivityArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Item);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::activities::FeedPage;
using models::activities::ImportanceCounts;

Result<FeedPage> get_activity(AppState& state, const ActivityArgs& args, std::stop_token stop) {
  // Leads left out and an empty list become the same query, one with no lead filter.
  const state::FeedQuery query{args.kind, args.lead_ids.value_or(std::vector<std::string>{}), args.importance,
                               args.cursor};
  // page_limit brings the asked number into range: none gives 50, 0 gives 1 and 500 gives 100.
  auto page = state::feed(state, query, page_limit(args.limit), stop);
  if (!page) return page;
  // Drops records from the end until the page fits one answer, and points `next` at the first one
  // dropped. Three activities of 15,000 characters with the server's `next` at "a4" leave two and
  // "a3", so the following page starts where this one was cut. A first record too long by itself
  // is still kept, or paging could not get past it. The lambda names its return type because a
  // deduced one would copy each id.
  fit_records(page->activities, page->next,
              [](const models::activities::Activity& activity) -> const std::string& { return activity.id; });
  return page;
}

// Takes no importance, since the answer holds all three levels, and needs no fitting, being three
// numbers.
Result<ImportanceCounts> count_activity(AppState& state, const CountActivityArgs& args,
                                        std::stop_token stop) {
  return state::count_feed(state, args.kind, args.lead_ids.value_or(std::vector<std::string>{}), stop);
}

Result<Item> get_activity_item(AppState& state, const ActivityItemArgs& args, std::stop_token stop) {
  auto item = state::activity_item(state, args.activity_id, stop);
  if (!item) return std::unexpected(std::move(item.error()));
  // Two layers are unwrapped here: the outer one fails when the lookup itself did, the inner one
  // is empty when the lookup worked but found no such activity.
  if (!*item) return std::unexpected("no activity with id " + args.activity_id);
  return Item{std::move(**item)};
}

// A text block naming what follows, then the pictures as image blocks; no
// structured content, and no error for a picture that did not come.
CallOutcome view_activity_media(AppState& state, const CallArgs& call, std::stop_token stop) {
  // This row is not built by tool<>, so it reads its own arguments. Bad arguments go back as the
  // unexpected value and reach the caller as an rpc error; a failed lookup or an unknown id
  // becomes an ordinary result marked as an error.
  auto args = rows::read_args<ActivityItemArgs>(call);
  if (!args) return std::unexpected(args.error());
  auto media = state::activity_media(state, args->activity_id, stop);
  if (!media) return error_result(media.error());
  if (!*media) return error_result("no activity with id " + args->activity_id);
  // `attached` counts the pictures that came, while the media copied in after it lists what the
  // post has: twelve photos and a card can stand beside `attached` 10. It is set first so that it
  // leads the text.
  Json listing = Json{{"attached", (*media)->pictures.size()}};
  // Kept in a local because items() refers into the value it walks, which must outlive the loop.
  const Json written = json::to_json((*media)->media);
  for (const auto& [key, value] : written.items()) listing[key] = value;
  auto text = answer_text(listing);
  if (!text) return std::unexpected(std::move(text.error()));
  Json content = Json::array({Json{{"type", "text"}, {"text", std::move(*text)}}});
  // The data is already base64 and goes in as it is. Moving it out leaves the pictures empty, so
  // nothing after this loop may read them.
  for (auto& picture : (*media)->pictures)
    content.push_back(Json{
        {"type", "image"}, {"data", std::move(picture.data)}, {"mimeType", std::move(picture.media_type)}});
  return Json{{"content", std::move(content)}, {"isError", false}};
}

}  // namespace

// clang-format off
const Tool feed_tools_rows[] = {
    tool<ActivityArgs, FeedPage, &get_activity>("get_activity", "The activity feed: what the leads posted and commented, newest finds first, each shown once. Filter by kind, lead or importance (high, medium or low; one not ranked counts as medium); page with `cursor` set to the previous page's `next` (null after the last page), with the same filters. createdAt is when the app found it. count_activity tells how many there are at each importance."),
    tool<CountActivityArgs, ImportanceCounts, &count_activity>("count_activity", "How many activities the feed (get_activity) holds at each importance, for a kind and some leads (every kind and lead when left out): `high`, `medium` (with those not ranked) and `low`, as the Activity screen's sub-tabs count them. For those waiting for review, get_status's `toReview.byImportance`."),
    tool<ActivityItemArgs, Item, &get_activity_item>("get_activity_item", "Everything collected for one activity: the full item the Apify actor returned, with what the feed leaves out (engagement counts, images, the author's headline)."),
    {"view_activity_media", "Shows you what one activity's post shows besides its text, as images to look at: its photos, a video's cover, a document's first pages, then the picture of the card it links to (an article's preview, a job's logo), at most 10, after a line listing them. For a comment, the post it was on; for a repost, the original. An activity's `media` (in get_activity, list_proposals, get_proposal) says whether it has any. Look at them whenever what a post shows matters: judging it, or revising or suggesting a proposal for it.",
     &rows::input_schema<ActivityItemArgs>, nullptr, &view_activity_media},
};
// clang-format on
const ToolTable feed_tools{feed_tools_rows};

}  // namespace plovern_lib::mcp

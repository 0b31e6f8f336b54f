#pragma once

// One item of a LinkedIn profile actor's dataset, read for the source it came
// from into the activity the application reports, or a reason to leave it
// out. Items come from outside: any shape answers an activity or a skip.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/models/activities.h"
#include "json/json.h"
#include "scrapes/scrapes.h"

namespace plovern_lib::apify {

using plovern_core::json::Json;
using plovern_core::scrapes::Source;

// A post's counts as the posts actor gives them; `kinds` the kind given
// most first.
struct ScrapedEngagement {
  std::uint32_t reactions = 0;
  std::uint32_t comments = 0;
  std::uint32_t shares = 0;
  std::vector<models::activities::ReactionCount> kinds;
  bool operator==(const ScrapedEngagement&) const = default;
};

struct ScrapedActivity {
  plovern_core::activities::Kind kind = plovern_core::activities::Kind::post;
  std::string external_id;
  std::string url;
  std::optional<std::string> text;
  std::optional<std::int64_t> occurred_at;
  std::optional<models::activities::Target> target;
  std::optional<ScrapedEngagement> engagement;
  // The whole item, compact, its members in the item's order.
  std::string raw;
  // What the item shows of the lead.
  std::optional<std::string> lead_name;
  std::optional<std::string> lead_picture_url;
  std::optional<std::string> lead_headline;
  bool operator==(const ScrapedActivity&) const = default;
};

enum class ItemSkip : std::uint8_t {
  on_own_post,  // a comment the lead wrote under their own post
  too_old,      // it happened before the cut-off
  unreadable,   // not a readable record of its source
};

using ItemRead = std::variant<ScrapedActivity, ItemSkip>;

// `lead_url` is the lead's canonical profile address; `since` the cut-off in
// Unix milliseconds (an item at exactly `since` stays). Never fails.
ItemRead read_dataset_item(Source source, const Json& item, std::string_view lead_url, std::int64_t since);

// The address LinkedIn's web shows an activity at.
std::string activity_web_url(std::string_view activity_id);

}  // namespace plovern_lib::apify

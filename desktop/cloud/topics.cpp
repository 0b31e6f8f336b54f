/*
 * Turns topics into wire names and back through one table indexed by the topic's code. Reading
 * cuts a view at its commas, and a name not in the table widens the change to everything instead
 * of dropping it.
 */
#include "desktop/cloud/topics.h"

namespace plovern_lib::cloud {

namespace {
// The order must follow the enum's. An entry short would leave an empty name at the end, which an
// empty piece would then match.
constexpr std::array<std::string_view, topic_count> names = {
    "leads",        "companies", "tags",     "activities",  "proposals", "schedules",    "engagements",
    "runs",         "settings",  "members",  "strategy",    "ideas",     "content-tags", "publications",
    "refs",         "assets",    "channels", "chats",       "knowledge", "skills",       "issues",
    "issue-labels", "projects",  "diffs",    "annotations", "visits",    "update",       "everything",
};
}  // namespace

std::string_view topic_name(Topic topic) {
  const auto code = static_cast<std::size_t>(topic);
  return code < names.size() ? names[code] : names.back();
}

std::optional<Topic> TopicReader::next_change_topic() {
  if (done_) return std::nullopt;
  const auto comma = rest_.find(',');
  const std::string_view piece = rest_.substr(0, comma);
  if (comma == std::string_view::npos) {
    // Ending on a flag and not on an empty rest lets "leads," still give its last, empty piece.
    done_ = true;
  } else {
    rest_.remove_prefix(comma + 1);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == piece) return static_cast<Topic>(i);
  return Topic::everything;
}

std::vector<Topic> read_topics(std::string_view text) {
  TopicReader reader(text);
  std::vector<Topic> out;
  while (auto t = reader.next_change_topic()) out.push_back(*t);
  return out;
}

}  // namespace plovern_lib::cloud

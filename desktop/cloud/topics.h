#pragma once

// The kinds of the organisation's data that the change feed names.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace plovern_lib::cloud {

// Held in one byte as its code, its position here.
enum class Topic : std::uint8_t {
  leads,
  companies,
  tags,
  activities,
  proposals,
  schedules,
  engagements,
  runs,
  settings,
  members,
  strategy,
  ideas,
  content_tags,
  publications,
  refs,
  assets,
  channels,
  chats,
  knowledge,
  skills,
  issues,
  issue_labels,
  projects,
  diffs,
  annotations,
  visits,
  update,
  everything,
};

inline constexpr std::size_t topic_count = 28;

// The wire name ("content-tags"); a code past the table's end is
// "everything", like the code of everything itself.
std::string_view topic_name(Topic topic);
// Everything, or a code past the table's end.
inline bool means_everything(Topic topic) {
  return static_cast<std::size_t>(topic) + 1 >= topic_count;
}

// The kinds of data one change touched, in the order it names them.
using Topics = std::vector<Topic>;
// The one change notifier: what every operation, worker and the change feed
// call after a change, with the topics of what changed. Never fails its caller.
using ChangeNotifier = std::function<void(const Topics& topics)>;

// Reads a topic list ("leads,tags"): cut at every comma, pieces kept as they
// are; a piece that is no topic's name (the empty one included) is everything.
class TopicReader {
 public:
  explicit TopicReader(std::string_view text) : rest_(text) {}
  // The next topic, or none at the end (and on every later call).
  std::optional<Topic> next_change_topic();

 private:
  std::string_view rest_;
  bool done_ = false;
};

std::vector<Topic> read_topics(std::string_view text);

}  // namespace plovern_lib::cloud

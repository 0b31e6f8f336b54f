/*
 * Holds the topic reader and the name table to their edge cases: odd lists, a round trip through
 * all codes, codes outside the table, and calls after the end.
 */
#include "desktop/cloud/topics.h"

#include <gtest/gtest.h>

namespace plovern_lib::cloud {
namespace {

using T = Topic;

TEST(ChangeTopics, ReadingTable) {
  // Order and repeats are kept, and a piece must match a name exactly: no trimming, no case
  // folding, no prefixes, so "content" is not content-tags.
  const std::vector<std::pair<std::string, std::vector<Topic>>> cases = {
      {"leads,tags", {T::leads, T::tags}},
      {"tags,leads,tags", {T::tags, T::leads, T::tags}},
      {"", {T::everything}},
      {"leads,", {T::leads, T::everything}},
      {",leads", {T::everything, T::leads}},
      {"leads,,tags", {T::leads, T::everything, T::tags}},
      {"Leads", {T::everything}},
      {" leads", {T::everything}},
      {"leads ", {T::everything}},
      {"content-tags", {T::content_tags}},
      {"content", {T::everything}},
      {"tag", {T::everything}},
      {"update", {T::update}},
      {"everything", {T::everything}},
  };
  for (const auto& [text, topics] : cases) EXPECT_EQ(read_topics(text), topics) << text;
}

TEST(ChangeTopics, AllNamesInCodeOrder) {
  std::string text;
  for (std::size_t i = 0; i < topic_count; ++i) {
    if (i) text += ",";
    text += topic_name(static_cast<Topic>(i));
  }
  const auto topics = read_topics(text);
  ASSERT_EQ(topics.size(), topic_count);
  for (std::size_t i = 0; i < topic_count; ++i) EXPECT_EQ(static_cast<std::size_t>(topics[i]), i);
  // The round trip above passes for distinct names in whatever order; this ties one name to its
  // enumerator and so catches a table shifted before it.
  EXPECT_EQ(topic_name(T::issue_labels), "issue-labels");
}

TEST(ChangeTopics, ACodePastTheTableIsEverything) {
  // 27 is the code of everything itself, 28 the first past the table, 255 the highest one byte
  // holds.
  for (int code : {27, 28, 200, 255}) {
    EXPECT_EQ(topic_name(static_cast<Topic>(code)), "everything") << code;
    EXPECT_TRUE(means_everything(static_cast<Topic>(code))) << code;
  }
  // The nearest code below: update is 26, and 26 + 1 stays under 28.
  EXPECT_FALSE(means_everything(T::update));
}

TEST(ChangeTopics, TheReaderKeepsReportingTheEnd) {
  TopicReader reader("leads");
  EXPECT_EQ(reader.next_change_topic(), T::leads);
  EXPECT_EQ(reader.next_change_topic(), std::nullopt);
  EXPECT_EQ(reader.next_change_topic(), std::nullopt);
}

}  // namespace
}  // namespace plovern_lib::cloud

/*
 * Turns JSON text into publication and idea records, and copies some fields of such a record into
 * the snapshot a message holds. Both readers hand the text to the same generic reader, so
 * strictness and error wording come from there. The snapshot functions take the time from their
 * caller and read no clock.
 */
#include "desktop/agent/tool_records.h"

#include "json/record.h"

namespace plovern_lib::agent {

namespace json = plovern_core::json;

Result<plovern_core::publications::Publication> parse_publication(std::string_view text) {
  return json::from_text<plovern_core::publications::Publication>(text);
}

Result<plovern_core::ideas::Idea> parse_idea(std::string_view text) {
  return json::from_text<plovern_core::ideas::Idea>(text);
}

plovern_core::messages::PublicationSnapshot publication_snapshot(
    const plovern_core::publications::Publication& publication, std::int64_t taken_at) {
  // Filled by position, so this order must follow the struct; the two empty braces are files and
  // tags, which the loops below fill.
  plovern_core::messages::PublicationSnapshot out{publication.id,
                                                  publication.status,
                                                  publication.content,
                                                  publication.channels,
                                                  publication.scheduled_at,
                                                  publication.first_comment,
                                                  {},
                                                  {},
                                                  taken_at};
  // An unnamed medium still adds an entry, so files keeps the number and order of the media.
  for (const auto& medium : publication.media) out.files.push_back(medium.name.value_or("A file"));
  for (const auto& tag : publication.tags) out.tags.push_back(tag.name);
  return out;
}

plovern_core::messages::IdeaSnapshot idea_snapshot(const plovern_core::ideas::Idea& idea,
                                                   std::int64_t taken_at) {
  plovern_core::messages::IdeaSnapshot out{idea.id, idea.body, {}, taken_at};
  for (const auto& tag : idea.tags) out.tags.push_back(tag.name);
  return out;
}

}  // namespace plovern_lib::agent

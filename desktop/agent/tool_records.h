#pragma once

// A tool's output read back as the idea or publication it answered, and the
// snapshot a chat message keeps of it.

#include <cstdint>
#include <string_view>

#include "desktop/result.h"
#include "ideas/ideas.h"
#include "messages/attachment.h"
#include "publications/publications.h"

namespace plovern_lib::agent {

// The publication the whole text holds (white space may follow it), or the
// reader's reason with its line and column.
Result<plovern_core::publications::Publication> parse_publication(std::string_view text);
// The same for an idea.
Result<plovern_core::ideas::Idea> parse_idea(std::string_view text);

// What a message keeps of a publication: its files by name ("A file" for one
// without), its tags by name.
plovern_core::messages::PublicationSnapshot publication_snapshot(
    const plovern_core::publications::Publication& publication, std::int64_t taken_at);
// What a message keeps of an idea: its text and its tags by name.
plovern_core::messages::IdeaSnapshot idea_snapshot(const plovern_core::ideas::Idea& idea,
                                                   std::int64_t taken_at);

}  // namespace plovern_lib::agent

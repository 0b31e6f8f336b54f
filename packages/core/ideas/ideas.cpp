// The codecs of the records described in ideas.h, compiled once here.

#include "ideas/ideas.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(ideas::ContentTag);
PLOVERN_JSON_CODEC(ideas::Idea);
PLOVERN_JSON_CODEC(ideas::IdeaComment);
PLOVERN_JSON_CODEC(ideas::IdeaGroup);
PLOVERN_JSON_CODEC(ideas::Groups);
PLOVERN_JSON_CODEC(ideas::IdeaPage);
PLOVERN_JSON_CODEC(ideas::IdeaCommentPage);
}  // namespace plovern_core::json

// The codecs of the records described in publications.h, compiled once here.

#include "publications/publications.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(publications::Status);
PLOVERN_JSON_CODEC(publications::MediumKind);
PLOVERN_JSON_CODEC(publications::Medium);
PLOVERN_JSON_CODEC(publications::ChannelPost);
PLOVERN_JSON_CODEC(publications::Listed);
PLOVERN_JSON_CODEC(publications::Publication);
PLOVERN_JSON_CODEC(publications::PublicationPage);
PLOVERN_JSON_CODEC(publications::NewPublication);
PLOVERN_JSON_CODEC(publications::PublicationChange);
PLOVERN_JSON_CODEC(publications::Problem);
PLOVERN_JSON_CODEC(publications::Room);
}  // namespace plovern_core::json

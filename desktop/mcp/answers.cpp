// The codecs of the records described in answers.h, compiled once here.

#include "desktop/mcp/answers.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::Done);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Removed);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Changed);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

Result<Removed> removed_answer(Result<bool> removed) {
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}

}  // namespace plovern_lib::mcp

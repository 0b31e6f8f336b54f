#pragma once

// The stored transcript of a proposal, as the proposal writer left it on the
// server, and its conversion into the transcript people read. Also the GET
// of any JSON document of the org that the server may not have.

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/agent/transcript.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::remote {

using plovern_core::json::Json;

// Refuses other keys.
struct StoredAttempt {
  transcript::Outcome outcome = transcript::Outcome::accepted;
  std::optional<std::string> reason;
  std::vector<Json> messages;  // Claude Code's stream-JSON messages, whole
  bool operator==(const StoredAttempt&) const = default;
};

// Refuses other keys.
struct Stored {
  std::string system;
  std::string prompt;
  std::vector<std::string> images;
  Json schema;
  std::vector<std::string> tools;
  std::vector<std::string> folders;
  std::vector<StoredAttempt> attempts;
  bool operator==(const Stored&) const = default;
};

inline constexpr std::string_view stored_transcript_misshapen =
    "the stored transcript is not in its expected shape";

// Reads the stored form and converts it; what the messages hold never fails
// it, anything else of another shape fails with stored_transcript_misshapen.
Result<transcript::Transcript> read_stored_transcript(const Json& stored);
// The conversion alone.
transcript::Transcript convert_transcript(Stored stored);

// GET "/v1/orgs/{org}" + area_path (already built from segments): the answer
// as one JSON value (keys in the order received), none for a 404.
Result<std::optional<Json>> fetch_transcript(const cloud::OrgSession& session, std::string_view area_path,
                                             std::stop_token stop = {});
// GET /proposals/{id}/transcript through fetch_transcript; none for an id
// the path cannot take (nothing sent).
Result<std::optional<Json>> fetch_proposal_transcript(const cloud::OrgSession& session, std::string_view id,
                                                      std::stop_token stop = {});

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::StoredAttempt> = [] {
  using T = plovern_lib::remote::StoredAttempt;
  return record<T>("plovern_lib::remote::StoredAttempt", closed.no_array_form(), "",
                   field("outcome", &T::outcome, required), field("reason", &T::reason, optional),
                   field("messages", &T::messages, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::StoredAttempt);
template <>
inline constexpr auto description<plovern_lib::remote::Stored> = [] {
  using T = plovern_lib::remote::Stored;
  return record<T>("plovern_lib::remote::Stored", closed.no_array_form(), "",
                   field("system", &T::system, required), field("prompt", &T::prompt, required),
                   field("images", &T::images, defaulted), field("schema", &T::schema, required),
                   field("tools", &T::tools, required), field("folders", &T::folders, required),
                   field("attempts", &T::attempts, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Stored);
}  // namespace plovern_core::json

/*
 * Defines the records that carry a lead tool's call in and its answer out, and describes each to
 * the JSON layer. A call's JSON is read into an argument record by its description, the tool
 * function in leads.cpp works from that record, and its answer record is written out the same way.
 * Argument records are described as closed and answer records as open. The texts given to the
 * fields tell a caller what to send, so they belong to the interface as much as the keys do.
 * Codecs are declared here and defined in leads.cpp, so a new record touches both files.
 */
#pragma once

// The argument and answer records of the lead tools. Every argument record
// refuses keys it does not declare; names of leads and profiles are passed
// on as given.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mcp/args.h"
#include "desktop/models/blocklist.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// The cursor and limit are optionals, so one left out stays distinct from an empty string or a 0.
struct LeadActivitiesArgs {
  std::string lead_id;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const LeadActivitiesArgs&) const = default;
};

// Serves both find_lead and unblock_profile, so the field's text has to hold for either tool.
struct FindLeadArgs {
  std::string profile;
  bool operator==(const FindLeadArgs&) const = default;
};

// The details stand apart from the profiles, not in step with them by position: they may cover
// some of the profiles or none.
struct AddLeadsArgs {
  std::vector<std::string> profiles;
  std::vector<models::leads::Seen> details;
  bool operator==(const AddLeadsArgs&) const = default;
};

struct BlocklistView {
  std::vector<models::blocklist::Blocked> blocked;
  bool operator==(const BlocklistView&) const = default;
};

// Like AddLeadsArgs but without details; as the record is closed, a call that sends them here is
// refused.
struct BlockArgs {
  std::vector<std::string> profiles;
  bool operator==(const BlockArgs&) const = default;
};

// Holds one name under the key "lead". The record for several uses "leads", and since both are
// closed, neither key is accepted in the other's place.
struct RemoveLeadArgs {
  std::string lead;
  bool operator==(const RemoveLeadArgs&) const = default;
};

// Also the argument of archive_leads and unarchive_leads, so a field meant for removal alone would
// show up in those tools too.
struct RemoveLeadsArgs {
  std::vector<std::string> leads;
  bool operator==(const RemoveLeadsArgs&) const = default;
};

// The three counts and AssignedCount have the same shape but are separate types, because the
// member's key names what was done. Each must stay an aggregate with its number first, since
// counted in leads.cpp builds it with braces.
struct RemovedCount {
  std::uint64_t removed = 0;
};
struct ArchivedCount {
  std::uint64_t archived = 0;
};
struct UnarchivedCount {
  std::uint64_t unarchived = 0;
};

// All three fields are optional, so a call with no arguments is valid and asks for archived leads
// without a filter.
struct ArchivedLeadsArgs {
  std::optional<std::string> search;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const ArchivedLeadsArgs&) const = default;
};

// One owner applies to the whole list; giving leads to two members takes two calls.
struct AssignLeadsArgs {
  std::vector<std::string> leads;
  std::string owner;
  bool operator==(const AssignLeadsArgs&) const = default;
};

struct AssignedCount {
  std::uint64_t assigned = 0;
};

namespace texts {
// Used by RemoveLeadsArgs and AssignLeadsArgs alike, so a change shows in each tool built on them.
// It has to stand before the descriptions below that name it.
inline constexpr const char* lead_names = "The leads, each by id or by LinkedIn profile URL in any form.";
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::mcp::LeadActivitiesArgs> = [] {
  using T = plovern_lib::mcp::LeadActivitiesArgs;
  // The key "leadId" and the member lead_id are spelled differently, and only the key is seen by
  // callers. The lambda around the record is there to allow the short alias T.
  return record<T>("plovern_lib::mcp::LeadActivitiesArgs", closed, "",
      field("leadId", &T::lead_id, required, "The lead's id, from list_leads."),
      field("cursor", &T::cursor, optional, plovern_lib::mcp::texts::cursor),
      field("limit", &T::limit, optional, plovern_lib::mcp::texts::limit));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::LeadActivitiesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::FindLeadArgs> = [] {
  using T = plovern_lib::mcp::FindLeadArgs;
  return record<T>("plovern_lib::mcp::FindLeadArgs", closed, "",
      field("profile", &T::profile, required,
            "A LinkedIn profile URL, in any form: \"https://uk.linkedin.com/in/mira-kestel/\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::FindLeadArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::AddLeadsArgs> = [] {
  using T = plovern_lib::mcp::AddLeadsArgs;
  // Neighbouring string literals are joined with nothing between them, so each broken line has to
  // carry its own "\n" or space. The details are defaulted rather than optional: the member is a
  // plain vector, which is empty when the key is left out.
  return record<T>("plovern_lib::mcp::AddLeadsArgs", closed, "",
      field("profiles", &T::profiles, required,
            "LinkedIn profile URLs, in any form (with or without https://, a country subdomain,\n"
            "tracking parameters, a trailing slash): \"linkedin.com/in/mira-kestel\"."),
      field("details", &T::details, defaulted,
            "What is already known about some of these profiles, e.g. from the page they are added\n"
            "from: their name, headline, location and picture. Optional; fills only what the app does\n"
            "not know yet."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::AddLeadsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::BlocklistView> = [] {
  using T = plovern_lib::mcp::BlocklistView;
  // Described as open, being an answer and not something a caller fills in.
  return record<T>("plovern_lib::mcp::BlocklistView", open, "", field("blocked", &T::blocked, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::BlocklistView);
template <>
inline constexpr auto description<plovern_lib::mcp::BlockArgs> = [] {
  using T = plovern_lib::mcp::BlockArgs;
  return record<T>("plovern_lib::mcp::BlockArgs", closed, "",
      field("profiles", &T::profiles, required, "LinkedIn profile URLs, in any form: \"linkedin.com/in/mira-kestel\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::BlockArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::RemoveLeadArgs> = [] {
  using T = plovern_lib::mcp::RemoveLeadArgs;
  return record<T>("plovern_lib::mcp::RemoveLeadArgs", closed, "",
      field("lead", &T::lead, required, "The lead's id, or their LinkedIn profile URL in any form."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RemoveLeadArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::RemoveLeadsArgs> = [] {
  using T = plovern_lib::mcp::RemoveLeadsArgs;
  return record<T>("plovern_lib::mcp::RemoveLeadsArgs", closed, "",
      field("leads", &T::leads, required, plovern_lib::mcp::texts::lead_names));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RemoveLeadsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::RemovedCount> = [] {
  using T = plovern_lib::mcp::RemovedCount;
  // Naming three leads of which one is not on the list gives 2, so a count lower than the number
  // of names sent is no failure.
  return record<T>("plovern_lib::mcp::RemovedCount", open, "",
      field("removed", &T::removed, required,
            "How many leads were removed; names matching no lead on the list count for nothing."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RemovedCount);
template <>
inline constexpr auto description<plovern_lib::mcp::ArchivedCount> = [] {
  using T = plovern_lib::mcp::ArchivedCount;
  // Archiving the same two leads twice gives 2 and then 0, so repeating a call is harmless and 0
  // does not mean an error.
  return record<T>("plovern_lib::mcp::ArchivedCount", open, "",
      field("archived", &T::archived, required,
            "How many leads were archived; one archived already, or matching no lead on the list,\n"
            "counts for nothing."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ArchivedCount);
template <>
inline constexpr auto description<plovern_lib::mcp::UnarchivedCount> = [] {
  using T = plovern_lib::mcp::UnarchivedCount;
  return record<T>("plovern_lib::mcp::UnarchivedCount", open, "",
      field("unarchived", &T::unarchived, required,
            "How many leads came back on the list; one not archived counts for nothing."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::UnarchivedCount);
template <>
inline constexpr auto description<plovern_lib::mcp::ArchivedLeadsArgs> = [] {
  using T = plovern_lib::mcp::ArchivedLeadsArgs;
  // The one record here with a text of its own, given before the fields. On the search, "recruiter
  // cairo" keeps a lead that holds both words, not one that holds either.
  return record<T>("plovern_lib::mcp::ArchivedLeadsArgs", closed,
      "Which page of the archived leads to return, and which of them.",
      field("search", &T::search, optional,
            "Keeps the leads holding every word in their name, headline, location or profile URL,\n"
            "whatever the case: \"recruiter cairo\". Every archived lead when left out."),
      field("cursor", &T::cursor, optional, plovern_lib::mcp::texts::cursor),
      field("limit", &T::limit, optional, plovern_lib::mcp::texts::limit));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ArchivedLeadsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::AssignLeadsArgs> = [] {
  using T = plovern_lib::mcp::AssignLeadsArgs;
  // The owner is required, so this tool cannot be called to leave leads without one.
  return record<T>("plovern_lib::mcp::AssignLeadsArgs", closed, "",
      field("leads", &T::leads, required, plovern_lib::mcp::texts::lead_names),
      field("owner", &T::owner, required, "The member they go to, by user id (list_org_members)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::AssignLeadsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::AssignedCount> = [] {
  using T = plovern_lib::mcp::AssignedCount;
  // Assigning five leads of which the member owns two already gives 3: the count is of changes,
  // not of leads the member ends up with.
  return record<T>("plovern_lib::mcp::AssignedCount", open, "",
      field("assigned", &T::assigned, required,
            "How many leads changed hands; one the member owned already, or matching no lead on the\n"
            "list, counts for nothing."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::AssignedCount);
// clang-format on
}  // namespace plovern_core::json

/*
 * Defines what a client sends to the tools that work on lead tags and company tags, and how those
 * messages map to C++ structs. Four records carry a Subject that picks the tag set; the two that
 * tag leads or companies fix the set by their own type, and name tags instead of giving ids. Below
 * the structs, one description per record ties JSON keys to members and to the text a client
 * reads, with a codec declared after it. A new member therefore needs a field entry too before it
 * can travel as JSON.
 */
#pragma once

// The argument records of the tag tools and the answer listing one tag set.
// Every argument record refuses keys it does not declare.

#include <optional>
#include <string>
#include <vector>

#include "desktop/models/tagging.h"
#include "json/describe.h"
#include "tagging/subject.h"

namespace plovern_lib::mcp::tagging {

using plovern_core::tagging::Subject;

struct SetArgs {
  // The initializer gives a record built in C++ a definite value. In JSON the key is marked
  // required, so a call that leaves it out is not taken to mean leads.
  Subject subject = Subject::lead;
  bool operator==(const SetArgs&) const = default;
};

struct NewTagArgs {
  Subject subject = Subject::lead;
  std::string name;
  std::string description;
  bool operator==(const NewTagArgs&) const = default;
};

// The id picks the tag, so the name can change in the same call. Both texts are required: keeping
// one of them means sending it again as it was.
struct UpdateTagArgs {
  Subject subject = Subject::lead;
  std::string id;
  std::string name;
  std::string description;
  bool operator==(const UpdateTagArgs&) const = default;
};

struct TagArgs {
  Subject subject = Subject::lead;
  std::string id;
  bool operator==(const TagArgs&) const = default;
};

// Takes tag names, not ids. For a lead with tags A and B, set ["C"] is to leave C, add ["C"] to
// leave A, B and C, and remove ["A"] to leave B.
struct TagLeadsArgs {
  std::vector<std::string> lead_ids;
  // Optional because absent and empty differ: no value means no replacement was asked for, while
  // an empty list asks for the tags to come off. A plain vector would merge the two.
  std::optional<std::vector<std::string>> set;
  // Empty already means nothing to put on, so no separate absent state is needed. The struct can
  // hold this beside `set`; the ban on mixing them is in the field text, not in the types.
  std::vector<std::string> add;
  std::vector<std::string> remove;
  bool operator==(const TagLeadsArgs&) const = default;
};

// Same shape as TagLeadsArgs, but a type of its own so that its key and texts speak of companies.
// A change to how set, add and remove are described belongs in both.
struct TagCompaniesArgs {
  std::vector<std::string> company_ids;
  std::optional<std::vector<std::string>> set;
  std::vector<std::string> add;
  std::vector<std::string> remove;
  bool operator==(const TagCompaniesArgs&) const = default;
};

// Wraps the vector so that the answer is a JSON object with a `tags` key and not a bare array.
struct SubjectTagList {
  std::vector<models::tagging::SubjectTag> tags;
  bool operator==(const SubjectTagList&) const = default;
};

namespace texts {
// Shared by the four records with a subject, so that their wording stays the same.
inline constexpr const char* whose_tags = "Whose tags: \"lead\" or \"company\".";
inline constexpr const char* tag_id = "The tag's id, from list_subject_tags.";
}  // namespace texts

}  // namespace plovern_lib::mcp::tagging

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::SetArgs> = [] {
  using T = plovern_lib::mcp::tagging::SetArgs;
  return record<T>("plovern_lib::mcp::tagging::SetArgs", closed, "",
      field("subject", &T::subject, required, plovern_lib::mcp::tagging::texts::whose_tags));
}();
// Keep the description ahead of its uses: C++ wants an explicit specialization declared before
// anything that would instantiate the general template for that type.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::SetArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::NewTagArgs> = [] {
  using T = plovern_lib::mcp::tagging::NewTagArgs;
  return record<T>("plovern_lib::mcp::tagging::NewTagArgs", closed, "",
      field("subject", &T::subject, required, plovern_lib::mcp::tagging::texts::whose_tags),
      field("name", &T::name, required,
            "Its name, up to 40 characters, unique in its set whatever its case: \"Decision maker\"."),
      field("description", &T::description, required,
            "What a lead or company must be to get it: \"Signs off on what their team buys.\""));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::NewTagArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::UpdateTagArgs> = [] {
  using T = plovern_lib::mcp::tagging::UpdateTagArgs;
  return record<T>("plovern_lib::mcp::tagging::UpdateTagArgs", closed, "",
      field("subject", &T::subject, required, plovern_lib::mcp::tagging::texts::whose_tags),
      field("id", &T::id, required, plovern_lib::mcp::tagging::texts::tag_id),
      field("name", &T::name, required, "Its name from now on."),
      field("description", &T::description, required, "What it means from now on."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::UpdateTagArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::TagArgs> = [] {
  using T = plovern_lib::mcp::tagging::TagArgs;
  // The name is spelled in full because plovern_lib::mcp has a TagArgs too, with other members.
  return record<T>("plovern_lib::mcp::tagging::TagArgs", closed, "",
      field("subject", &T::subject, required, plovern_lib::mcp::tagging::texts::whose_tags),
      field("id", &T::id, required, plovern_lib::mcp::tagging::texts::tag_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::TagArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::TagLeadsArgs> = [] {
  using T = plovern_lib::mcp::tagging::TagLeadsArgs;
  // Keys are spelled apart from members: leadIds fills lead_ids, so renaming the member leaves the
  // client's key alone.
  return record<T>("plovern_lib::mcp::tagging::TagLeadsArgs", closed, "",
      field("leadIds", &T::lead_ids, required, "The leads' ids, from list_leads or find_lead: 1 to 500."),
      field("set", &T::set, optional,
            "The names of every lead tag each has from now on, in place of its own; [] takes them all\n"
            "off. Never with `add` or `remove`."),
      field("add", &T::add, defaulted, "The names of the lead tags to put on each; those it has are kept."),
      field("remove", &T::remove, defaulted,
            "The names of the lead tags to take off each; those it has besides are kept."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::TagLeadsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::TagCompaniesArgs> = [] {
  using T = plovern_lib::mcp::tagging::TagCompaniesArgs;
  return record<T>("plovern_lib::mcp::tagging::TagCompaniesArgs", closed, "",
      field("companyIds", &T::company_ids, required,
            "The companies' ids, from list_companies or find_company: 1 to 500."),
      field("set", &T::set, optional,
            "The names of every company tag each has from now on, in place of its own; [] takes them\n"
            "all off. Never with `add` or `remove`."),
      field("add", &T::add, defaulted,
            "The names of the company tags to put on each; those it has are kept."),
      field("remove", &T::remove, defaulted,
            "The names of the company tags to take off each; those it has besides are kept."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::TagCompaniesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::tagging::SubjectTagList> = [] {
  using T = plovern_lib::mcp::tagging::SubjectTagList;
  // Open, unlike the argument records: this one is an answer, not input to be refused over a stray
  // key.
  return record<T>("plovern_lib::mcp::tagging::SubjectTagList", open, "",
      field("tags", &T::tags, required, "A set's tags."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::tagging::SubjectTagList);
// clang-format on
}  // namespace plovern_core::json

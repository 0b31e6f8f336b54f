/*
 * Holds the project records, their status and the progress count that issues use as well, each
 * followed further down by a description tying its members to JSON keys. Those descriptions drive
 * reading, writing and the schema, so a member without a `field` entry stays out of the JSON. The
 * progress type comes first because a project contains one. Each record also needs its codec
 * declared here and compiled in project.cpp.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "issues/priority.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_core::issues {

namespace issue {
// How far a set of issues is: `total` leaves out the canceled ones, `done`
// counts those of them that are done; shown as "done/total".
struct Progress {
  // Lies between 0 and `total`. Of five issues with two done and one canceled, `done` is 2 and
  // `total` is 4.
  std::int64_t done = 0;
  std::int64_t total = 0;
  bool operator==(const Progress&) const = default;
};
}  // namespace issue
using issue::Progress;

namespace project {
// `completed` and `canceled` close a project.
enum class ProjectStatus { backlog, planned, in_progress, completed, canceled };

// The optional members tell "not set" from an empty text; the rest always have a value. A fresh
// one is in the backlog with priority `none` and no issues counted.
struct Project {
  std::string id;
  std::string name;
  std::optional<std::string> summary;
  std::optional<std::string> description;
  ProjectStatus status = ProjectStatus::backlog;
  Priority priority = Priority::none;
  std::optional<std::string> lead_id;
  // A day kept as text, year first with padded month and day, so comparing two such strings also
  // compares the dates: "2026-11-02" comes before "2026-12-18".
  std::optional<std::string> start_on;
  std::optional<std::string> target_on;
  Progress issues;
  std::string created_by;
  // Needs the 64 bits: a time such as 1792000000000 in the description's example is far beyond a
  // 32-bit integer.
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Defaulted, so a member added later is compared without any change here.
  bool operator==(const Project&) const = default;
};

// Carries its own copy of name and status, so it can be shown without loading the project.
struct ProjectBrief {
  std::string id;
  std::string name;
  ProjectStatus status = ProjectStatus::backlog;
  bool operator==(const ProjectBrief&) const = default;
};

// An empty `next` marks the last page; the length of `projects` says nothing about that.
struct ProjectPage {
  std::vector<Project> projects;
  std::optional<std::string> next;
  bool operator==(const ProjectPage&) const = default;
};

// On failure the result holds the message, which names the refused value and lists the accepted
// ones.
std::expected<ProjectStatus, std::string> deserialize_project_status(const json::Json& value);
}  // namespace project
using project::Project;
using project::ProjectBrief;
using project::ProjectPage;
using project::ProjectStatus;

}  // namespace plovern_core::issues

namespace plovern_core::json {
// A specialization has to be seen before anything uses the description of its type, which is why
// it sits in the header with the struct.
template <>
inline constexpr auto description<issues::Progress> = record<issues::Progress>(
    "plovern_core::issues::issue::Progress", open.exact_array_form(),
    "How far an issue's sub-issues are: how many are done, of all but the canceled, which no\n"
    "longer count. `{ \"done\": 1, \"total\": 3 }` shows as \"1/3\"; `{ 0, 0 }` for none.",
    field("done", &issues::Progress::done, required), field("total", &issues::Progress::total, required));
PLOVERN_JSON_CODEC_DECLARE(issues::Progress);

// Gives each value its JSON name, with a hyphen in `in-progress`. Error messages list the names in
// this order.
template <>
inline constexpr auto description<issues::ProjectStatus> = enumeration<issues::ProjectStatus>(
    "plovern_core::issues::project::ProjectStatus", value(issues::ProjectStatus::backlog, "backlog"),
    value(issues::ProjectStatus::planned, "planned"), value(issues::ProjectStatus::in_progress, "in-progress"),
    value(issues::ProjectStatus::completed, "completed"), value(issues::ProjectStatus::canceled, "canceled"));
PLOVERN_JSON_CODEC_DECLARE(issues::ProjectStatus);

// The order of the fields is visible outside: the schema's `required` array follows it. `optional`
// keeps a key out of that array.
template <>
inline constexpr auto description<issues::Project> = record<issues::Project>(
    "plovern_core::issues::project::Project", open.exact_array_form(),
    "A project. In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"name\": \"Hiring series\", \"summary\": \"Five posts on how we hire\",\n"
    "  \"description\": \"## Why\\n…\", \"status\": \"in-progress\", \"priority\": \"high\",\n"
    "  \"leadId\": \"<user>\", \"startOn\": \"2026-11-02\", \"targetOn\": \"2026-12-18\",\n"
    "  \"issues\": { \"done\": 3, \"total\": 8 }, \"createdBy\": \"<user>\",\n"
    "  \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000 }\n"
    "```",
    field("id", &issues::Project::id, required),
    field("name", &issues::Project::name, required, "1 to 80 characters, unique in its org whatever its case."),
    field("summary", &issues::Project::summary, optional,
          "One line on what it is for, up to 255 characters; none when it has none."),
    field("description", &issues::Project::description, optional,
          "Its brief, in markdown, up to 20,000 characters; none when it has none."),
    field("status", &issues::Project::status, required), field("priority", &issues::Project::priority, required),
    field("leadId", &issues::Project::lead_id, optional, "The member who leads it; none while no one does."),
    field("startOn", &issues::Project::start_on, optional,
          "When it starts and is meant to end, as days (\"2026-11-02\"); the start never after the end."),
    field("targetOn", &issues::Project::target_on, optional),
    field("issues", &issues::Project::issues, required,
          "How far its issues are: done of all but the canceled, as a parent's sub-issues are."),
    field("createdBy", &issues::Project::created_by, required),
    field("createdAt", &issues::Project::created_at, required),
    field("updatedAt", &issues::Project::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(issues::Project);

template <>
inline constexpr auto description<issues::ProjectBrief> = record<issues::ProjectBrief>(
    "plovern_core::issues::project::ProjectBrief", open,
    "A project named in an issue's answer: enough to show and open it. In JSON:\n"
    "`{ \"id\": \"…\", \"name\": \"Hiring series\", \"status\": \"in-progress\" }`.",
    field("id", &issues::ProjectBrief::id, required), field("name", &issues::ProjectBrief::name, required),
    field("status", &issues::ProjectBrief::status, required));
PLOVERN_JSON_CODEC_DECLARE(issues::ProjectBrief);

// Only `next` may be missing; a page without projects still needs an empty `projects` array.
template <>
inline constexpr auto description<issues::ProjectPage> = record<issues::ProjectPage>(
    "plovern_core::issues::project::ProjectPage", open,
    "A page of projects, in the lists' order (by status, then name), and the id of the next page's\n"
    "first; `None` after the last.",
    field("projects", &issues::ProjectPage::projects, required), field("next", &issues::ProjectPage::next, optional));
PLOVERN_JSON_CODEC_DECLARE(issues::ProjectPage);
}  // namespace plovern_core::json

/*
 * Describes what the project tools accept: a struct for the decoded values and, beside it, a
 * `description` that maps JSON keys to its members. Decoding fills the struct, and the tool's
 * function in projects.cpp hands its parts to the operation. The tool that adds a project has no
 * record here, as it takes the remote NewProject directly. A key marked `required` must be sent,
 * while a `defaulted` one leaves its member at the default.
 */
#pragma once

// The argument records of the project tools. Each refuses other keys; ids
// are passed on as given.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/remote/projects.h"
#include "edits/edit.h"
#include "issues/project.h"
#include "json/describe.h"

namespace plovern_lib::mcp::projects {

struct ProjectsArgs {
  // Empty means no filter, and a missing key gives the same empty list, so the two can't be told
  // apart.
  std::vector<plovern_core::issues::ProjectStatus> statuses;
  // Missing and null both end as an empty optional. A caller can therefore send back a page's
  // `next` without first testing it, but a null one asks for no particular place.
  std::optional<std::string> cursor;
  // The range in the description is text for the reader; list_projects fills in the default when
  // this is empty.
  std::optional<std::uint32_t> limit;
  bool operator==(const ProjectsArgs&) const = default;
};

struct ProjectArgs {
  std::string id;
  bool operator==(const ProjectArgs&) const = default;
};

struct UpdateProjectArgs {
  std::string id;
  // Sits under its own `change` key, as in {"id":"p1","change":{"name":"x"}}, unlike the revision
  // of ReviseArgs, whose fields lie beside the id.
  remote::projects::ProjectChange change;
  bool operator==(const UpdateProjectArgs&) const = default;
};

struct EditProjectArgs {
  std::string id;
  // Order matters: an edit is matched against the text as the ones before it left it.
  std::vector<plovern_core::edits::Edit> edits;
  bool operator==(const EditProjectArgs&) const = default;
};

// The id's text of ProjectArgs and UpdateProjectArgs; EditProjectArgs puts
// the list in brackets.
inline constexpr const char* project_id_text = "The project's id, from list_projects.";

}  // namespace plovern_lib::mcp::projects

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::projects::ProjectsArgs> = [] {
  using T = plovern_lib::mcp::projects::ProjectsArgs;
  return record<T>("plovern_lib::mcp::projects::ProjectsArgs", closed, "",
                   field("statuses", &T::statuses, defaulted,
                         "Only those of one of these statuses; all when empty or left out."),
                   field("cursor", &T::cursor, defaulted, null_as_default,
                         "The previous page's `next`, for the page after it."),
                   field("limit", &T::limit, defaulted, null_as_default,
                         "How many projects, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::projects::ProjectsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::projects::ProjectArgs> = [] {
  using T = plovern_lib::mcp::projects::ProjectArgs;
  return record<T>("plovern_lib::mcp::projects::ProjectArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::projects::project_id_text));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::projects::ProjectArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::projects::UpdateProjectArgs> = [] {
  using T = plovern_lib::mcp::projects::UpdateProjectArgs;
  return record<T>("plovern_lib::mcp::projects::UpdateProjectArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::projects::project_id_text),
                   field("change", &T::change, required, "What changes; each part left out stays."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::projects::UpdateProjectArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::projects::EditProjectArgs> = [] {
  using T = plovern_lib::mcp::projects::EditProjectArgs;
  return record<T>("plovern_lib::mcp::projects::EditProjectArgs", closed, "",
                   field("id", &T::id, required, "The project's id (from list_projects)."),
                   field("edits", &T::edits, required, "The changes to its description, made in turn."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::projects::EditProjectArgs);
}  // namespace plovern_core::json

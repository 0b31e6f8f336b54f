// The tools of projects: the operations the window's project commands await
// too. update_project leaves the description to edit_project.
#include "desktop/mcp/projects.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/args.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/projects.h"
#include "json/record.h"

namespace plovern_core::json {
// Defines the codecs that the header declares. A record added there with
// PLOVERN_JSON_CODEC_DECLARE needs its line here too.
PLOVERN_JSON_CODEC(plovern_lib::mcp::projects::ProjectsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::projects::ProjectArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::projects::UpdateProjectArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::projects::EditProjectArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using namespace projects;
using plovern_core::edits::Edited;
using plovern_core::issues::Project;
using plovern_core::issues::ProjectPage;
using remote::projects::NewProject;

// The agent reads this as the tool's answer, so it names the tool to use instead.
constexpr const char* project_description_refused =
    "A project's description is changed with edit_project: give only the pieces that change.";

// A limit that is left out or null becomes default_page_limit. A given number is passed on as it
// is: 0 or 500 reaches fetch_project_page unchanged, where list_proposals puts its limit through
// page_limit first.
Result<ProjectPage> list_projects(AppState& state, const ProjectsArgs& args, std::stop_token stop) {
  return state::fetch_project_page(state, args.statuses, args.cursor, args.limit.value_or(default_page_limit), stop);
}
Result<Project> get_project(AppState& state, const ProjectArgs& args, std::stop_token stop) {
  return state::fetch_project(state, args.id, stop);
}
// NewProject is both the record the operation takes and the tool's argument record, so a field
// added to it or renamed also changes the input that add_project accepts.
Result<Project> add_project(AppState& state, const NewProject& project, std::stop_token stop) {
  return state::create_project(state, project, stop);
}
// The description is tested before the operation is called, so a refusal leaves the whole change
// undone. With `change` holding both a new name and a description, the name isn't changed either.
// ProjectChange has the field because the operation itself can take it; the refusal belongs to
// this tool.
Result<Project> update_project(AppState& state, const UpdateProjectArgs& args, std::stop_token stop) {
  if (args.change.description.given()) return std::unexpected(std::string(project_description_refused));
  return state::change_project(state, args.id, args.change, stop);
}
// The whole list goes over in a single call and in its given order, as later edits may depend on
// what earlier ones wrote. Splitting it into a call for each edit would let the first ones stand
// when a later one is refused.
Result<Edited> edit_project(AppState& state, const EditProjectArgs& args, std::stop_token stop) {
  return state::edit_project_description(state, args.id, args.edits, stop);
}
// ProjectArgs serves both reading and removing, so a field added for one would appear in the
// other's schema.
Result<Removed> remove_project(AppState& state, const ProjectArgs& args, std::stop_token stop) {
  auto removed = state::delete_project(state, args.id, stop);
  // The operation's result holds another value type than Result<Removed>, so it can't be returned
  // as it is; its error is moved into a new one with the text unchanged.
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}

}  // namespace

// clang-format off
const Tool projects_tools_rows[] = {
    tool<ProjectsArgs, ProjectPage, &list_projects>("list_projects", "A page of the org's projects, larger outcomes some of its issues belong to, by status (backlog, planned, in-progress, then the closed: completed, canceled), then name: each with its summary, brief (markdown), priority, lead (a user id from list_org_members), start and target days, and how far its issues are (`issues`: done of all but the canceled). Keep to `statuses`. Its issues are list_issues with `project` set to its id. Page with `cursor` set to the previous page's `next` (null after the last page)."),
    tool<ProjectArgs, Project, &get_project>("get_project", "One of the org's projects, by its id."),
    tool<NewProject, Project, &add_project>("add_project", "Adds a project, a larger outcome issues can belong to, made by the user: a one-line `name` (unique in the org), a one-line `summary`, a `description` (its brief, markdown), a `status` (planned when left out), a `priority`, a `leadId` (a user id from list_org_members), and `startOn` / `targetOn` days (\"2026-11-02\"; the end never before the start). Put issues in it with add_issue or update_issue's `projectId`. Returns the project."),
    tool<UpdateProjectArgs, Project, &update_project>("update_project", "Changes a project: its `name`, `summary`, `status`, `priority`, `leadId`, `startOn` or `targetOn`, each given in place of what it had, each left out kept; null takes off a summary, a lead or a day. Its description is changed with edit_project, never here. Returns the project."),
    tool<EditProjectArgs, Edited, &edit_project>("edit_project", "Edits a project's description (its brief, in markdown), as a file is edited: each of `edits` names a piece of it exactly as it stands now (`old`, read with get_project; with enough around it to stand only once, or `all` for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give only what changes, never the description again. To write one where there is none, a single edit with an empty `old`. A piece not there, or there more than once, is refused and nothing changes. Returns the changes made."),
    tool<ProjectArgs, Removed, &remove_project>("remove_project", "Removes a project; its issues stay, belonging to none. To give up on it, set its status to canceled instead. Only when the user asks to delete it."),
};
// clang-format on
const ToolTable projects_tools{projects_tools_rows};

}  // namespace plovern_lib::mcp

// The line annotations of a pull request and the replies in their threads.

#include "desktop/state/annotations.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
// Binds the page's annotation commands to functions in state, each row giving the function, the
// command's name and its argument keys. Listing and creating annotations address a pull request by
// repositoryId and number; the other rows take the id of what they act on.
constexpr Command annotations_rows[] = {
    command<&state::fetch_pull_annotations>("annotations", "repositoryId", "number"),
    command<&state::create_annotation>("annotate", "repositoryId", "number", "annotation"),
    command<&state::change_annotation_body>("edit_annotation", "id", "body"),
    command<&state::set_annotation_resolved>("resolve_annotation", "id", "resolved"),
    command<&state::delete_annotation>("remove_annotation", "id"),
    command<&state::create_annotation_reply>("reply_to_annotation", "id", "body"),
    command<&state::change_annotation_reply>("edit_annotation_reply", "id", "body"),
    command<&state::delete_annotation_reply>("remove_annotation_reply", "id"),
};
}  // namespace

Table annotations_commands() {
  return annotations_rows;
}

}  // namespace plovern_lib::commands

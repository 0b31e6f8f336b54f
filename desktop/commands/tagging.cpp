// The lead tags and company tags, and the tags of one lead or one company.

#include "desktop/commands/rows.h"
#include "desktop/state/tagging.h"

namespace plovern_lib::commands {

namespace {

constexpr Command tagging_rows[] = {
    command<&state::fetch_subject_tags>("subject_tags", "subject"),
    command<&state::create_subject_tag>("add_subject_tag", "subject", "name", "description"),
    command<&state::save_subject_tag_change>("update_subject_tag", "subject", "id", "name", "description"),
    command<&state::delete_subject_tag>("remove_subject_tag", "subject", "id"),
    command<&state::set_lead_tags>("tag_lead", "id", "tagIds"),
    command<&state::set_company_tags>("tag_company", "id", "tagIds"),
};

}  // namespace

Table tagging_commands() {
  return tagging_rows;
}

}  // namespace plovern_lib::commands

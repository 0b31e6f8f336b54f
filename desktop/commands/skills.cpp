// The skills screen: list, open, read a file of, add from a picked file,
// import, write, rewrite, turn on or off and remove the organisation's
// skills.

#include "desktop/commands/rows.h"
#include "desktop/state/skills.h"

namespace plovern_lib::commands {

namespace {
namespace ops = state::skills;
constexpr Command skills_rows[] = {
    command<&ops::fetch_skills>("skills"),
    command<&ops::open_skill>("skill", "name"),
    command<&ops::open_skill_file>("read_skill_file", "name", "path"),
    with_dialog<&ops::pick_skill>("pick_skill"),
    with_upload<&ops::unpack_skill_upload>("add_skill_bytes"),
    command<&ops::import_github_skill>("import_skill", "address"),
    command<&ops::create_skill_from_text>("write_skill", "text"),
    command<&ops::replace_skill_text>("edit_skill", "name", "text"),
    command<&ops::change_skill_enabled>("enable_skill", "name", "enabled"),
    command<&ops::delete_skill>("remove_skill", "name"),
};
}  // namespace

Table skills_commands() {
  return skills_rows;
}

}  // namespace plovern_lib::commands

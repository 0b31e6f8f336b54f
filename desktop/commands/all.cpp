// The one list of the window commands' area tables. A new area adds its file
// beside these and one line here.

#include <array>

#include "desktop/commands/table.h"

namespace plovern_lib::commands {

// Gathers the tables of the command areas into one list that area_tables() hands out. The
// functions are declared here by hand instead of through headers, so each declaration must match
// the name, namespace and return type of its definition, and a mismatch shows only when linking.
// An area therefore appears twice below, as a declaration and as an entry in the list. A
// declaration without an entry still compiles, but leaves that area's commands out.
Table at_once_commands();
Table account_commands();
Table monitor_commands();
Table feed_commands();
Table review_commands();
Table knowledge_commands();
Table references_commands();
Table refs_commands();
Table issues_commands();
Table projects_commands();
Table pulls_commands();
Table annotations_commands();
Table github_commands();
Table notes_commands();
Table proposal_commands();
Table tag_commands();
Table settings_commands();
Table application_commands();
Table strategy_commands();
Table analytics_commands();
Table content_commands();
Table lead_commands();
Table company_commands();
Table stage_commands();
Table tagging_commands();
Table visit_commands();
Table publora_commands();
Table channel_commands();
Table publication_commands();
Table metrics_commands();
Table skills_commands();
Table asset_commands();
Table links_commands();
Table chat_commands();
Table asset_upload_commands();

// The list is built once, at the first call, and the span points into that static array, so it
// stays valid after the return. std::to_array takes the length from the entries, which leaves no
// count to keep up to date.
std::span<const Table> area_tables() {
  // One per line.
  // clang-format off
  static const auto tables = std::to_array<Table>({
      at_once_commands(),
      account_commands(),
      monitor_commands(),
      feed_commands(),
      review_commands(),
      knowledge_commands(),
      references_commands(),
      refs_commands(),
      lead_commands(),
      issues_commands(),
      projects_commands(),
      pulls_commands(),
      annotations_commands(),
      github_commands(),
      notes_commands(),
      proposal_commands(),
      tag_commands(),
      settings_commands(),
      application_commands(),
      strategy_commands(),
      company_commands(),
      stage_commands(),
      tagging_commands(),
      skills_commands(),
      analytics_commands(),
      content_commands(),
      visit_commands(),
      publora_commands(),
      channel_commands(),
      publication_commands(),
      metrics_commands(),
      links_commands(),
      chat_commands(),
      asset_upload_commands(),
      asset_commands(),
  });
  // clang-format on
  return tables;
}

}  // namespace plovern_lib::commands

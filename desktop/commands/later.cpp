// The rows of the parts not built yet, by the subsystem that will hold each
// body. Each answers that its part is not built; an area that lands takes
// its names out of here into its own file and adds that file to all.cpp.

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
// clang-format off
constexpr Command later_rows[] = {
    // Claude Code agent and chats
    not_built_stateless("claude_code"),
    // Command dispatch
    not_built("open_message_file", "chatId", "fileId"),
    not_built("delete_chat", "id"),
    // General commands
    not_built("choose_knowledge_folder"),
    not_built("export_logs"),
    not_built("choose_knowledge_files"),
    not_built_stateless("claude_desktop"),
    not_built_stateless("add_to_claude_desktop"),
    not_built_stateless("remove_from_claude_desktop"),
    not_built("extension_versions"),
    not_built("download_extension"),
    not_built("open_linkedin", "url"),
    not_built("open_link", "url"),
    not_built("open_guide", "guide"),
    not_built("chats"),
    not_built("start_chat"),
    not_built("chat", "id"),
    not_built("chat_changes", "id", "since"),
    not_built("send_message", "chatId", "text", "proposalId", "attachments", "images", "files"),
    not_built("message_image", "id"),
    // Local bridges for MCP and Chrome
    not_built_stateless("mcp_connection"),
    // Commands for leads, companies, stages, tagging, channels, Publora and visits
    not_built("channels"),
    not_built("set_channel_owner", "channel", "owner"),
    not_built("publora_keys"),
    not_built("add_publora_key", "name", "key"),
    not_built("update_publora_key", "id", "change"),
    not_built("delete_publora_key", "id"),
    not_built("sync_publora_key", "id"),
    not_built("publora_accounts", "filter"),
    not_built("set_publora_account_owner", "id", "owner"),
    not_built("count_visits"),
    not_built("count_member_visits", "memberId"),
    not_built("set_linkedin_plan", "plan"),
    // Commands for strategy, skills and metrics
    not_built("publication_metrics", "id"),
    not_built("channel_stats", "channel"),
    not_built("content_insights", "span"),
    not_built("pick_skill"),
    not_built("add_skill_bytes"),
    // Commands for content, publications, references and assets
    not_built("ideas", "filter", "from"),
    not_built("idea", "id"),
    not_built("add_idea", "idea"),
    not_built("update_idea", "id", "change"),
    not_built("move_idea", "id", "groupId", "index"),
    not_built("remove_idea", "id"),
    not_built("idea_comments", "id", "from"),
    not_built("comment_on_idea", "id", "body", "replyTo"),
    not_built("edit_idea_comment", "id", "body"),
    not_built("remove_idea_comment", "id"),
    not_built("idea_groups"),
    not_built("add_idea_group", "name"),
    not_built("rename_idea_group", "id", "name"),
    not_built("order_idea_groups", "ids"),
    not_built("remove_idea_group", "id"),
    not_built("content_tags"),
    not_built("add_content_tag", "name"),
    not_built("rename_content_tag", "id", "name"),
    not_built("remove_content_tag", "id"),
    not_built("assets", "filter", "from"),
    not_built("asset", "id"),
    not_built("asset_link", "id"),
    not_built("pick_assets", "purpose", "media"),
    not_built("add_asset_bytes"),
    not_built("choose_files", "media"),
    not_built("add_chosen_file", "token", "purpose"),
    not_built("upload_asset_bytes"),
    not_built("add_asset_url", "url", "purpose"),
    not_built("update_asset", "id", "change"),
    not_built("remove_asset", "id"),
    not_built("download_asset", "id"),
    not_built("publications", "status", "span", "from"),
    not_built("publication", "id"),
    not_built("draft_publication", "draft"),
    not_built("update_publication", "id", "change"),
    not_built("delete_publication", "id"),
    not_built("add_publication_medium", "id", "assetId"),
    not_built("remove_publication_medium", "id", "mediaId"),
    not_built("check_publication", "asked"),
    not_built("schedule_publication", "id", "at"),
    not_built("publish_now", "id"),
    not_built("unschedule_publication", "id"),
    not_built("refs", "filter", "from"),
    not_built("add_refs", "refs"),
    not_built("add_file_ref"),
    not_built("update_ref", "id", "change"),
    not_built("read_ref", "id", "from"),
    not_built("set_ref_note", "id", "note"),
    not_built("tag_ref", "id", "tagIds"),
    not_built("remove_ref", "id"),
};
// clang-format on
}  // namespace

Table later_commands() {
  return later_rows;
}

}  // namespace plovern_lib::commands

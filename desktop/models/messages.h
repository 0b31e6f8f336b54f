#pragma once

// One message of a chat, and the page a message carried.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/images.h"
#include "desktop/uploads/sent_file.h"
#include "json/describe.h"
#include "json/json.h"
#include "messages/attachment.h"
#include "messages/role.h"

namespace plovern_lib::models::messages {

// Which page a message carried, as the chat names it.
struct PageRef {
  std::string title;
  std::string url;
  bool operator==(const PageRef&) const = default;
};

// What each role fills: a `tool` message has the tool's name as its text and
// the tool fields; `images`, `files` and `page` are the user's; `compacted`
// belongs to a `compaction`. The server keeps to this; reading does not check.
struct Message {
  std::string id;
  std::string chat_id;
  plovern_core::messages::Role role = plovern_core::messages::Role::user;
  std::string text;
  plovern_core::json::Json tool_input;  // any value; null when none
  std::optional<plovern_core::messages::ToolStatus> tool_status;
  std::optional<std::string> tool_output;
  std::optional<std::string> proposal_id;
  std::vector<images::Attached> images;
  std::vector<uploads::SentFile> files;
  std::optional<PageRef> page;
  std::vector<plovern_core::messages::Attachment> attachments;
  std::optional<plovern_core::messages::Compacted> compacted;
  std::int64_t created_at = 0;
  bool operator==(const Message&) const = default;
};

// The window's JSON of a message, appended to `out`: every member in order,
// null or [] where the message has nothing.
void serialize_chat_message(std::string& out, const Message& message);

// A page as a message being sent carries it: `title`, then `url`.
plovern_core::json::Json page_ref_to_value(const PageRef& page);

// One attachment as a JSON value, `kind` first.
plovern_core::json::Json serialize_attachment(const plovern_core::messages::Attachment& attachment);

}  // namespace plovern_lib::models::messages

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::messages::PageRef> = [] {
  using T = plovern_lib::models::messages::PageRef;
  return record<T>("plovern_lib::models::messages::PageRef", open,
                   "Which page a message carried, as the chat names it.",
                   field("title", &T::title, required, "\"Maya Thornton | LinkedIn\"."),
                   field("url", &T::url, required, "\"https://www.linkedin.com/in/maya-thornton/\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::messages::PageRef);

template <>
inline constexpr auto description<plovern_lib::models::messages::Message> = [] {
  using T = plovern_lib::models::messages::Message;
  return record<T>(
      "plovern_lib::models::messages::Message", open, "", field("id", &T::id, required),
      field("chatId", &T::chat_id, required), field("role", &T::role, required),
      field("text", &T::text, required, "What was said; for a tool, its name, e.g. \"list_proposals\"."),
      field("toolInput", &T::tool_input, optional, "What the agent gave the tool; only for a tool."),
      field("toolStatus", &T::tool_status, optional, "Where the tool call stands; only for a tool."),
      field("toolOutput", &T::tool_output, optional,
            "What the tool returned, as text: its JSON, or why it failed. Only for a tool once it\n"
            "returned, and not for one recorded before this was kept."),
      field("proposalId", &T::proposal_id, optional,
            "The proposal it carries, shown as its card: the one the user asked to revise, or the one\n"
            "a tool read or rewrote."),
      field("images", &T::images, required,
            "The images the user sent with it, in order (`models::images`); none for any other."),
      field("files", &T::files, defaulted,
            "The files the user sent with it, in order, which its text names by place (`file:0`,\n"
            "src/uploads); none for any other."),
      field("page", &T::page, optional,
            "The page open in Chrome the user sent with it (@page in the extension's panel); `None`\n"
            "for any other."),
      field("attachments", &T::attachments, defaulted,
            "What it references, each as it stood then (at most 10): on the user's message, the ideas\n"
            "and posts they gave the agent as context; on a tool call, what the tool made or read (the\n"
            "post it drafted), shown as its card. Empty for any other."),
      field("compacted", &T::compacted, defaulted,
            "For a compaction (its text the summary the agent goes on from): how many tokens the chat\n"
            "held before it, and the summary after. `None` for any other."),
      field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::messages::Message);
}  // namespace plovern_core::json

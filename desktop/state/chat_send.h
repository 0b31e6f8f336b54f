#pragma once

// Sending a message in an agent chat: checked, its proposal and references
// read, stored on the server, its files kept where the agent reads them, and
// the agent's turn started in the background. The window command and the
// panel's tool both come here.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/knowledge/sent_page.h"
#include "desktop/models/images.h"
#include "desktop/models/messages.h"
#include "desktop/result.h"
#include "desktop/uploads/file_to_send.h"
#include "messages/attachment.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

struct MessageToSend {
  std::string text;  // as written
  std::optional<std::string> proposal_id;
  std::vector<plovern_core::messages::AttachmentRef> attachments;
  std::optional<page::Page> page;  // only the panel sends one
  std::vector<models::images::Sent> images;
  std::vector<uploads::FileToSend> files;
};

// The message as the server stored it, or the first refusal; the agent
// answers later, as further messages of the chat.
Result<models::messages::Message> send_chat_message(AppState& state, std::string_view chat_id,
                                                    MessageToSend message, std::stop_token stop = {});

// The window's form: no page.
Result<models::messages::Message> send_message(AppState& state, std::string_view chat_id, std::string text,
                                               std::optional<std::string> proposal_id,
                                               std::vector<plovern_core::messages::AttachmentRef> attachments,
                                               std::vector<models::images::Sent> images,
                                               std::vector<uploads::FileToSend> files, std::stop_token stop = {});

// What a message keeps of the item it references, as it stands now.
Result<plovern_core::messages::Attachment> load_message_subject(AppState& state,
                                                                const plovern_core::messages::AttachmentRef& ref,
                                                                std::stop_token stop = {});

}  // namespace plovern_lib::state

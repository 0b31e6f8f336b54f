/*
 * Turns a message written in a chat into a stored one and a turn of the agent. send_chat_message
 * first checks what needs no network, then loads the chat, proposal and referenced items, checks
 * the images, posts, keeps the files and starts the turn. That order decides which refusal the
 * user sees, and the files can only be kept once the post has given the message an id. The chat's
 * busy mark, held in the shared agent state, allows one turn at a time per chat.
 * load_message_subject can be called on its own, so it asks for the session itself.
 */
#include "desktop/state/chat_send.h"

#include <fmt/format.h>

#include "desktop/agent/chat_task.h"
#include "desktop/agent/message_text.h"
#include "desktop/agent/references.h"
#include "desktop/agent/sections.h"
#include "desktop/agent/tool_records.h"
#include "desktop/pictures/sent_images.h"
#include "desktop/remote/chats.h"
#include "desktop/remote/ideas.h"
#include "desktop/remote/publications.h"
#include "desktop/state/app_state.h"
#include "desktop/state/pages.h"
#include "desktop/state/references.h"
#include "desktop/tasks/joins.h"
#include "desktop/uploads/sent_files.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace {

namespace messages = plovern_core::messages;
using messages::Attachment;
using messages::AttachmentKind;
using messages::AttachmentRef;
using models::messages::Message;

constexpr std::string_view still_answering = "Plovern is still answering your last message";

// What the three loads of a send gathered.
struct Loaded {
  // False when the server has no such chat. That is not a failed load, so the caller can report it
  // after the errors of the other loads.
  bool chat_known = false;
  std::optional<std::string> proposal;
  std::vector<Attachment> subjects;
};

// Each job writes a field of its own in got, so no lock is needed. The jobs borrow got, session
// and message by reference, which relies on all_succeed not returning while one still runs. The
// chat is looked up for every send, the other two only for a proposal or references.
Result<Loaded> load_for_send(AppState& state, const cloud::OrgSession& session, std::string_view chat_id,
                             const MessageToSend& message, std::stop_token stop) {
  Loaded got;
  using Ok = std::monostate;
  std::vector<tasks::Job<Ok, std::string>> loads;
  loads.emplace_back([&](std::stop_token s) -> Result<Ok> {
    auto shown = remote::fetch_chat_shown(session, chat_id, s);
    if (!shown) return std::unexpected(std::move(shown.error()));
    got.chat_known = shown->has_value();
    return Ok{};
  });
  if (message.proposal_id)
    loads.emplace_back([&](std::stop_token s) -> Result<Ok> {
      auto described = agent::describe_proposal(session, *message.proposal_id, s);
      if (!described) return std::unexpected(std::move(described.error()));
      got.proposal = std::move(*described);
      return Ok{};
    });
  if (!message.attachments.empty())
    loads.emplace_back([&](std::stop_token s) -> Result<Ok> {
      std::vector<tasks::Job<Attachment, std::string>> each;
      // ref names an element of message.attachments, not a loop copy, so the job may keep a
      // reference to it.
      for (const auto& ref : message.attachments)
        each.emplace_back([&state, &ref](std::stop_token t) { return load_message_subject(state, ref, t); });
      auto subjects = tasks::all_succeed(std::move(each), s);
      if (!subjects) return std::unexpected(std::move(subjects.error()));
      got.subjects = std::move(*subjects);
      return Ok{};
    });
  auto joined = tasks::all_succeed(std::move(loads), stop);
  if (!joined) return std::unexpected(std::move(joined.error()));
  return got;
}

}  // namespace

Result<Attachment> load_message_subject(AppState& state, const AttachmentRef& ref, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // A clock set before the epoch would give a negative time: -5 becomes 0.
  const auto taken_at = std::max<std::int64_t>(state.clocks.system(), 0);
  switch (ref.kind) {
    case AttachmentKind::idea: {
      auto idea = remote::ideas::fetch_idea(*session, ref.id, stop);
      if (!idea) return std::unexpected(std::move(idea.error()));
      // There are two levels: the outer result fails when the request does, and the inner one is
      // empty when the idea no longer exists.
      if (!*idea) return std::unexpected(std::string("that idea is gone: open another, or write without it"));
      return Attachment(messages::attached::Idea{agent::idea_snapshot(**idea, taken_at)});
    }
    case AttachmentKind::publication: {
      auto publication = remote::publications::fetch_publication(*session, ref.id, stop);
      if (!publication) return std::unexpected(std::move(publication.error()));
      if (!*publication) return std::unexpected(std::string("that post is gone: open another, or write without it"));
      return Attachment(messages::attached::Publication{agent::publication_snapshot(**publication, taken_at)});
    }
    default:
      break;
  }
  // The remaining kinds share one reader; the second switch only wraps its snapshot in the type
  // for the kind.
  auto snapshot = read_referenced(state, ref.kind, ref.id, taken_at, stop);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  switch (ref.kind) {
    case AttachmentKind::lead:
      return Attachment(messages::attached::Lead{std::move(*snapshot)});
    case AttachmentKind::asset:
      return Attachment(messages::attached::Asset{std::move(*snapshot)});
    case AttachmentKind::channel:
      return Attachment(messages::attached::Channel{std::move(*snapshot)});
    case AttachmentKind::member:
      return Attachment(messages::attached::Member{std::move(*snapshot)});
    case AttachmentKind::setting:
      return Attachment(messages::attached::Setting{std::move(*snapshot)});
    // Idea and publication have returned above, which leaves strategy. A kind added to the enum
    // without its own case would be wrapped as a strategy too.
    default:
      return Attachment(messages::attached::Strategy{std::move(*snapshot)});
  }
}

Result<Message> send_chat_message(AppState& state, std::string_view chat_id, MessageToSend message,
                                  std::stop_token stop) {
  // Trimmed for this test alone: the text is posted as written, outer spaces included.
  if (plovern_core::unicode::trim(message.text).empty()) return std::unexpected(std::string("write something to send"));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Refuses before any load. Another send can still get in between, so mark_chat_busy below has
  // the last word.
  if (is_chat_answering(*state.agent, chat_id)) return std::unexpected(std::string(still_answering));
  if (message.attachments.size() > messages::MAX_ATTACHMENTS)
    return std::unexpected(fmt::format("a message references at most {} things", messages::MAX_ATTACHMENTS));
  // Decoded before any load, so a bad file costs no request; the bytes are held for
  // keep_sent_files after the post.
  auto decoded = uploads::decode_sent_files(message.files);
  if (!decoded) return std::unexpected(std::move(decoded.error()));

  auto loaded = load_for_send(state, *session, chat_id, message, stop);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  if (!loaded->chat_known) return std::unexpected(fmt::format("no chat with id {}", chat_id));
  std::vector<std::string> references;
  if (!loaded->subjects.empty()) {
    // Must run before the subjects are moved into the post.
    auto described = agent::describe_references(loaded->subjects);
    if (!described) return std::unexpected(std::move(described.error()));
    references = std::move(*described);
  }
  auto images = pictures::check_sent_images(message.images);
  if (!images) return std::unexpected(std::move(images.error()));

  std::string page_part;
  remote::MessageToPost post;
  if (message.page) {
    // Comes after the image check, so a message refused up to there keeps no page. The id given
    // here goes into the agent's text; the server gets the title and address only.
    auto kept = keep_page(state, std::move(*message.page));
    page_part = agent::page_sentence(kept->title, kept->url, kept->id);
    post.page = models::messages::PageRef{kept->title, kept->url};
  }
  post.role = messages::Role::user;
  post.text = message.text;
  post.proposal_id = message.proposal_id;
  for (auto& image : *images) post.images.push_back({std::move(image.media_type), std::move(image.data)});
  post.files = std::move(message.files);
  post.attachments = std::move(loaded->subjects);
  auto stored = remote::post_chat_message(*session, chat_id, post, stop);
  if (!stored) return std::unexpected(std::move(stored.error()));

  // Needs the server's answer: the stored message's id and file records go in with the decoded
  // bytes, and what comes back feeds the agent's text below.
  auto kept = uploads::keep_sent_files(state.knowledge->folder, chat_id, stored->id, stored->files, *decoded, stop);
  if (!kept) return std::unexpected(std::move(kept.error()));
  auto kept_files = std::move(*kept);
  std::vector<std::string> parts{stored->text};
  if (loaded->proposal) parts.push_back(std::move(*loaded->proposal));
  if (!references.empty()) parts.push_back(prompt::join_texts(references, "\n\n"));
  // The page, image and file parts are added even when there is nothing to say; a message of text
  // alone still reaches the agent as its stored text.
  parts.push_back(std::move(page_part));
  parts.push_back(agent::images_sentence(stored->images));
  parts.push_back(agent::files_sentence(kept_files));
  auto text = agent::compose_agent_text(parts);

  // Decides between sends that both passed the earlier check: only the one that sets the mark
  // starts a turn.
  if (!mark_chat_busy(*state.agent, chat_id)) return std::unexpected(std::string(still_answering));
  std::vector<models::Image> turn_images;
  // The two image types order their fields differently: the post has the media type first, the
  // turn has the data first. The data is moved out here, so the post must already have been sent.
  for (auto& image : post.images) turn_images.push_back({std::move(image.data), std::move(image.media_type)});
  // The BusyMark travels with the task, so the chat stays busy after this function returns, until
  // the turn is over.
  agent::start_chat_task(agent::ChatTask{std::string(chat_id), std::move(text), std::move(turn_images),
                                         !kept_files.empty(), BusyMark(state.agent, std::string(chat_id))},
                         state.agent);
  state.notify_changed({Topic::chats});
  return std::move(*stored);
}

Result<Message> send_message(AppState& state, std::string_view chat_id, std::string text,
                             std::optional<std::string> proposal_id, std::vector<AttachmentRef> attachments,
                             std::vector<models::images::Sent> images, std::vector<uploads::FileToSend> files,
                             std::stop_token stop) {
  // Filled by position, so the list must follow the field order of MessageToSend; the fourth is
  // the page, left empty.
  return send_chat_message(state, chat_id,
                           MessageToSend{std::move(text), std::move(proposal_id), std::move(attachments),
                                         std::nullopt, std::move(images), std::move(files)},
                           stop);
}

}  // namespace plovern_lib::state

/*
 * Checks and decodes the files handed over with a message, and keeps a stored message's files on
 * disk for the agent, with the text of office documents beside them. Incoming JSON goes through
 * `read_file_to_send` and then `decode_sent_files`; `keep_sent_files` takes file records and their
 * bytes, paired by position, and writes each to the place `sent_file_path` gives. Both batch
 * functions run one job per file and, when several fail, answer with the failure listed first.
 */
#include "desktop/uploads/sent_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "desktop/cloud/typed.h"
#include "desktop/knowledge/office_text.h"
#include "desktop/platform/base64.h"
#include "desktop/platform/files.h"
#include "desktop/platform/safe_names.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::uploads::FileToSend);

namespace plovern_lib::uploads {

namespace fs = std::filesystem;

Result<std::vector<FileToSend>> read_file_to_send(const plovern_core::json::Json& value) {
  return plovern_core::json::from_value<std::vector<FileToSend>>(value);
}

namespace {

// One file's check and bytes; `number` counts from 1.
Result<std::string> decode_sent_file(const FileToSend& file, std::size_t number) {
  // Trimmed for the check only, so " .. " is refused as ".." is; `file.name` itself stays as it
  // came.
  const auto name = plovern_core::unicode::trim(file.name);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos)
    return std::unexpected(fmt::format("file {}, {}, names a folder or nothing", number, name));
  auto bytes = platform::decode_base64(file.data);
  if (!bytes) return std::unexpected(fmt::format("file {}, {}, is not valid base64", number, name));
  // The limit applies to the decoded bytes; the base64 text is about a third longer.
  if (bytes->empty() || bytes->size() > max_sent_file_bytes)
    return std::unexpected(fmt::format("file {}, {}, is empty or over 10 MB", number, name));
  return std::move(*bytes);
}

}  // namespace

Result<std::vector<std::string>> decode_sent_files(const std::vector<FileToSend>& files) {
  // Counted before any decoding, so a message with too many files costs no work.
  if (files.size() > max_sent_files)
    return std::unexpected(fmt::format("a message carries at most {} files", max_sent_files));
  if (files.empty()) return std::vector<std::string>{};
  // Up to 100 MB of base64: the files are decoded at once, and the first
  // failing one in order answers, as if they were taken one by one.
  std::vector<tasks::Job<std::string, std::string>> each;
  // The jobs refer to `files` and do not copy it, so they have to end before this function
  // returns.
  for (std::size_t i = 0; i < files.size(); ++i)
    each.emplace_back([&files, i](std::stop_token) { return decode_sent_file(files[i], i + 1); });
  return tasks::all_succeed(std::move(each), {}, tasks::FirstFailure::listed);
}

std::optional<fs::path> sent_file_path(const fs::path& folder, std::string_view chat_id,
                                       std::string_view message_id, std::string_view name) {
  // An empty answer means that the name or one of the ids cannot be a plain part of a path.
  // Otherwise "deck.pptx" in message m1 of chat c1 goes to chats/c1/m1/deck.pptx under `folder`.
  if (!cloud::check_plain_file_name(name)) return std::nullopt;
  return platform::join_inside(folder / "chats", {chat_id, message_id, name});
}

Result<KeptSentFile> keep_sent_file(const fs::path& folder, std::string_view chat_id, std::string_view message_id,
                                    const SentFile& file, std::string_view bytes, std::stop_token stop) {
  const auto failed = [&](std::string_view why) {
    return std::unexpected(fmt::format("{} could not be kept for the agent: {}", file.name, why));
  };
  const auto path = sent_file_path(folder, chat_id, message_id, file.name);
  if (!path) return failed("its name, or its chat's or message's id, cannot name a file here");
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return failed(ec.message());

  KeptSentFile kept{.id = file.id, .name = file.name, .media_type = file.media_type, .bytes = file.bytes,
                    .path = *path, .text = NoText{}};
  // The text goes first: a file found at its place has its text beside it,
  // since a later opening finds the file and keeps nothing again.
  if (const auto kind = knowledge::office_kind_for_name(file.name)) {
    auto text = knowledge::extract_office_text(*kind, bytes, stop);
    // A stop also makes the extraction fail. Without this test it would be recorded as text that
    // could not be taken, the file would be written, and no later opening would try again.
    if (!text && stop.stop_requested()) return failed("the call was stopped");
    if (!text) {
      // A document whose text cannot be read is still kept, with the reason in place of the text.
      kept.text = TextNotTaken{std::move(text.error())};
    } else {
      auto text_path = *path;
      // Appended to the whole name, giving "deck.pptx.txt", so "deck.pptx" and "deck.docx" do not
      // share one text file.
      text_path += ".txt";
      if (auto written = platform::replace_file(text_path, *text, 0644); !written) return failed(written.error());
      kept.text = TextKept{std::move(text_path)};
    }
  }
  if (auto written = platform::replace_file(*path, bytes, 0644); !written) return failed(written.error());
  return kept;
}

Result<std::vector<KeptSentFile>> keep_sent_files(const fs::path& folder, std::string_view chat_id,
                                                  std::string_view message_id, const std::vector<SentFile>& files,
                                                  const std::vector<std::string>& bytes, std::stop_token stop) {
  // A record without bytes, or bytes without a record, is left out, so neither index can run past
  // its list.
  const std::size_t count = std::min(files.size(), bytes.size());
  if (count == 0) return std::vector<KeptSentFile>{};
  std::vector<tasks::Job<KeptSentFile, std::string>> each;
  for (std::size_t i = 0; i < count; ++i)
    each.emplace_back([&, i](std::stop_token own) {
      return keep_sent_file(folder, chat_id, message_id, files[i], bytes[i], own);
    });
  return tasks::all_succeed(std::move(each), std::move(stop), tasks::FirstFailure::listed);
}

}  // namespace plovern_lib::uploads

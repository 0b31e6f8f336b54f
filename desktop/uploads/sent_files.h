#pragma once

// The files sent with a chat message on this computer: checked and decoded
// before the message goes, and kept under the knowledge folder's "chats",
// one folder per chat and per message, where Claude Code can read them. A
// Word, PowerPoint or Excel file gets its plain text beside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/result.h"
#include "desktop/uploads/file_to_send.h"
#include "desktop/uploads/sent_file.h"
#include "json/json.h"

namespace plovern_lib::uploads {

inline constexpr std::size_t max_sent_files = 10;
inline constexpr std::size_t max_sent_file_bytes = 10'485'760;

// The file is not an Office document.
struct NoText {
  bool operator==(const NoText&) const = default;
};
// Its text was written to `path`.
struct TextKept {
  std::filesystem::path path;
  bool operator==(const TextKept&) const = default;
};
// Its text could not be taken out, and why.
struct TextNotTaken {
  std::string reason;
  bool operator==(const TextNotTaken&) const = default;
};

// What keep_sent_file kept.
struct KeptSentFile {
  std::string id;
  std::string name;
  std::string media_type;
  std::int64_t bytes = 0;
  std::filesystem::path path;
  std::variant<NoText, TextKept, TextNotTaken> text;
  bool operator==(const KeptSentFile&) const = default;
};

// An array of objects holding exactly `name`, `mediaType` and `data`, all
// strings, in order; the reader's reason otherwise.
Result<std::vector<FileToSend>> read_file_to_send(const plovern_core::json::Json& value);

// Every file's bytes in order, each file checked before any is kept: at most
// 10 files, each with a plain name and standard base64 of 1 byte to 10 MiB.
// Fails with "a message carries at most 10 files", "file {n}, {name}, names
// a folder or nothing", "file {n}, {name}, is not valid base64" or "file {n},
// {name}, is empty or over 10 MB".
Result<std::vector<std::string>> decode_sent_files(const std::vector<FileToSend>& files);

// folder/"chats"/chat/message/name, or none when the chat id, the message id
// or the name is not one plain path component (or the name not a plain file
// name), so that no name from outside reaches another place.
std::optional<std::filesystem::path> sent_file_path(const std::filesystem::path& folder, std::string_view chat_id,
                                                    std::string_view message_id, std::string_view name);

// Writes the bytes (and an Office document's text as "{name}.txt") at
// sent_file_path, the folders made as needed and a file already there
// replaced, each through a temporary name. An Office document whose text
// cannot be taken out is kept all the same. Once `stop` fires, taking the text out
// ends between parts and nothing is kept. Fails with "{name} could not be
// kept for the agent: {why}".
Result<KeptSentFile> keep_sent_file(const std::filesystem::path& folder, std::string_view chat_id,
                                    std::string_view message_id, const SentFile& file, std::string_view bytes,
                                    std::stop_token stop = {});

// keep_sent_file for each stored file and its bytes, paired in order (as
// many as both lists hold), written at once; the first failing one in order
// answers.
Result<std::vector<KeptSentFile>> keep_sent_files(const std::filesystem::path& folder, std::string_view chat_id,
                                                  std::string_view message_id, const std::vector<SentFile>& files,
                                                  const std::vector<std::string>& bytes,
                                                  std::stop_token stop = {});

}  // namespace plovern_lib::uploads

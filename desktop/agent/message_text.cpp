/*
 * Builds the text pieces that tell the agent about a message's page, images and files, and joins
 * them. The sentence builders for images and files answer an empty string for an empty list, which
 * compose_agent_text drops, so a caller can pass each part without testing it first.
 */
#include "desktop/agent/message_text.h"

#include <fmt/format.h>

#include "desktop/agent/sections.h"
#include "unicode/unicode.h"

namespace plovern_lib::agent {

namespace {

constexpr std::int64_t mebibyte = 1'048'576;

// A path may hold bytes that are not UTF-8; they are made valid before going into the text.
std::string path_text(const std::filesystem::path& path) {
  return plovern_core::unicode::to_valid_utf8(path.string());
}

}  // namespace

std::string file_size_text(std::int64_t bytes) {
  if (bytes >= mebibyte) return fmt::format("{:.1f} MB", static_cast<double>(bytes) / mebibyte);
  // Adding 512 before the division rounds to the nearest KB: 1,535 gives 2,047 / 1,024 = 1, and
  // 1,536 gives 2. A negative size counts as 0, and the outer max lifts 0 to 1.
  return fmt::format("{} KB", std::max<std::int64_t>(1, (std::max<std::int64_t>(bytes, 0) + 512) / 1024));
}

std::string file_text_note(
    const std::variant<uploads::NoText, uploads::TextKept, uploads::TextNotTaken>& text) {
  if (const auto* kept = std::get_if<uploads::TextKept>(&text))
    return fmt::format("; its text: {}", path_text(kept->path));
  if (const auto* not_taken = std::get_if<uploads::TextNotTaken>(&text))
    return fmt::format("; its text could not be taken out: {}", not_taken->reason);
  return "";
}

std::string page_sentence(std::string_view title, std::string_view url, std::string_view page_id) {
  return fmt::format("(The page I have open in Chrome: \"{}\", {}; read it with the page tools, page id {}.)",
                     title, url, page_id);
}

std::string images_sentence(const std::vector<models::images::Attached>& images) {
  if (images.empty()) return "";
  std::vector<std::string> listed;
  listed.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i)
    listed.push_back(fmt::format("{}. {} ({})", i + 1, images[i].id, images[i].media_type));
  return fmt::format(
      "The images I sent with this message, in order, by id (to save one as a ref: add_refs, a file's "
      "`imageId`): {}",
      prompt::join_texts(listed, "; "));
}

std::string files_sentence(const std::vector<uploads::KeptSentFile>& files) {
  if (files.empty()) return "";
  std::vector<std::string> lines;
  lines.reserve(files.size());
  // The number printed is the place in the list, which the message's own file:0, file:1 refer to,
  // so the order must be kept.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& f = files[i];
    lines.push_back(fmt::format("- file:{} \"{}\" ({}, {}): {}{}", i, f.name, f.media_type,
                                file_size_text(f.bytes), path_text(f.path), file_text_note(f.text)));
  }
  return fmt::format(
      "The files I sent, which my message names by place (file:0, file:1…); read each with Read:\n{}",
      prompt::join_texts(lines, "\n"));
}

// Parts are tested for emptiness only, not trimmed: one of mere spaces stays.
std::string compose_agent_text(const std::vector<std::string>& parts) {
  std::vector<std::string> present;
  for (const auto& part : parts)
    if (!part.empty()) present.push_back(part);
  return prompt::join_texts(present, "\n\n");
}

}  // namespace plovern_lib::agent

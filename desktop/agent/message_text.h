#pragma once

// The pieces of the text the agent is given for a message: the sentences
// about the page, the images and the files it carries, each file's size and
// text note, and their joining.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/images.h"
#include "desktop/uploads/sent_files.h"

namespace plovern_lib::agent {

// "{n} KB" below 1,048,576 bytes (rounded, at least 1), "{x.y} MB" from there.
std::string file_size_text(std::int64_t bytes);
// "", "; its text: {path}" or "; its text could not be taken out: {why}".
std::string file_text_note(
    const std::variant<uploads::NoText, uploads::TextKept, uploads::TextNotTaken>& text);

// "(The page I have open in Chrome: \"{title}\", {url}; read it with the page
// tools, page id {id}.)"
std::string page_sentence(std::string_view title, std::string_view url, std::string_view page_id);
// The stored message's images by place from 1, id and type; empty for none.
std::string images_sentence(const std::vector<models::images::Attached>& images);
// One line per kept file by place from 0, with its size, its copy's path
// and its text note; empty for none.
std::string files_sentence(const std::vector<uploads::KeptSentFile>& files);

// The parts that are not empty, a blank line between two.
std::string compose_agent_text(const std::vector<std::string>& parts);

}  // namespace plovern_lib::agent

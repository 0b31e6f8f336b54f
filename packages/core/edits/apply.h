#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "edits/edit.h"

namespace plovern_core::edits {

struct EditedText {
  std::string text;
  std::vector<Hunk> hunks;  // by `line`, smallest first
};

// Applies the edits in order, each to the text the ones before it left, and
// describes every replacement as a hunk. Fails with one sentence naming the
// first edit that cannot apply; nothing of the earlier edits is kept then.
std::expected<EditedText, std::string> edit_text(std::string_view text, const std::vector<Edit>& edits);

}  // namespace plovern_core::edits

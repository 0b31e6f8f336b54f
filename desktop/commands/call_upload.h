#pragma once

// A file the page sends as a window call's raw body: its name percent-encoded
// in the header "x-name", its type in "x-mime" when the page knows it.

#include <string>

#include "desktop/result.h"
#include "desktop/shell/shell.h"

namespace plovern_lib::commands {

struct CallUpload {
  std::string name;
  std::string mime;
  std::string bytes;
};

// The upload, or "send the file's bytes as the call's body" for a call with
// JSON arguments, or "say the file's x-name" for a name missing or not
// printable ASCII. The type is the name's when "x-mime" is missing, empty
// or not printable ASCII. The body moves into the upload: a file of a
// gigabyte is never held twice.
Result<CallUpload> read_call_upload(shell::Call& call);

// A header's value when it is printable ASCII (tabs too), else "say the
// file's {name}".
Result<std::string> read_text_header(const shell::Call& call, std::string_view name);

// "%" and two hexadecimal digits stand for that byte; any other "%" stays.
// Ill-formed UTF-8 in what that gives is replaced.
std::string percent_decoded_name(std::string_view text);

}  // namespace plovern_lib::commands

// A file sent as a window call's raw body: the refusals, the name's
// percent-decoding and the type taken from the header or the name.
#include "desktop/commands/call_upload.h"

#include <gtest/gtest.h>

#include <optional>

namespace plovern_lib::commands {
namespace {

// The `read` column holds either outcome, "name | mime" or the refusal sentence, so one comparison
// serves the rows that succeed and those that fail.
TEST(CallUpload, TheNameIsDecodedAndTheTypeFallsBackToTheNames) {
  struct Case {
    const char* what;
    std::optional<std::string> body;
    std::optional<std::string> name;  // x-name
    std::optional<std::string> mime;  // x-mime
    std::string read;                 // "name | mime", or the refusal
  };
  const Case cases[] = {
      {"JSON arguments", std::nullopt, "a.zip", std::nullopt, "send the file's bytes as the call's body"},
      {"no name", "b", std::nullopt, std::nullopt, "say the file's x-name"},
      {"a raw non-ASCII name", "b", "caf\xc3\xa9.md", std::nullopt, "say the file's x-name"},
      {"a control character", "b", "a\x01.md", std::nullopt, "say the file's x-name"},
      {"a space written %20", "b", "my%20skill.zip", std::nullopt, "my skill.zip | application/zip"},
      {"UTF-8 percent-encoded", "b", "caf%C3%A9.MD", std::nullopt, "caf\xc3\xa9.MD | text/markdown"},
      {"a stray percent stays", "b", "100%.md%zz%4", std::nullopt, "100%.md%zz%4 | application/octet-stream"},
      {"ill-formed UTF-8 replaced", "b", "a%FF.md", std::nullopt, "a\xef\xbf\xbd.md | text/markdown"},
      {"a tab is taken", "b", "a\tb.md", "", "a\tb.md | text/markdown"},
      {"the type given", "b", "a.md", "text/x-skill", "a.md | text/x-skill"},
      {"a type not ASCII", "b", "a.zip", "t\xc3\xa9xt/plain", "a.zip | application/zip"},
      {"an empty body is a body", "", "a.zip", std::nullopt, "a.zip | application/zip"},
  };
  for (const auto& c : cases) {
    shell::Call call;
    // nullopt is a call with JSON arguments, "" a body of zero bytes. The first row and the last
    // differ in nothing else, and the first is refused while the last is an upload.
    call.body = c.body;
    // A header is set when the row has a value for it, so a missing "x-mime" and an empty one (the
    // tab row) stay two separate cases.
    if (c.name) call.headers["x-name"] = *c.name;
    if (c.mime) call.headers["x-mime"] = *c.mime;
    auto upload = read_call_upload(call);
    EXPECT_EQ(upload ? upload->name + " | " + upload->mime : upload.error(), c.read) << c.what;
    if (upload) {
      // Compared with the row's body, not with call.body, which the read has moved out of the
      // call.
      EXPECT_EQ(upload->bytes, *c.body) << c.what;
    }
  }
}

}  // namespace
}  // namespace plovern_lib::commands

// Reads a proposal's stored transcript from arbitrary text as the server
// answers it: what is JSON either converts or fails with the one shape
// sentence, and a converted transcript always writes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/remote/transcripts.h"
#include "json/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = plovern_core::json::from_text<plovern_core::json::Json>(text);
  if (!value) return 0;
  auto read = plovern_lib::remote::read_stored_transcript(*value);
  if (!read) {
    if (read.error() != plovern_lib::remote::stored_transcript_misshapen) std::abort();
    return 0;
  }
  (void)plovern_core::json::to_text(*read);
  return 0;
}

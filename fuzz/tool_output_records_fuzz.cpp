// Reads a tool's output back as the idea or publication it answered, and a
// message's `images` and `files` arguments, from arbitrary text, as an agent
// or a page hands them over. The first byte picks the reader; images that
// read are checked too, which must answer without fault.

#include <cstdint>
#include <string_view>

#include "desktop/agent/tool_records.h"
#include "desktop/pictures/sent_images.h"
#include "desktop/uploads/sent_files.h"
#include "fuzz/read_back.h"
#include "json/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace plovern_lib;
  namespace json = plovern_core::json;
  switch (data[0] % 4) {
    case 0:
      plovern_fuzz::check_read_back_of(agent::parse_publication(text));
      break;
    case 1:
      plovern_fuzz::check_read_back_of(agent::parse_idea(text));
      break;
    case 2:
    case 3: {
      const auto value = json::from_text<json::Json>(text);
      if (!value) break;
      if (data[0] % 4 == 2) {
        const auto images = pictures::read_sent_image(*value);
        if (images) (void)pictures::check_sent_images(*images);
      } else {
        const auto files = uploads::read_file_to_send(*value);
        if (files) (void)uploads::decode_sent_files(*files);
      }
      break;
    }
  }
  return 0;
}

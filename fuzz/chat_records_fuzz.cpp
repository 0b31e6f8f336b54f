// Reads the chat answers and arguments from arbitrary text, as the cloud's
// answers and the window's and agents' arguments reach them. The first byte
// picks the record: a shown chat, a chat's changes, a reader's point, a file
// to send.

#include <cstdint>
#include <string_view>

#include "desktop/models/chats.h"
#include "desktop/uploads/file_to_send.h"
#include "fuzz/read_back.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace plovern_lib;
  switch (data[0] % 4) {
    case 0: plovern_fuzz::check_read_back<models::chats::Shown>(text); break;
    case 1: plovern_fuzz::check_read_back<models::chats::Changed>(text); break;
    case 2: plovern_fuzz::check_read_back<models::ChatSince>(text); break;
    default: plovern_fuzz::check_read_back<uploads::FileToSend>(text); break;
  }
  return 0;
}

// What the `--mcp` relay reads from the application's socket when it offers
// its standard streams: the answer to the offer, then (after a hand-over)
// the session's end line, from bytes an application of any version sends.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/mcp/relay_hand_over.h"
#include "desktop/platform/local_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib;
  // Within what the socket holds, so nothing waits for a reader.
  if (size > 32'768) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  platform::Fd relay(ends[0]), app(ends[1]);
  platform::Fd in(::open("/dev/null", O_RDONLY | O_CLOEXEC)), out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!in || !out || !platform::send_all(app.get(), bytes)) return 0;
  // The application has said all it will; it still takes the offer.
  ::shutdown(app.get(), SHUT_WR);
  auto offered = mcp::offer_hand_over(in.get(), out.get(), relay.get());
  if (!offered) return 0;
  // What is passed on to the client, or kept for the end line, came from the application.
  if (!bytes.starts_with(offered->for_client)) std::abort();
  if (bytes.find(offered->after) == std::string_view::npos) std::abort();
  if (offered->handed && !offered->for_client.empty()) std::abort();
  if (offered->handed) (void)mcp::wait_for_session_end(relay.get(), offered->after);
  return 0;
}

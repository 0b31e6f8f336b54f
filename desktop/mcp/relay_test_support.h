#pragma once

// A relay's streams as the tests make them: the client's two pipes, and the
// socket between the relay and the application.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "desktop/platform/local_socket.h"

namespace plovern_lib::testing {

struct RelayStreams {
  RelayStreams() {
    int in[2], out[2], app[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, app))
      throw std::runtime_error("pipes");
    client_in = platform::Fd(in[1]), relay_in = platform::Fd(in[0]);
    relay_out = platform::Fd(out[1]), client_out = platform::Fd(out[0]);
    relay_socket = platform::Fd(app[0]), app_socket = platform::Fd(app[1]);
  }
  // The client writes into `client_in` and reads `client_out`; the relay
  // holds the other ends and `relay_socket`, the application `app_socket`.
  platform::Fd client_in, relay_in, relay_out, client_out, relay_socket, app_socket;
};

}  // namespace plovern_lib::testing

#include "desktop/mcp/server.h"

#include <cstdio>

#include "desktop/mcp/session.h"

namespace plovern_lib::mcp {

namespace {

void report_stop(const std::string& why) {
  std::fprintf(stderr, "plovern: the MCP server stopped: %s\n", why.c_str());
}

}  // namespace

void serve_mcp_connection(std::shared_ptr<Host> host, platform::Fd connection) {
  // The descriptor lives as long as the session or a call still answering.
  auto fd = std::make_shared<platform::Fd>(std::move(connection));
  auto session = Session::make(std::move(host), [fd](std::string_view line) {
    std::string framed(line);
    framed.push_back('\n');
    (void)platform::send_all(fd->get(), framed);
  });
  platform::LineReader lines(fd->get(), longest_session_line);
  while (auto line = lines.next()) session->handle_line(*line);
}

std::shared_ptr<McpListener> McpListener::spawn(std::shared_ptr<Host> host, std::filesystem::path socket) {
  auto listener = std::make_shared<McpListener>();
  listener->thread_ =
      std::jthread([host = std::move(host), socket = std::move(socket)](std::stop_token stop) {
        try {
          auto listening = platform::SocketListener::open(socket);
          if (!listening) return report_stop(listening.error());
          for (;;) {
            auto client = listening->accept(stop);
            if (!client) return report_stop(client.error());
            if (!*client) return;  // the application is ending
            std::thread([host, connection = std::move(**client)]() mutable {
              try {
                serve_mcp_connection(host, std::move(connection));
              } catch (...) {
              }
            }).detach();
          }
        } catch (const std::exception& e) {
          report_stop(e.what());
        }
      });
  return listener;
}

}  // namespace plovern_lib::mcp

// The page's calls of the window commands answered at once: a command name on
// the first line, its arguments' JSON after it. Every call the table takes is
// answered exactly once, and a message `say` queued reads back as itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/cloud/changes.h"
#include "desktop/commands/table.h"
#include "desktop/state/test_state.h"

using namespace plovern_lib;

namespace {

struct Fixture {
  std::shared_ptr<cloud::LiveHub> hub = std::make_shared<cloud::LiveHub>([](const cloud::LiveEvent&) {});
  std::shared_ptr<AppState> state;
  ManagedState managed;
  cloud::LiveHub::Receiver receiver = hub->take_receiver();
  Fixture() {
    auto client = std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>("http://127.0.0.1:9"),
                                                "Plovern on box", std::make_unique<cloud::MemorySessionStore>());
    state = testing::make_test_state(client);
    state->live = hub;
    managed.manage(state);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto line = text.find('\n');
  shell::Call call;
  call.command = std::string(text.substr(0, line));
  const commands::Command* row = commands::find_command(call.command);
  // Only the rows that answer at once: the others may reach the network.
  if (!row || row->kind != commands::Kind::at_once) return 0;
  const std::string_view rest = line == std::string_view::npos ? std::string_view() : text.substr(line + 1);
  call.args = shell::Json::parse(rest, nullptr, false);
  if (call.args.is_discarded()) call.args = shell::Json(std::string(rest));
  int answers = 0;
  bool ok = false;
  call.respond = [&](std::expected<shell::Json, std::string> answer) {
    ++answers;
    ok = answer.has_value();
  };
  if (!commands::dispatch(fixture.managed, call) || answers != 1) __builtin_trap();
  while (auto queued = fixture.receiver.pop()) {
    if (call.command != "say" || !ok || !queued->starts_with("live:")) __builtin_trap();
    auto said = cloud::read_said(shell::Json::parse(queued->substr(5)));
    if (!said || "live:" + cloud::write_said(*said) != *queued) __builtin_trap();
  }
  return 0;
}

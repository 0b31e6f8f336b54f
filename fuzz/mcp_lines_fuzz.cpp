// Lines from an MCP client as a session reads them: every answer the session
// writes is one line of JSON-RPC 2.0 (or a batch of them).

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/connection.h"
#include "desktop/cloud/session.h"
#include "desktop/mcp/session.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/test_state.h"
#include "json/json.h"
#include "json/text_source.h"

namespace {

// The application's state as it always is, with a cloud client: here one
// whose server refuses every connection, so that no call leaves the machine.
std::shared_ptr<plovern_lib::AppState> make_state() {
  using namespace plovern_lib;
  auto client =
      std::make_shared<cloud::CloudClient>(std::make_shared<cloud::CloudConnection>("http://127.0.0.1:9"),
                                           "Plovern on box", std::make_unique<cloud::MemorySessionStore>());
  return testing::make_test_state(std::move(client));
}

class Host final : public plovern_lib::mcp::Host {
 public:
  plovern_lib::AppState& state() override { return *state_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override { task({}); }
  std::string version() const override { return "1.0.0"; }
  void log(plovern_lib::logs::Level, std::string_view, std::string_view, plovern_lib::logs::Json) override {}

 private:
  std::shared_ptr<plovern_lib::AppState> state_ = make_state();
};

// One answer: a JSON-RPC 2.0 answer object with an id and either a result or
// an error.
void check_answer(const plovern_core::json::Json& one) {
  if (!one.is_object() || one.value("jsonrpc", "") != "2.0" || !one.contains("id")) std::abort();
  if (one.contains("result") == one.contains("error")) std::abort();
}

// Every listing page a session can send, of either tool set, whole or in
// frames. They never change while the process runs, so they are written
// once before the first input and a line that carries one is compared with
// it as text: parsing a listing of every tool on each answer would be most
// of the target's work.
const std::vector<const std::string*>& listing_pages() {
  static const std::vector<const std::string*> pages = [] {
    std::vector<const std::string*> out;
    for (const auto* set : {&plovern_lib::mcp::full_tool_set(), &plovern_lib::mcp::extension_tool_set()})
      for (const bool framed : {false, true})
        for (const auto& page : plovern_lib::mcp::listed_tools_pages(*set, framed)) {
          if (!page.starts_with(R"({"tools":[)") || !page.ends_with('}')) std::abort();
          out.push_back(&page);
        }
    return out;
  }();
  return pages;
}

// A line whose result is a listing page: the page as sent, and an envelope
// around it that is a JSON-RPC answer with a result.
bool check_listing_line(std::string_view line) {
  using plovern_core::json::Json;
  for (const auto* text : listing_pages()) {
    const std::size_t tail = text->size() + 1;
    if (line.size() < tail || !line.ends_with('}') || line.substr(line.size() - tail, text->size()) != *text)
      continue;
    std::string envelope(line.substr(0, line.size() - tail));
    envelope += "null}";
    const Json answer = Json::parse(envelope, nullptr, false);
    if (answer.is_discarded()) std::abort();
    check_answer(answer);
    if (!answer.contains("result")) std::abort();
    return true;
  }
  return false;
}

// One answer as the session wrote it: a listing page is compared as text,
// anything else parsed.
void check_answer_text(std::string_view text) {
  if (check_listing_line(text)) return;
  using plovern_core::json::Json;
  const Json answer = Json::parse(text.begin(), text.end(), nullptr, false);
  if (answer.is_discarded()) std::abort();
  check_answer(answer);
}

// The answers of a batch's line, each as its own text. The line is read by
// the tokenizer, not built into a tree: a batch of listings costs what its
// listings do one by one.
std::vector<std::string_view> batch_answers(std::string_view line) {
  std::vector<std::string_view> answers;
  try {
    plovern_core::json::TextSource source(line);
    auto cursor = source.begin_array();
    while (source.next_element(cursor)) {
      const std::size_t from = source.mark().pos;
      source.skip_value();
      answers.push_back(line.substr(from, source.mark().pos - from));
    }
    source.finish();
  } catch (...) {
    std::abort();
  }
  return answers;
}

}  // namespace

// The seed replay renames the entry point and calls no initializer: there
// the pages are written on the first answer instead.
#ifndef LLVMFuzzerTestOneInput
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  listing_pages();
  return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto session = plovern_lib::mcp::Session::make(std::make_shared<Host>(), [](std::string_view line) {
    if (line.find('\n') != std::string_view::npos) std::abort();
    if (line.starts_with('[')) {
      for (const auto one : batch_answers(line)) check_answer_text(one);
    } else {
      check_answer_text(line);
    }
  });
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const auto end = input.find('\n');
    session->handle_line(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  session->wait_idle();
  return 0;
}

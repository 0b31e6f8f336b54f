#pragma once

// Calling a tool of the full set as a session would, against the stand-in
// cloud server, signed in to org "o1": the answer written as one line.

#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/mcp/tools.h"
#include "desktop/remote/test_cards.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {

inline constexpr const char* proposal_json =
    R"({"id":"p1","activityId":"a1","kind":"comment","status":"written",)"
    R"("choices":[{"id":"c1","position":1,"text":"Well said!","reason":"Short.","pick":true}],)"
    R"("suggestion":{"reaction":"like","action":"comment","reason":"It fits."},"error":null,)"
    R"("createdAt":1,"updatedAt":2})";

inline constexpr const char* org_settings_json =
    R"({"runBudgetCents":100,"postsPerLead":2,"collectComments":true,"importance":{"high":"Launches"},)"
    R"("mockPublora":false,"secrets":{"apifyToken":null,"publoraKey":null}})";

class ToolTest : public SignedInTest {
 protected:
  // The call's result as the session gets it, or its protocol error; `stop`
  // stands for the client's cancel.
  mcp::CallOutcome call(std::string_view name, std::string_view args = "{}", std::stop_token stop = {}) {
    const mcp::Tool* tool = mcp::extension_tool_set().find(name);
    if (!tool) ADD_FAILURE() << "no tool " << name;
    const Json value = Json::parse(args);
    return tool->call(*state, mcp::CallArgs{value, ""}, std::move(stop));
  }
  // The structured content as compact JSON, "error: " and the sentence, or
  // "rpc " with the code and message.
  std::string ask(std::string_view name, std::string_view args = "{}", std::stop_token stop = {}) {
    auto out = call(name, args, std::move(stop));
    if (!out) return "rpc " + std::to_string(out.error().code) + " " + out.error().message;
    if ((*out)["isError"] == true) return "error: " + (*out)["content"][0]["text"].get<std::string>();
    return (*out)["structuredContent"].dump();
  }
  std::size_t count_sent() const { return server.requests().size(); }
  std::string last_body() const { return server.requests().back().body; }
};

}  // namespace plovern_lib::testing

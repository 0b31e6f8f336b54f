#pragma once

// Calls a window command as the page would and waits for its one answer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "desktop/commands/table.h"
#include "desktop/result.h"

namespace plovern_lib::testing {

using shell::Json;
using Answer = Result<Json>;

struct Called {
  bool taken = false;
  std::optional<Answer> answer;  // none: not answered within the wait
  int answers = 0;
};

// The call as it is, its responder set here.
inline Called call_as_given(const ManagedState& managed, shell::Call call,
                            std::chrono::milliseconds wait = std::chrono::seconds(10)) {
  auto answered = std::make_shared<std::promise<Answer>>();
  auto count = std::make_shared<std::atomic<int>>(0);
  call.respond = [answered, count](Answer answer) {
    if (count->fetch_add(1) == 0) answered->set_value(std::move(answer));
  };
  auto future = answered->get_future();
  Called out;
  out.taken = commands::dispatch(managed, call);
  if (out.taken && future.wait_for(wait) == std::future_status::ready) out.answer = future.get();
  out.answers = count->load();
  return out;
}

inline Called call_command(const ManagedState& managed, std::string name, Json args = Json::object(),
                           std::chrono::milliseconds wait = std::chrono::seconds(10),
                           shell::Shell* shell = nullptr) {
  shell::Call call;
  call.command = std::move(name);
  call.args = std::move(args);
  call.window = "main";
  call.local = true;
  call.shell = shell;
  return call_as_given(managed, std::move(call), wait);
}

// The answer, or the sentence of a refusal, as the page would see it.
inline std::string shown(const Called& called) {
  if (!called.taken) return "not taken";
  if (!called.answer) return "unanswered";
  if (!*called.answer) return "error: " + called.answer->error();
  return called.answer->value().dump();
}

}  // namespace plovern_lib::testing

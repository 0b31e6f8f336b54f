#pragma once

// A host for sessions in tests and benchmarks: the given state, signed in,
// every tool call a task of the process's pool, and the log's errors kept.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/mcp/host.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::testing {

class PoolHost final : public mcp::Host {
 public:
  // `tools`: the tools every client gets; none, the application's sets.
  explicit PoolHost(std::shared_ptr<AppState> state, const mcp::ToolSet* tools = nullptr)
      : state_(std::move(state)), tools_(tools) {}
  AppState& state() override { return *state_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override {
    tasks::submit([task = std::move(task)](std::stop_token stop) { task(std::move(stop)); });
  }
  std::string version() const override { return "0.0.0"; }
  const mcp::ToolSet& tool_set(const std::string* client_name) const override {
    return tools_ ? *tools_ : Host::tool_set(client_name);
  }
  void log(logs::Level level, std::string_view event, std::string_view message, logs::Json) override {
    if (level != logs::Level::error) return;
    std::lock_guard hold(mutex_);
    errors_.push_back(std::string(event) + " " + std::string(message));
  }
  // "event message" of each error logged, in order.
  std::vector<std::string> errors() const {
    std::lock_guard hold(mutex_);
    return errors_;
  }

 private:
  std::shared_ptr<AppState> state_;
  const mcp::ToolSet* tools_;
  mutable std::mutex mutex_;  // guards errors_
  std::vector<std::string> errors_;
};

}  // namespace plovern_lib::testing

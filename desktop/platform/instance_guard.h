#pragma once

// One running instance per user: the first start holds an exclusive lock on
// "<identifier>.lock" in the runtime folder and listens on the Unix socket
// "<identifier>.instance" beside it. A later start finds the lock taken,
// hands its working folder and arguments over the socket and ends.

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::platform {

// A second start's arguments (the program path first) and working folder.
struct SecondStart {
  std::vector<std::string> args;
  std::string cwd;
};

// The hand-over message: the working folder and then each argument, each
// ending in a NUL byte.
std::string encode_second_start(const SecondStart& start);
// None when the bytes are not such a message.
std::optional<SecondStart> decode_second_start(std::string_view bytes);

class InstanceGuard {
 public:
  using Callback = std::function<void(SecondStart)>;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;
  ~InstanceGuard();

  // Starts listening; `on_second_start` runs on the guard's own thread.
  void listen(Callback on_second_start);
  // Gives the guard up: stops listening, removes the socket, drops the lock.
  void release();

 private:
  friend struct GuardAccess;
  InstanceGuard(int lock_fd, int listen_fd, std::filesystem::path socket_path);
  void serve(std::stop_token stop, Callback callback);
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::filesystem::path socket_path_;
  std::jthread thread_;
};

// What trying to take the guard gives: the guard, or the news that another
// instance has it and was handed this start.
struct HandedOver {};
using GuardOutcome = std::variant<std::unique_ptr<InstanceGuard>, HandedOver>;

// Takes the guard in `folder`, or hands `start` to the instance that holds
// it (waiting up to `wait_ms` for it to listen). Fails with a sentence when
// neither works.
Result<GuardOutcome> take_instance_guard(const std::filesystem::path& folder,
                                                             std::string_view identifier,
                                                             const SecondStart& start, int wait_ms = 5000);

}  // namespace plovern_lib::platform

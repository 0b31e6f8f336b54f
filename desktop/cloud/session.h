#pragma once

// The session of the signed-in account as it is kept between runs. The file
// store itself belongs to the account's code; the client only needs these.

#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/result.h"

namespace plovern_lib::cloud {

// The bearer token and the working organisation (none until chosen).
struct Saved {
  std::string token;
  std::optional<std::string> org;
  bool operator==(const Saved&) const = default;
};

// load, save, clear; failures are sentences ("the session file {} failed: {}").
class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual Result<std::optional<Saved>> load() = 0;
  virtual Result<void> save(const Saved& session) = 0;
  // Removing a session that is not kept is no failure.
  virtual Result<void> clear() = 0;
};

// Keeps the session in memory; what tests and a client without a data
// folder use. A failure text set with fail_with is answered by save and clear.
class MemorySessionStore final : public SessionStore {
 public:
  Result<std::optional<Saved>> load() override;
  Result<void> save(const Saved& session) override;
  Result<void> clear() override;

  std::optional<Saved> kept() const;
  void keep(std::optional<Saved> session);
  void fail_with(std::optional<std::string> text);

 private:
  // Guards kept_ and failure_; held only to copy or replace them.
  mutable std::mutex mutex_;
  std::optional<Saved> kept_;
  std::optional<std::string> failure_;
};

}  // namespace plovern_lib::cloud

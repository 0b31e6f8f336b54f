#pragma once

// The window's uploads into the organisation's library: each under an id
// the window chose, with throttled progress reports and a cancel that can
// come at any moment (cancel_upload). A cancelled upload sends nothing
// more, not even the abandon of an upload in parts.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "assets/asset.h"
#include "desktop/remote/asset_uploads.h"
#include "desktop/tasks/cancel.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
struct Uploads;
namespace state {

using plovern_core::assets::Asset;

struct UploadFailure {
  enum class Reason : std::uint8_t {
    too_large,
    unreadable,
    unreachable,
    server_failed,
    refused,
    signed_out,
    cancelled
  };
  Reason reason = Reason::unreadable;
  // For `refused`, the refusal's sentence; for `unreachable`, the sentence
  // of an upload that went out with no answer, which the server may have
  // taken.
  std::string message;
  bool operator==(const UploadFailure&) const = default;
};
std::string_view reason_word(UploadFailure::Reason reason);

using UploadOutcome = std::expected<Asset, UploadFailure>;
// {"outcome": "added", "asset": …} or {"outcome": "failed", "failure": {"reason": …}}.
plovern_core::json::Json write_upload_outcome(const UploadOutcome& outcome);

struct UploadProgress {
  std::string upload;
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  bool operator==(const UploadProgress&) const = default;
};
using ProgressEmitter = std::function<void(const UploadProgress&)>;

// Passes on the first report, every report that reaches the total, and
// otherwise at most one each 100 ms of the given monotonic clock.
class ProgressThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  ProgressThrottle(std::string upload, std::uint64_t total, Clock clock, ProgressEmitter emit);
  void operator()(std::uint64_t sent);

 private:
  std::string upload_;
  std::uint64_t total_;
  Clock clock_;
  ProgressEmitter emit_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// One upload's place in the state's uploads: its signal, fired by
// cancel_upload, by a later registration of the same id, or at once when the
// id was cancelled before it registered. Ending it (or dropping it) removes
// the entry only while it is still this registration's.
class UploadRegistration {
 public:
  UploadRegistration(Uploads& uploads, std::string id);
  ~UploadRegistration();
  UploadRegistration(const UploadRegistration&) = delete;
  UploadRegistration& operator=(const UploadRegistration&) = delete;

  const std::string& id() const { return id_; }
  bool cancelled() const { return signal_->fired(); }
  std::stop_token token() const { return signal_->token(); }
  void end();

 private:
  Uploads& uploads_;
  std::string id_;
  std::shared_ptr<tasks::Cancel> signal_;
  bool ended_ = false;
};

// Adds the file for the window: the asset, or why not. Tells every view of
// the library on success.
UploadOutcome upload_asset_file(AppState& state, const UploadRegistration& registration, remote::assets::AssetToAdd file,
                                ProgressEmitter emit, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::UploadProgress> = [] {
  using T = plovern_lib::state::UploadProgress;
  return record<T>("plovern_lib::state::UploadProgress", closed, "", field("upload", &T::upload, required),
                   field("sent", &T::sent, required), field("total", &T::total, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::UploadProgress);
}  // namespace plovern_core::json

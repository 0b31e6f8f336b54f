#include "desktop/state/asset_uploads.h"

#include <cstdio>

#include "desktop/cloud/requests.h"
#include "desktop/state/app_state.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::UploadProgress);

namespace plovern_lib {

std::shared_ptr<tasks::Cancel> Uploads::begin_upload(const std::string& id) {
  auto signal = std::make_shared<tasks::Cancel>();
  std::shared_ptr<tasks::Cancel> replaced;
  {
    std::lock_guard guard(lock);
    if (cancelled.erase(id) > 0) {
      signal->fire();
      return signal;
    }
    auto& slot = signals[id];
    replaced = std::exchange(slot, signal);
  }
  if (replaced) replaced->fire();
  return signal;
}

void Uploads::end_upload(const std::string& id, const std::shared_ptr<tasks::Cancel>& mine) {
  std::lock_guard guard(lock);
  if (auto found = signals.find(id); found != signals.end() && found->second == mine) signals.erase(found);
}

namespace state {

namespace {

namespace ra = remote::assets;
using Reason = UploadFailure::Reason;

UploadFailure failure_of(AppState& state, const std::string& token, const ra::UploadError& error) {
  if (std::holds_alternative<ra::Unreadable>(error)) return {Reason::unreadable, {}};
  const auto& cloud_error = std::get<cloud::CloudError>(error);
  switch (cloud_error.kind) {
    case cloud::CloudErrorKind::signed_out:
      if (auto forgot = cloud::forget_session_if_current(*state.cloud, token); !forgot)
        std::fprintf(stderr, "%s\n", forgot.error().c_str());
      return {Reason::signed_out, {}};
    case cloud::CloudErrorKind::unreachable:
      // One that went out may still have been added: the window says so
      // rather than only that the server was not reached.
      return {Reason::unreachable, cloud::may_have_been_applied(cloud_error) ? cloud_error.text : std::string()};
    case cloud::CloudErrorKind::server_failed:
      return {Reason::server_failed, {}};
    case cloud::CloudErrorKind::not_found:
    case cloud::CloudErrorKind::conflict:
    case cloud::CloudErrorKind::refused:
      break;
  }
  return {Reason::refused, cloud_error.text};
}

}  // namespace

std::string_view reason_word(Reason reason) {
  switch (reason) {
    case Reason::too_large: return "too-large";
    case Reason::unreadable: return "unreadable";
    case Reason::unreachable: return "unreachable";
    case Reason::server_failed: return "server-failed";
    case Reason::refused: return "refused";
    case Reason::signed_out: return "signed-out";
    case Reason::cancelled: break;
  }
  return "cancelled";
}

plovern_core::json::Json write_upload_outcome(const UploadOutcome& outcome) {
  using plovern_core::json::Json;
  Json out = Json::object();
  if (outcome) {
    out["outcome"] = "added";
    out["asset"] = plovern_core::json::to_json(*outcome);
    return out;
  }
  Json failure = Json::object();
  failure["reason"] = reason_word(outcome.error().reason);
  if (outcome.error().reason == Reason::refused ||
      (outcome.error().reason == Reason::unreachable && !outcome.error().message.empty()))
    failure["message"] = outcome.error().message;
  out["outcome"] = "failed";
  out["failure"] = std::move(failure);
  return out;
}

ProgressThrottle::ProgressThrottle(std::string upload, std::uint64_t total, Clock clock, ProgressEmitter emit)
    : upload_(std::move(upload)), total_(total), clock_(std::move(clock)), emit_(std::move(emit)) {}

void ProgressThrottle::operator()(std::uint64_t sent) {
  const auto now = clock_();
  // A clock that went backwards measures no time passed.
  const bool due = !last_ || sent >= total_ || (now >= *last_ && now - *last_ >= std::chrono::milliseconds(100));
  if (!due) return;
  last_ = now;
  if (emit_) emit_(UploadProgress{upload_, sent, total_});
}

UploadRegistration::UploadRegistration(Uploads& uploads, std::string id)
    : uploads_(uploads), id_(std::move(id)), signal_(uploads.begin_upload(id_)) {}

UploadRegistration::~UploadRegistration() {
  end();
}

void UploadRegistration::end() {
  if (ended_) return;
  ended_ = true;
  uploads_.end_upload(id_, signal_);
}

UploadOutcome upload_asset_file(AppState& state, const UploadRegistration& registration, ra::AssetToAdd file,
                                ProgressEmitter emit, std::stop_token stop) {
  if (registration.cancelled()) return std::unexpected(UploadFailure{Reason::cancelled, {}});
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(UploadFailure{Reason::refused, std::move(session.error())});
  file.progress = ProgressThrottle(registration.id(), ra::upload_size(file.body), state.clocks.steady, std::move(emit));
  // Whichever comes first, the cancel or the caller's own stop, cuts the
  // request that is out.
  std::stop_source cut;
  std::stop_callback on_cancel(registration.token(), [&cut] { cut.request_stop(); });
  std::stop_callback on_stop(stop, [&cut] { cut.request_stop(); });
  auto created = ra::create_asset_record(*session, std::move(file), cut.get_token());
  if (!created) {
    if (registration.cancelled() || stop.stop_requested())
      return std::unexpected(UploadFailure{Reason::cancelled, {}});
    return std::unexpected(failure_of(state, session->token, created.error()));
  }
  state.notify_changed({Topic::assets});
  return std::move(*created);
}

}  // namespace state
}  // namespace plovern_lib

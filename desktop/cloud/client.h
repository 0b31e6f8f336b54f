#pragma once

// The shared cloud client: the connection and the signed-in account's
// session. Every cloud call copies the session out (require_org_session,
// require_token), sends without any lock held, and ends in
// forget_session_if_signed_out.

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/cloud/connection.h"
#include "desktop/cloud/session.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::cloud {

class CloudClient {
 public:
  // Loads the saved session from the store; one that cannot be read is
  // written to standard error as one line and the client starts without.
  CloudClient(std::shared_ptr<CloudConnection> connection, std::string device,
              std::unique_ptr<SessionStore> store);

  CloudConnection& connection() { return *connection_; }
  const std::shared_ptr<CloudConnection>& shared_connection() const { return connection_; }
  const std::string& device() const { return device_; }
  SessionStore& store() { return *store_; }

  // True while a session is held; read without the session lock.
  const std::shared_ptr<std::atomic<bool>>& signed_in() const { return signed_in_; }
  // This computer's data still has to move to the cloud.
  const std::shared_ptr<std::atomic<bool>>& moving() const { return moving_; }

  // A copy of the session, taken under the lock.
  std::optional<Saved> session() const;
  // Holds a new session (sign-in) and sets signed_in.
  void start_session(Saved session);

  // Runs f(held session) under the session lock. Only for the few steps that
  // must (saving the working org); never around a request.
  template <class F>
  auto with_session(F&& f) {
    std::lock_guard lock(mutex_);
    return f(session_);
  }

 private:
  std::shared_ptr<CloudConnection> connection_;
  std::string device_;
  std::unique_ptr<SessionStore> store_;
  std::shared_ptr<std::atomic<bool>> signed_in_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> moving_ = std::make_shared<std::atomic<bool>>(false);
  // Guards session_. Held across saving "session.json" when the working org
  // changes, so that the file and the session in memory agree; never held
  // across a request, and no other lock is taken inside it.
  mutable std::mutex mutex_;
  std::optional<Saved> session_;
};

// What an organisation call starts from: copies, owned by the caller.
struct OrgSession {
  std::string token;
  std::string org;
  std::shared_ptr<CloudClient> client;
};

// Fails with "You're signed out. Sign in again." or "Choose the org you work
// in first."; the token is checked first.
Result<OrgSession> require_org_session(const std::shared_ptr<CloudClient>& client);
Result<std::string> require_token(const CloudClient& client);

// Drops the session whatever it holds, clears signed_in and the store.
Result<void> forget_session(CloudClient& client);
// Drops it only while the held token is `token`: a late 401 for an old
// token never wipes a session made since. True when it was dropped.
Result<bool> forget_session_if_current(CloudClient& client, std::string_view token);

// The value, or the error's sentence. A SignedOut forgets the session first
// (if it is still the one with `token`), and the store's failure text, if
// any, is answered instead.
template <class T>
Result<T> forget_session_if_signed_out(CloudClient& client, std::string_view token,
                                                           std::expected<T, CloudError> outcome) {
  if (outcome) return std::move(*outcome);
  if (outcome.error().kind == CloudErrorKind::signed_out) {
    if (auto forgot = forget_session_if_current(client, token); !forgot)
      return std::unexpected(forgot.error());
  }
  return std::unexpected(std::move(outcome.error().text));
}

inline Result<void> forget_session_if_signed_out(
    CloudClient& client, std::string_view token, std::expected<void, CloudError> outcome) {
  if (outcome) return {};
  if (outcome.error().kind == CloudErrorKind::signed_out) {
    if (auto forgot = forget_session_if_current(client, token); !forgot)
      return std::unexpected(forgot.error());
  }
  return std::unexpected(std::move(outcome.error().text));
}

// Sends through send_shared_answer (20 s) and answers the status and body,
// shared with the callers of the same GET (as `sharing` says). `start`
// receives the moment before sending, for the shape failure's log.
// `secrets`: what the body carries that no failure may show (CloudRequest).
SharedOutcome send_json_request(CloudConnection& conn, Method method, std::string path,
                                std::optional<plovern_core::json::Json> body,
                                std::optional<std::string> token, Clock::time_point& start,
                                std::stop_token stop = {}, Secrets secrets = {},
                                Sharing sharing = Sharing::join);

// Reads an answer's body into T; a body that does not fit is ServerFailed
// "the server answered {} in an unexpected shape", logged "api-failed".
template <class T>
std::expected<T, CloudError> read_answer(const CloudConnection& conn, Method method, std::string_view path,
                                         Clock::time_point start, const CloudAnswer& answer) {
  auto read = plovern_core::json::from_text<T>(answer.body);
  if (read) return std::move(*read);
  CloudError error = CloudError::server_failed(unexpected_shape_sentence(answer.status));
  log_api_failed(conn, method, path, start, error);
  return std::unexpected(std::move(error));
}

// The JSON request every JSON call rests on.
template <class T>
std::expected<T, CloudError> decode_cloud_json(CloudConnection& conn, Method method, std::string path,
                                               std::optional<plovern_core::json::Json> body,
                                               std::optional<std::string> token, std::stop_token stop = {},
                                               Secrets secrets = {}, Sharing sharing = Sharing::join) {
  Clock::time_point start;
  const SharedOutcome answer = send_json_request(conn, method, path, std::move(body), std::move(token), start,
                                                 stop, std::move(secrets), sharing);
  if (!*answer) return std::unexpected(answer->error());
  // The text is read straight into the record; the body goes with this call.
  return read_answer<T>(conn, method, path, start, **answer);
}

// As decode_cloud_json, but a 204 gives none without reading the body.
template <class T>
std::expected<std::optional<T>, CloudError> decode_cloud_json_or_empty(
    CloudConnection& conn, Method method, std::string path, std::optional<plovern_core::json::Json> body,
    std::optional<std::string> token, std::stop_token stop = {}) {
  Clock::time_point start;
  const SharedOutcome answer =
      send_json_request(conn, method, path, std::move(body), std::move(token), start, stop);
  if (!*answer) return std::unexpected(answer->error());
  if ((*answer)->status == 204) return std::optional<T>{};
  auto read = read_answer<T>(conn, method, path, start, **answer);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::optional<T>(std::move(*read));
}

// Sends and drops the answer's body: 2xx is success; another status that is
// not already a refusal (1xx, 3xx, 600+) is mapped by map_refusal.
std::expected<void, CloudError> send_without_answer(CloudConnection& conn, Method method, std::string path,
                                                    std::optional<plovern_core::json::Json> body,
                                                    std::optional<std::string> token,
                                                    std::stop_token stop = {}, Secrets secrets = {});

}  // namespace plovern_lib::cloud

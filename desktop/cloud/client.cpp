/*
 * Holds the signed-in session in memory, loads and clears its saved copy through a store, and
 * builds the JSON requests that go out on the connection. A call first copies the token, and the
 * org where it needs one, then sends with those copies, so a change of session cannot alter a
 * request under way. When an answer says the token is no longer good, the token it was sent with
 * is compared with the held one before anything is dropped. The mutex guards the session, while
 * the atomic flag can be read without it.
 */
#include "desktop/cloud/client.h"

#include <cstdio>

#include "desktop/result.h"

namespace plovern_lib::cloud {

CloudClient::CloudClient(std::shared_ptr<CloudConnection> connection, std::string device,
                         std::unique_ptr<SessionStore> store)
    : connection_(std::move(connection)), device_(std::move(device)), store_(std::move(store)) {
  // A null store is replaced here, so store() can dereference store_ without a check.
  if (!store_) store_ = std::make_unique<MemorySessionStore>();
  auto loaded = store_->load();
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error().c_str());
  } else if (*loaded) {
    // The first star opens the Result and the second the optional inside it; a store that loads
    // but holds nothing leaves the client signed out without a message.
    session_ = std::move(**loaded);
    signed_in_->store(true);
  }
}

std::optional<Saved> CloudClient::session() const {
  std::lock_guard lock(mutex_);
  return session_;
}

// Changes memory and the flag but does not write to the store, so a caller that wants the session
// to last must save it separately.
void CloudClient::start_session(Saved session) {
  {
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
  }
  signed_in_->store(true);
}

Result<OrgSession> require_org_session(const std::shared_ptr<CloudClient>& client) {
  auto copy = client->with_session(
      [](const std::optional<Saved>& s) -> Result<std::pair<std::string, std::string>> {
        if (!s) return std::unexpected(std::string(signed_out_sentence));
        // An empty org id is no org: it must never reach a path.
        if (!s->org || s->org->empty()) return std::unexpected(std::string(no_org_sentence));
        return std::pair{s->token, *s->org};
      });
  if (!copy) return std::unexpected(std::move(copy.error()));
  // The shared pointer keeps the client alive for as long as the call that uses these copies.
  return OrgSession{std::move(copy->first), std::move(copy->second), client};
}

Result<std::string> require_token(const CloudClient& client) {
  auto s = client.session();
  if (!s) return std::unexpected(std::string(signed_out_sentence));
  return std::move(s->token);
}

// Memory and the flag are cleared before the store, so a store failure is returned with the client
// already signed out.
Result<void> forget_session(CloudClient& client) {
  client.with_session([](std::optional<Saved>& s) { s.reset(); });
  client.signed_in()->store(false);
  return client.store().clear();
}

Result<bool> forget_session_if_current(CloudClient& client, std::string_view token) {
  // The saved file is cleared under the lock too, so a session saved by a
  // sign-in that races this late 401 is never the one removed.
  return client.with_session([&](std::optional<Saved>& s) -> Result<bool> {
    // With "new-token" held, a 401 for an older token answers false, which is not an error. The
    // mutex is not recursive, so nothing called in here may use session() or with_session.
    if (!s || s->token != token) return false;
    s.reset();
    client.signed_in()->store(false);
    if (auto cleared = client.store().clear(); !cleared) return std::unexpected(cleared.error());
    return true;
  });
}

namespace {

CloudRequest json_request(CloudConnection& conn, Method method, std::string path,
                          std::optional<plovern_core::json::Json> body, std::optional<std::string> token,
                          Secrets secrets, Sharing sharing = Sharing::join) {
  return CloudRequest{.body = std::move(body),
                      .timeout = conn.http().settings().json_timeout,
                      .method = method,
                      .path = std::move(path),
                      .token = std::move(token),
                      .secrets = std::move(secrets),
                      .sharing = sharing};
}

}  // namespace

SharedOutcome send_json_request(CloudConnection& conn, Method method, std::string path,
                                std::optional<plovern_core::json::Json> body,
                                std::optional<std::string> token, Clock::time_point& start,
                                std::stop_token stop, Secrets secrets, Sharing sharing) {
  // Taken before the request is built and sent, so a later shape failure is timed over the whole
  // exchange, repeats included.
  start = conn.now();
  const auto request = json_request(conn, method, std::move(path), std::move(body), std::move(token),
                                    std::move(secrets), sharing);
  return send_shared_answer(conn, request, stop);
}

std::expected<void, CloudError> send_without_answer(CloudConnection& conn, Method method, std::string path,
                                                    std::optional<plovern_core::json::Json> body,
                                                    std::optional<std::string> token, std::stop_token stop,
                                                    Secrets secrets) {
  const auto request =
      json_request(conn, method, std::move(path), std::move(body), std::move(token), std::move(secrets));
  const SharedOutcome shared = send_shared_answer(conn, request, stop);
  // This refers into the shared outcome, so shared must stay in scope until the last use of
  // answer.
  const Outcome& answer = *shared;
  if (!answer) return std::unexpected(answer.error());
  // A 204 succeeds here, while a 302 goes on to map_refusal although the send itself did not fail.
  if (answer->status >= 200 && answer->status <= 299) return {};
  return std::unexpected(map_refusal(answer->status, answer->body, secrets_of(request)));
}

}  // namespace plovern_lib::cloud

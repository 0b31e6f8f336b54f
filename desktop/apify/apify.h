#pragma once

// The one client of Apify's REST API (version 2): start an actor run, wait
// for it to finish, read its default dataset. It knows nothing of leads,
// budgets or the cloud server; it sends what its caller gives and answers
// Apify's records. The token travels only in an `Authorization: Bearer`
// header, never in an address or a failure text.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/cloud/secrets.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::cloud {
class HttpClient;
}

namespace plovern_lib::apify {

using plovern_core::json::Json;

// The whole exchange of any one request.
inline constexpr std::chrono::seconds request_timeout{90};

// One actor run as Apify reports it. "SUCCEEDED", "FAILED", "TIMED-OUT" and
// "ABORTED" (exactly, case included) are final; any other status is not.
struct ActorRun {
  std::string id;
  std::string status;
  std::string default_dataset_id;
  // What Apify has charged for it so far, in US dollars.
  std::optional<double> usage_total_usd;
  bool operator==(const ActorRun&) const = default;
};

bool is_final_status(std::string_view status);

struct ApifyError {
  // No connection, TLS, the time-out, an unreadable body, or an answer that
  // is not the JSON expected; `error` is the HTTP layer's text, or the
  // reader's with the token cut from what it quotes of the answer.
  struct Unreachable {
    std::string error;
    bool operator==(const Unreachable&) const = default;
  };
  // A status outside 200 to 299, with the answer's body.
  struct Answered {
    std::uint16_t status = 0;
    std::string body;
    bool operator==(const Answered&) const = default;
  };
  // A final status other than "SUCCEEDED"; the caller makes this one.
  struct Ended {
    std::string status;
    bool operator==(const Ended&) const = default;
  };
  // The waiting rounds ran out first.
  struct NotFinished {
    bool operator==(const NotFinished&) const = default;
  };
  std::variant<Unreachable, Answered, Ended, NotFinished> value;
  bool operator==(const ApifyError&) const = default;
};

// The handle every operation takes. Immutable once built, so the tasks of a
// run share one; the HTTP client under it is safe to use from many threads.
class ApifyClient {
 public:
  // `base` is the API's version-2 root without a final slash; `timeout` is
  // sent as each run's time-out (whole seconds) and sets the waiting rounds.
  ApifyClient(std::string base, std::string token, std::chrono::seconds timeout,
              std::shared_ptr<cloud::HttpClient> http = nullptr);

  const std::string& base() const { return base_; }
  std::chrono::seconds timeout() const { return timeout_; }
  // How many waiting requests wait_for_actor_run may send: 6 for 300 s.
  std::uint32_t waiting_rounds() const;

  // Internal: one exchange. `path` is built from segments, query included.
  std::expected<std::string, ApifyError> send(std::string_view method, std::string_view path,
                                              std::optional<std::string> body, std::stop_token stop) const;
  // Internal: what every request carries that no failure text may show,
  // whatever Apify answers: the token.
  cloud::Secrets secrets() const { return {token_}; }

 private:
  std::string base_;
  std::string token_;
  std::chrono::seconds timeout_;
  std::shared_ptr<cloud::HttpClient> http_;
};

// POST /acts/{actor}/runs with the input as the body; the actor id's "/"
// travel as "~". `max_charge_usd` is sent only when given.
std::expected<ActorRun, ApifyError> start_actor_run(const ApifyClient& client, std::string_view actor,
                                                    const Json& input, std::uint32_t max_items,
                                                    std::optional<double> max_charge_usd,
                                                    std::stop_token stop = {});

// The run once its status is final, asking GET /actor-runs/{id} with
// waitForFinish=60 at most waiting_rounds() times; NotFinished after that.
std::expected<ActorRun, ApifyError> wait_for_actor_run(const ApifyClient& client, ActorRun run,
                                                       std::stop_token stop = {});

// GET /datasets/{id}/items?clean=true&format=json: the items in order.
std::expected<std::vector<Json>, ApifyError> fetch_dataset_items(const ApifyClient& client,
                                                                 std::string_view dataset_id,
                                                                 std::stop_token stop = {});

// The sentence the user sees ("Apify rejected the API token (401)").
std::string describe_apify_error(const ApifyError& error);

// Readers of a 2xx answer's body: an envelope's run, a dataset's items.
Result<ActorRun> read_actor_run_answer(std::string_view body);
Result<std::vector<Json>> read_dataset_answer(std::string_view body);

// The actor id as one path segment: "harvestapi/linkedin-profile-posts"
// becomes "harvestapi~linkedin-profile-posts".
std::string actor_segment(std::string_view actor);

// The API's address: the build setting, or in a development build
// PLOVERN_APIFY_URL when set; no final slash.
std::string apify_base_url();

}  // namespace plovern_lib::apify

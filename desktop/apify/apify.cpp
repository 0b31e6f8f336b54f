/*
 * Runs actors on Apify over HTTP and reads back what they produced. The usual path is
 * start_actor_run, then wait_for_actor_run with the run it gave, then fetch_dataset_items with
 * that run's dataset id. All three go through ApifyClient::send, which adds the token and turns
 * transport failures and refusals into an ApifyError; JSON that can't be read becomes one
 * afterwards. A run that comes back from waiting may have failed, so the caller must look at its
 * status before reading items.
 */
#include "desktop/apify/apify.h"

#include <fmt/format.h>

#include "desktop/cloud/connection.h"
#include "desktop/cloud/error.h"
#include "desktop/cloud/http.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/secrets.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "json/messages.h"
#include "json/record.h"
#include "plovern/build_settings.h"
#include "unicode/characters.h"
#include "unicode/unicode.h"

namespace plovern_lib::apify {

namespace {

// Apify's wrapper around one record; its other members are ignored.
template <class T>
struct Envelope {
  T data;
};

// A refusal's body can be any bytes, so it is decoded and encoded again before it becomes part of
// an error.
std::string lossy_text(std::string_view bytes) {
  return plovern_core::unicode::encode(plovern_core::unicode::decode(bytes));
}

}  // namespace

}  // namespace plovern_lib::apify

namespace plovern_core::json {
// These descriptions must come before the first from_text call that uses them, which is why the
// namespace is left and entered again around them.
template <>
inline constexpr auto description<plovern_lib::apify::ActorRun> = [] {
  using T = plovern_lib::apify::ActorRun;
  // Only the usage may be missing or null, leaving usage_total_usd empty; an answer without one of
  // the other three fields is a reading failure.
  return record<T>("plovern_lib::apify::ActorRun", json::open.no_array_form(), "",
                   field("id", &T::id, json::required), field("status", &T::status, json::required),
                   field("defaultDatasetId", &T::default_dataset_id, json::required),
                   field("usageTotalUsd", &T::usage_total_usd, json::optional));
}();
template <>
inline constexpr auto description<plovern_lib::apify::Envelope<plovern_lib::apify::ActorRun>> = [] {
  using T = plovern_lib::apify::Envelope<plovern_lib::apify::ActorRun>;
  return record<T>("plovern_lib::apify::Envelope", json::open.no_array_form(), "",
                   field("data", &T::data, json::required));
}();
}  // namespace plovern_core::json

namespace plovern_lib::apify {

// A status not listed here, even one differing only in case, keeps wait_for_actor_run asking until
// its rounds run out.
bool is_final_status(std::string_view status) {
  return status == "SUCCEEDED" || status == "FAILED" || status == "TIMED-OUT" || status == "ABORTED";
}

ApifyClient::ApifyClient(std::string base, std::string token, std::chrono::seconds timeout,
                         std::shared_ptr<cloud::HttpClient> http)
    : base_(std::move(base)), token_(std::move(token)), timeout_(timeout), http_(std::move(http)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  // A caller may hand in an HTTP client to share; without one this client makes its own.
  if (!http_) {
    // Only each request's own time-out bounds it, the connection included.
    cloud::HttpSettings settings;
    settings.connect_timeout = request_timeout;
    http_ = std::make_shared<cloud::HttpClient>(settings);
  }
}

// One round per full minute plus one for the rest: 300 s gives 300 / 60 + 1 = 6, and 59 s gives 1.
// A negative time-out counts as 0, so there is at least one round.
std::uint32_t ApifyClient::waiting_rounds() const {
  const auto seconds = timeout_.count() < 0 ? 0 : timeout_.count();
  return static_cast<std::uint32_t>(seconds / 60 + 1);
}

std::expected<std::string, ApifyError> ApifyClient::send(std::string_view method, std::string_view path,
                                                         std::optional<std::string> body,
                                                         std::stop_token stop) const {
  // A token that could end the header line is never sent (and never shown).
  if (!cloud::safe_header_value(token_))
    return std::unexpected(ApifyError{ApifyError::Unreachable{"the API token can't be sent as it stands"}});
  cloud::HttpRequest request;
  request.method = std::string(method);
  request.url = base_ + std::string(path);
  request.timeout = request_timeout;
  request.headers.emplace_back("Authorization", "Bearer " + token_);
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
  }
  auto response = http_->perform(request, stop);
  if (!response) {
    // A refusal whose body broke off is still a refusal, with no text.
    const auto& failure = response.error();
    // The status decides what a broken exchange means. A 500 cut off in its body is reported as
    // Answered with empty text, but a 201 cut off the same way falls through to Unreachable, since
    // its result was lost. A stopped request is also Unreachable, whatever status had come.
    if (failure.after_headers && !failure.stopped && (failure.status < 200 || failure.status > 299))
      return std::unexpected(ApifyError{ApifyError::Answered{failure.status, {}}});
    return std::unexpected(ApifyError{ApifyError::Unreachable{failure.text}});
  }
  // The secrets are cut before the body enters the error, so whoever shows or logs it later
  // needn't do so.
  if (response->status < 200 || response->status > 299)
    return std::unexpected(ApifyError{
        ApifyError::Answered{response->status, cloud::without_secrets(lossy_text(response->body), secrets())}});
  // A successful body is returned as it came, with no secrets cut. A failure to read it must go
  // through undecodable, as the reader's message may quote it.
  return std::move(response->body);
}

namespace {

// The failure of an answer, or of an id from one, that is not what was
// expected. A reader's `why` may quote the answer, which may quote the
// request: the `secrets` it carried are cut.
ApifyError undecodable(std::string_view why, const cloud::Secrets& secrets) {
  return ApifyError{ApifyError::Unreachable{
      fmt::format("the answer is not the JSON expected ({})", cloud::shown_reading_error(why, secrets))}};
}

// Takes the outcome of send directly: its error passes through unchanged, and only a body that
// can't be read gets a new one.
std::expected<ActorRun, ApifyError> run_from(const ApifyClient& client,
                                             std::expected<std::string, ApifyError> body) {
  if (!body) return std::unexpected(std::move(body.error()));
  auto run = read_actor_run_answer(*body);
  if (!run) return std::unexpected(undecodable(run.error(), client.secrets()));
  return std::move(*run);
}

}  // namespace

std::string actor_segment(std::string_view actor) {
  // Each part of the id stands as a segment of its own, joined by "~" as
  // Apify writes "user/actor" in a path.
  std::string out;
  // For "a/b" the first pass adds "a" and "~" and moves start to 2; the second finds no slash,
  // adds "b" and ends. In that last pass the length is far too large, which substr cuts to what is
  // left. An id ending in "/" leaves start at the very end, which substr still allows.
  for (std::size_t start = 0;;) {
    const auto slash = actor.find('/', start);
    out += cloud::encode_path_segment(actor.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    out += '~';
    start = slash + 1;
  }
  return out;
}

Result<ActorRun> read_actor_run_answer(std::string_view body) {
  auto envelope = plovern_core::json::from_text<Envelope<ActorRun>>(body);
  if (!envelope) return std::unexpected(std::move(envelope.error()));
  return std::move(envelope->data);
}

// The body must be a bare array; an object holding the items is refused.
Result<std::vector<Json>> read_dataset_answer(std::string_view body) {
  return plovern_core::json::from_text<std::vector<Json>>(body);
}

std::expected<ActorRun, ApifyError> start_actor_run(const ApifyClient& client, std::string_view actor,
                                                    const Json& input, std::uint32_t max_items,
                                                    std::optional<double> max_charge_usd,
                                                    std::stop_token stop) {
  // Left empty, the limit drops its key from the query altogether, so no charge limit is sent. A
  // limit of 0.0105 travels as "0%2E0105".
  std::optional<std::string> limit;
  if (max_charge_usd) limit = plovern_core::json::plain_decimal(*max_charge_usd);
  const std::string path = cloud::build_query_string("/acts/" + actor_segment(actor) + "/runs",
                                                     {{"timeout", std::to_string(client.timeout().count())},
                                                      {"maxItems", std::to_string(max_items)},
                                                      {"maxTotalChargeUsd", std::move(limit)}});
  return run_from(client, client.send("POST", path, plovern_core::json::dump(input), stop));
}

std::expected<ActorRun, ApifyError> wait_for_actor_run(const ApifyClient& client, ActorRun run,
                                                       std::stop_token stop) {
  const std::uint32_t rounds = client.waiting_rounds();
  // There is no pause between rounds because Apify itself holds the request for up to 60 seconds,
  // well inside the 90 of request_timeout. The status is checked before asking, so a run that is
  // already final costs no request.
  for (std::uint32_t round = 0; round < rounds; ++round) {
    if (is_final_status(run.status)) return run;
    auto path = cloud::PathBuilder().word("actor-runs").id(run.id).query("waitForFinish", "60").build();
    // The id came from an answer, so one that can't stand as a path segment, such as "..", is
    // reported like an unreadable answer and nothing is sent.
    if (!path) return std::unexpected(undecodable("the run has no usable id", client.secrets()));
    auto next = run_from(client, client.send("GET", *path, std::nullopt, stop));
    if (!next) return std::unexpected(std::move(next.error()));
    run = std::move(*next);
  }
  // The loop ends without looking at its last answer; without this check a run that became final
  // in the last round would be reported as NotFinished.
  if (is_final_status(run.status)) return run;
  return std::unexpected(ApifyError{ApifyError::NotFinished{}});
}

std::expected<std::vector<Json>, ApifyError> fetch_dataset_items(const ApifyClient& client,
                                                                 std::string_view dataset_id,
                                                                 std::stop_token stop) {
  // One request asks for the whole dataset, with no paging, so all items are held in memory
  // together.
  auto path = cloud::PathBuilder()
                  .word("datasets")
                  .id(dataset_id)
                  .word("items")
                  .query("clean", "true")
                  .query("format", "json")
                  .build();
  if (!path) return std::unexpected(undecodable("the dataset has no usable id", client.secrets()));
  auto body = client.send("GET", *path, std::nullopt, stop);
  if (!body) return std::unexpected(std::move(body.error()));
  auto items = read_dataset_answer(*body);
  if (!items) return std::unexpected(undecodable(items.error(), client.secrets()));
  return std::move(*items);
}

std::string describe_apify_error(const ApifyError& error) {
  // One overload per alternative of ApifyError: std::visit won't compile if a new alternative is
  // added without its sentence here.
  struct Describe {
    std::string operator()(const ApifyError::Unreachable& e) const {
      return fmt::format("could not reach Apify: {}", e.error);
    }
    std::string operator()(const ApifyError::Answered& e) const {
      if (e.status == 401) return "Apify rejected the API token (401)";
      if (e.status == 402) return "the Apify account is out of credit (402)";
      // Cuts by characters, not bytes, so a long body can't end in half of a multi-byte character.
      return fmt::format("Apify answered {}: {}", e.status, plovern_core::unicode::first_chars(e.body, 200));
    }
    std::string operator()(const ApifyError::Ended& e) const {
      return fmt::format("the actor run ended as {}", e.status);
    }
    std::string operator()(const ApifyError::NotFinished&) const {
      return "the actor run did not finish in time";
    }
  };
  return std::visit(Describe{}, error.value);
}

std::string apify_base_url() {
  return platform::peer_base_url(build::apify_url, "PLOVERN_APIFY_URL");
}

}  // namespace plovern_lib::apify

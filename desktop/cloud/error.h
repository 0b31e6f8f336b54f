#pragma once

// The one error of every cloud call, and the reading of a refused answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/secrets.h"

namespace plovern_lib::cloud {

// Variants in the order the request log's table uses.
enum class CloudErrorKind : std::uint8_t {
  signed_out,
  not_found,
  conflict,
  refused,
  unreachable,
  server_failed
};

// Of a save stopped on its way (the quit, or its caller's stop where it is
// not carried on): whether any of it had gone out. Told in its log line in
// place of a refusal label, since it was neither refused nor unreachable.
enum class StoppedSave : std::uint8_t { no, before_sending, after_sending };

struct CloudError {
  CloudErrorKind kind = CloudErrorKind::server_failed;
  // Exactly what the user sees.
  std::string text;
  StoppedSave stopped = StoppedSave::no;

  const std::string& sentence() const { return text; }
  bool operator==(const CloudError&) const = default;

  static CloudError signed_out(std::string t) { return {CloudErrorKind::signed_out, std::move(t)}; }
  static CloudError not_found(std::string t) { return {CloudErrorKind::not_found, std::move(t)}; }
  static CloudError conflict(std::string t) { return {CloudErrorKind::conflict, std::move(t)}; }
  static CloudError refused(std::string t) { return {CloudErrorKind::refused, std::move(t)}; }
  static CloudError server_failed(std::string t) { return {CloudErrorKind::server_failed, std::move(t)}; }
  // "Plovern couldn't reach its server, check your connection: " + why.
  static CloudError unreachable(std::string_view why);
};

inline constexpr std::string_view signed_out_sentence = "You're signed out. Sign in again.";
inline constexpr std::string_view no_org_sentence = "Choose the org you work in first.";

// The log label of a variant ("signed-out", "not-found", "conflict", "said",
// "unreachable", "unavailable").
std::string_view log_label(CloudErrorKind kind);

// "Plovern's server failed (404). Try again."
std::string server_failed_sentence(std::uint16_t status);
// "the server answered 200 OK in an unexpected shape"
std::string unexpected_shape_sentence(std::uint16_t status);
// A reader's description of an answer it could not read, as a failure
// sentence may show it: the description may quote what it found there, so
// the `secrets` of the request that got the answer are cut from it. Every
// sentence made of a reading error takes the description from here.
std::string shown_reading_error(std::string_view reading_error, const Secrets& secrets);
// "the server answered in an unexpected shape (...)", for a reader of an
// already parsed answer: the reading error as shown_reading_error shows it.
std::string unexpected_shape_sentence(std::string_view reading_error, const Secrets& secrets);
// "the server's answer was cut short (...)"
std::string cut_short_sentence(std::string_view why);

// The sentence a refused answer's body holds for the user ({"error": "..."}),
// as the server wrote it, or none when the body holds none.
std::optional<std::string> refusal_sentence(std::string_view body);

// A refused answer's status and body as the error the caller gets, the
// request's `secrets` (the bearer token it sent among them) and every bearer
// value cut from the server's sentence, as without_secrets does.
CloudError map_refusal(std::uint16_t status, std::string_view body, const Secrets& secrets);

// The standard reason phrase of a status ("Not Found"), or empty when the
// code has none. HTTP/2 sends no phrase, so it always comes from here.
std::string_view reason_phrase(std::uint16_t status);
// "404 Not Found", or "599 <unknown status code>".
std::string status_with_reason(std::uint16_t status);

}  // namespace plovern_lib::cloud

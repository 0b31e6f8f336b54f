/*
 * Turns a refused answer into the CloudError its caller gets, and builds the sentences, log labels
 * and status phrases used for failures. map_refusal does the main work: it reads the server's
 * sentence from the body, cuts the request's secrets from it, and lets the status choose the
 * variant. The Refusal record and its description tell the JSON reader what such a body looks
 * like. The rest are small functions without shared state.
 */
#include "desktop/cloud/error.h"

#include <fmt/format.h>

#include "desktop/cloud/secrets.h"
#include "json/record.h"

namespace plovern_lib::cloud {

namespace {
// The body of a refused request: the sentence the server wants shown.
struct Refusal {
  // Described as required below, so a body without it doesn't read as a Refusal and counts as
  // having no sentence.
  std::string error;
};
}  // namespace

}  // namespace plovern_lib::cloud

namespace plovern_core::json {
// The cloud namespace is closed and reopened around this so that the specialization stands in the
// namespace of the JSON library. It has to come before refusal_sentence, which reads a Refusal
// from text.
template <>
inline constexpr auto description<plovern_lib::cloud::Refusal> = record<plovern_lib::cloud::Refusal>(
    "plovern_lib::cloud::Refusal", json::open, "The body of a refused request.",
    field("error", &plovern_lib::cloud::Refusal::error, json::required,
          "The sentence the server wants shown."));
}  // namespace plovern_core::json

namespace plovern_lib::cloud {

// Keep the reason at the very end: may_have_been_applied recognizes a request that went out by how
// this text ends.
CloudError CloudError::unreachable(std::string_view why) {
  return {CloudErrorKind::unreachable,
          fmt::format("Plovern couldn't reach its server, check your connection: {}", why)};
}

// Two labels differ from their enumerators: refused is logged as "said" and server_failed as
// "unavailable". A search of the log has to use the label.
std::string_view log_label(CloudErrorKind kind) {
  switch (kind) {
    case CloudErrorKind::signed_out:
      return "signed-out";
    case CloudErrorKind::not_found:
      return "not-found";
    case CloudErrorKind::conflict:
      return "conflict";
    case CloudErrorKind::refused:
      return "said";
    case CloudErrorKind::unreachable:
      return "unreachable";
    case CloudErrorKind::server_failed:
      return "unavailable";
  }
  // A value outside the enumerators is labelled like a server failure.
  return "unavailable";
}

// map_refusal falls back to this when the body holds no sentence, so a bare 503 reads "Plovern's
// server failed (503). Try again."
std::string server_failed_sentence(std::uint16_t status) {
  return fmt::format("Plovern's server failed ({}). Try again.", status);
}

std::string unexpected_shape_sentence(std::uint16_t status) {
  return fmt::format("the server answered {} in an unexpected shape", status_with_reason(status));
}

std::string shown_reading_error(std::string_view reading_error, const Secrets& secrets) {
  return without_secrets(reading_error, secrets);
}

// Unlike the overload that takes a status, this one quotes text that may come from the answer, so
// it needs the secrets to cut.
std::string unexpected_shape_sentence(std::string_view reading_error, const Secrets& secrets) {
  return fmt::format("the server answered in an unexpected shape ({})",
                     shown_reading_error(reading_error, secrets));
}

std::string cut_short_sentence(std::string_view why) {
  return fmt::format("the server's answer was cut short ({})", why);
}

// A body that isn't JSON, such as a proxy's HTML error page, gives none rather than an error. The
// secrets are still in the sentence returned; map_refusal cuts them, and any other caller that
// shows or logs it must do so too.
std::optional<std::string> refusal_sentence(std::string_view body) {
  auto refusal = plovern_core::json::from_text<Refusal>(body);
  if (!refusal) return std::nullopt;
  return std::move(refusal->error);
}

CloudError map_refusal(std::uint16_t status, std::string_view body, const Secrets& secrets) {
  auto refusal = refusal_sentence(body);
  // Cut before the status is looked at, so that no branch below can pass on the raw sentence.
  if (refusal) refusal = without_secrets(*refusal, secrets);
  // Tested before the missing sentence, so a 401 means signed out whatever its body holds;
  // signed_out_sentence stands in when the body has none.
  if (status == 401) return CloudError::signed_out(refusal ? *refusal : std::string(signed_out_sentence));
  // This comes before 404 and 409 are told apart, so those become not_found and conflict only with
  // a readable sentence. A 404 with an HTML body ends as server_failed, and a GET that got it is
  // then repeated.
  if (!refusal) return CloudError::server_failed(server_failed_sentence(status));
  if (status == 404) return CloudError::not_found(std::move(*refusal));
  if (status == 409) return CloudError::conflict(std::move(*refusal));
  // Takes the rest of the 4xx range: a 422 with a sentence is refused, while a 500 with one falls
  // through to server_failed and keeps the server's own words.
  if (status >= 400 && status <= 499) return CloudError::refused(std::move(*refusal));
  return CloudError::server_failed(std::move(*refusal));
}

// The views point to string literals, so they stay valid for the whole run and may be kept.
std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 103:
      return "Early Hints";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      // Empty marks a code without an entry, such as 306 or 599; status_with_reason tests for it.
      return {};
  }
}

// A known code gives "503 Service Unavailable". An unlisted one gets a marker, as in "306 <unknown
// status code>", so the text never ends in a bare number and a space.
std::string status_with_reason(std::uint16_t status) {
  const auto phrase = reason_phrase(status);
  return phrase.empty() ? fmt::format("{} <unknown status code>", status)
                        : fmt::format("{} {}", status, phrase);
}

}  // namespace plovern_lib::cloud

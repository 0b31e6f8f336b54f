/*
 * Models updating as a variant with one struct per state, so a version exists just in the states
 * that have one, and errors as a kind plus text. The JSON descriptions at the end map each state
 * to a tag and its fields. A check moves the state from unknown to current, or through downloading
 * to ready; an install moves it on to installing, and back to ready if it fails.
 */
#pragma once

// Where updating stands (`updates::Update`) and why an update operation did
// not do what was asked (`UpdateError`).

#include <cstdint>
#include <string>
#include <variant>

#include "desktop/cloud/topics.h"
#include "json/describe.h"

namespace plovern_lib::updates {

namespace states {
// The states without fields still define equality, because comparing two variants needs it for
// every alternative. Two values of such a state are equal.
struct Off {
  bool operator==(const Off&) const = default;
};
// Both the starting state and the one a failed check or download falls back to. A later check
// starts from the manifest again.
struct Unknown {
  bool operator==(const Unknown&) const = default;
};
// Set when the manifest offers nothing newer, which includes a manifest older than this copy.
struct Current {
  bool operator==(const Current&) const = default;
};
struct Downloading {
  std::string version;
  bool operator==(const Downloading&) const = default;
};
// Two Ready values with different versions are unequal, so a change of version alone counts as a
// change of state.
struct Ready {
  std::string version;
  bool operator==(const Ready&) const = default;
};
// After a successful install the state stays here until the process ends; a failed one returns to
// Ready with the same version.
struct Installing {
  std::string version;
  bool operator==(const Installing&) const = default;
};
}  // namespace states

// The order of the alternatives matters: state_name uses the index to look up its text, so index 4
// must stay Ready. A default-constructed Update is Off, the first alternative.
struct Update : std::variant<states::Off, states::Unknown, states::Current, states::Downloading,
                             states::Ready, states::Installing> {
  using variant::variant;
};

// The state's tag as its JSON text ("ready").
std::string state_name(const Update& update);

// Equality covers the text too, so two failures with different reasons differ. The factories below
// leave the text empty for the kinds whose sentence is fixed.
struct UpdateError {
  enum class Kind : std::uint8_t { off, up_to_date, installing, failed } kind = Kind::failed;
  // For `failed`: the updater component's text.
  std::string text;
  bool operator==(const UpdateError&) const = default;

  static UpdateError off() { return {Kind::off, {}}; }
  static UpdateError up_to_date() { return {Kind::up_to_date, {}}; }
  static UpdateError installing() { return {Kind::installing, {}}; }
  static UpdateError failed(std::string why) { return {Kind::failed, std::move(why)}; }
};

// The sentence a caller shows the user.
std::string describe_update(const UpdateError& error);

// The change kind the notifier names "update".
inline constexpr cloud::Topic update_change_kind = cloud::Topic::update;

}  // namespace plovern_lib::updates

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::updates::states::Downloading> =
    record<plovern_lib::updates::states::Downloading>(
        "plovern_lib::updates::Downloading", closed, "",
        field("version", &plovern_lib::updates::states::Downloading::version, required));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::updates::states::Downloading);
template <>
inline constexpr auto description<plovern_lib::updates::states::Ready> =
    record<plovern_lib::updates::states::Ready>("plovern_lib::updates::Ready", closed, "",
                                                field("version",
                                                      &plovern_lib::updates::states::Ready::version,
                                                      required));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::updates::states::Ready);
template <>
inline constexpr auto description<plovern_lib::updates::states::Installing> =
    record<plovern_lib::updates::states::Installing>("plovern_lib::updates::Installing", closed, "",
                                                     field("version",
                                                           &plovern_lib::updates::states::Installing::version,
                                                           required));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::updates::states::Installing);
// The tag sits under "state" beside the state's own fields. Each tag must match the entry for the
// same state in state_name, which keeps its own list.
template <>
inline constexpr auto description<plovern_lib::updates::Update> = tagged_union<plovern_lib::updates::Update>(
    "plovern_lib::updates::Update", "state", closed,
    "Where updating stands, as the window and `get_status` show it:\n"
    "`{ \"state\": \"ready\", \"version\": \"1.2.0\" }`.",
    unit<plovern_lib::updates::states::Off>("off", "This copy does not update itself: the dev build."),
    unit<plovern_lib::updates::states::Unknown>(
        "unknown", "Not known yet: not checked since the app started, or the last check failed (offline)."),
    unit<plovern_lib::updates::states::Current>("current", "This copy is the latest release."),
    variant<plovern_lib::updates::states::Downloading>(
        "downloading", "A newer release is out, being downloaded in the background."),
    variant<plovern_lib::updates::states::Ready>(
        "ready",
        "Downloaded and its signature checked: it installs itself at the next quiet moment, or now\n"
        "when the user asks."),
    variant<plovern_lib::updates::states::Installing>("installing",
                                                      "Being installed; the app restarts when it is done."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::updates::Update);
}  // namespace plovern_core::json

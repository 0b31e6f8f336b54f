/*
 * Defines the records of a transcript as plain structs and gives each a compile-time description
 * that ties its members to JSON names, from which its codec and schema follow. A Transcript holds
 * attempts; an Attempt holds its steps, an optional End and the raw messages. The descriptions are
 * written by hand beside the structs, so a new member reaches the JSON only once it has a field
 * there. Each description stands before those of the records that hold it.
 */
#pragma once

// A proposal's transcript as people read it: what Claude Code was given, and
// per attempt the model, the steps it took and how it ended, beside every
// message it streamed. Built whole from the stored transcript and dropped
// once written.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::transcript {

using plovern_core::json::Json;

// The JSON words are set in the description below, so renaming a value here leaves the written
// text alone, while a new value needs a word there.
enum class Outcome { accepted, refused, failed };

namespace steps {
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
// Same shape as Text but a type of its own, so that the type a Step holds is enough to tell its
// kind.
struct Thinking {
  std::string text;
  bool operator==(const Thinking&) const = default;
};
struct Tool {
  std::string name;
  Json input;
  std::optional<std::string> output;  // none when the attempt ended before the tool answered
  // With the default, a call that was never answered also reads as not failed; only the empty
  // `output` tells it from a success.
  bool failed = false;
  bool operator==(const Tool&) const = default;
};
}  // namespace steps

// A struct and not an alias, so it has a name of its own to describe. The inherited constructors
// let a Tool or a Text be pushed straight into a list of steps, and comparison is the variant's
// own. A default Step holds an empty Text, the first alternative.
struct Step : std::variant<steps::Text, steps::Thinking, steps::Tool> {
  using variant::variant;
};

struct End {
  Json answer;  // null when Claude gave none
  std::optional<std::string> error;
  // Empty means not known, which differs from a cost of 0: the first is written as null, the
  // second as a number.
  std::optional<double> cost_usd;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::int64_t> turns;
  bool operator==(const End&) const = default;
};

struct Attempt {
  // A fresh Attempt already says accepted, so whoever fills one must set the outcome when it ended
  // otherwise.
  Outcome outcome = Outcome::accepted;
  std::optional<std::string> reason;
  std::optional<std::string> model;
  std::vector<Step> steps;
  // No End and an End whose members are all empty are different values: the first is written as
  // null, the second as an object of nulls.
  std::optional<End> end;
  std::vector<Json> messages;
  bool operator==(const Attempt&) const = default;
};

struct Transcript {
  std::string system;
  std::string prompt;
  std::vector<std::string> images;
  // Null until it is set, and then still written, as `"schema":null`.
  Json schema;
  std::vector<std::string> tools;
  std::vector<std::string> folders;
  std::vector<Attempt> attempts;
  bool operator==(const Transcript&) const = default;
};

// The JSON Schema of a transcript, with the records it holds as definitions.
plovern_core::json::SchemaPtr transcript_schema();

}  // namespace plovern_lib::transcript

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::transcript::Outcome> = [] {
  using E = plovern_lib::transcript::Outcome;
  return enumeration<E>(
      "plovern_lib::transcript::Outcome", EnumFlags{.own_name = true, .object_form = true},
      "How one attempt ended: its answer `accepted`, `refused` (it broke a rule; `reason` says\n"
      "which), or `failed` (Claude did not answer; `reason` says why).",
      value(E::accepted, "accepted"), value(E::refused, "refused"), value(E::failed, "failed"));
}();
// Lets files that include this header use the codec without building it again; the matching
// PLOVERN_JSON_CODEC line belongs in one source file.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::Outcome);
template <>
inline constexpr auto description<plovern_lib::transcript::steps::Text> = [] {
  using T = plovern_lib::transcript::steps::Text;
  // The name given here is TextStep, while the C++ type is steps::Text; the other two steps are
  // named the same way.
  return record<T>("plovern_lib::transcript::TextStep", open, "", field("text", &T::text, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::steps::Text);
template <>
inline constexpr auto description<plovern_lib::transcript::steps::Thinking> = [] {
  using T = plovern_lib::transcript::steps::Thinking;
  return record<T>("plovern_lib::transcript::ThinkingStep", open, "", field("text", &T::text, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::steps::Thinking);
template <>
inline constexpr auto description<plovern_lib::transcript::steps::Tool> = [] {
  using T = plovern_lib::transcript::steps::Tool;
  // `optional` does not drop the member from written text: a call without an answer gives
  // `"output":null`.
  return record<T>("plovern_lib::transcript::ToolStep", open, "", field("name", &T::name, required),
                   field("input", &T::input, required), field("output", &T::output, optional),
                   field("failed", &T::failed, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::steps::Tool);
template <>
inline constexpr auto description<plovern_lib::transcript::Step> = [] {
  namespace s = plovern_lib::transcript::steps;
  // The tag is written first, in the same object as the step's own fields: Tool{"Read"} becomes
  // `{"kind":"tool","name":"Read",...}`. So no step may have a field called `kind`.
  return tagged_union<plovern_lib::transcript::Step>(
      "plovern_lib::transcript::Step", "kind", open,
      "One thing Claude did. A JSON union tagged by `kind`:\n\n"
      "```json\n"
      "{ \"kind\": \"text\", \"text\": \"Let me look at their recent posts.\" }\n"
      "{ \"kind\": \"thinking\", \"text\": \"The post is about hiring\u2026\" }\n"
      "{ \"kind\": \"tool\", \"name\": \"Grep\", \"input\": { \"pattern\": \"Mivar\" },\n"
      "  \"output\": \"notes/mivar.md\", \"failed\": false }\n"
      "```",
      variant<s::Text>("text"), variant<s::Thinking>("thinking"),
      variant<s::Tool>(
          "tool",
          "A tool it called, what it gave it, and what the tool returned (its text, which may be\n"
          "JSON); `output` is `None` when the attempt ended before the tool answered."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::Step);
template <>
inline constexpr auto description<plovern_lib::transcript::End> = [] {
  using T = plovern_lib::transcript::End;
  // The order of the fields is the order they are written in, and a test compares it with the
  // stored schema. `answer` is optional although its member is a plain Json, where null stands for
  // none.
  return record<T>(
      "plovern_lib::transcript::End", open, "How an attempt ended, from Claude Code's last message.",
      field("answer", &T::answer, optional, "Its answer, as the schema asked; `None` when it gave none."),
      field("error", &T::error, optional, "Claude Code's own error, when it reported one."),
      field("costUsd", &T::cost_usd, optional), field("durationMs", &T::duration_ms, optional),
      field("turns", &T::turns, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::End);
template <>
inline constexpr auto description<plovern_lib::transcript::Attempt> = [] {
  using T = plovern_lib::transcript::Attempt;
  // Field order counts here too, for the text and for the schema.
  return record<T>(
      "plovern_lib::transcript::Attempt", open, "", field("outcome", &T::outcome, required),
      field("reason", &T::reason, optional),
      field("model", &T::model, optional,
            "The model that answered, from Claude Code's setup message; `None` if it never started."),
      field("steps", &T::steps, required, "What Claude did, in order."),
      field("end", &T::end, optional,
            "How it ended; `None` when it was cut short (it took too long) or never started."),
      field("messages", &T::messages, required,
            "Every message as Claude Code streamed it, for what the steps leave out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::Attempt);
template <>
inline constexpr auto description<plovern_lib::transcript::Transcript> = [] {
  using T = plovern_lib::transcript::Transcript;
  // The words on `tools` speak for `folders` as well, so the two should stay next to each other.
  return record<T>(
      "plovern_lib::transcript::Transcript", open, "A transcript as the window shows it.",
      field("system", &T::system, required, "The system prompt, as Markdown."),
      field("prompt", &T::prompt, required,
            "The question: the lead and what they posted or commented, as Markdown."),
      field("images", &T::images, required,
            "The links of the post's images attached to the question, in order; one whose download\n"
            "failed is listed but was not attached."),
      field("schema", &T::schema, required, "The JSON Schema Claude's answer had to match."),
      field("tools", &T::tools, required,
            "The tools Claude could use, e.g. `[\"Read\", \"Grep\", \"Glob\"]`, and the user's folders it\n"
            "could read with them."),
      field("folders", &T::folders, required), field("attempts", &T::attempts, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::transcript::Transcript);
}  // namespace plovern_core::json

/*
 * Models the comments and highlights left on line ranges of a pull request, and maps each struct
 * to its JSON keys. `Annotations` owns a list of `Annotation`, and each of those owns its `Reply`
 * list by value, so copying the outer one copies the whole thread. The descriptions at the end
 * pair every key with a member pointer, and they run from the innermost type outwards, so a nested
 * type is described before the record that holds it.
 */
#pragma once

// Line annotations of a pull request's changed files, each with its thread.
// Who may change what, and the texts' limits, belong to the operations.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::annotations {

// `head`: lines after the change, numbered as the head reads; `base`: lines
// taken out, numbered as the base reads.
enum class Side { head, base };

struct Reply {
  std::string id;
  // Names the annotation the reply belongs to, so a reply still makes sense outside a `replies`
  // list. The struct does not compare it with the enclosing annotation's id; whoever fills both
  // keeps them equal.
  std::string annotation_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Reply&) const = default;
};

struct Annotation {
  std::string id;
  std::string repository_id;
  std::uint32_t number = 0;
  std::string path;
  Side side = Side::head;
  // Both ends are counted, so the length is end_line - start_line + 1: 42 - 40 + 1 = 3. The type
  // does not enforce the order, and as the numbers are unsigned, a start past the end would wrap
  // instead of going negative.
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::string commit;
  std::optional<std::string> body;  // none for lines only highlighted
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Belongs with `resolved_at`: both are none while the thread is open. They are two separate
  // optionals, so code that resolves or reopens a thread has to change them together.
  std::optional<std::string> resolved_by;
  std::optional<std::int64_t> resolved_at;
  std::vector<Reply> replies;
  // Compares every member, replies included and in order, so the same replies listed in another
  // order make the annotations unequal.
  bool operator==(const Annotation&) const = default;
};

struct Annotations {
  std::vector<Annotation> annotations;
  bool operator==(const Annotations&) const = default;
};

}  // namespace plovern_core::annotations

namespace plovern_core::json {
// The JSON text is spelled out for each side, so a new enumerator needs its own `value` here as
// well.
template <>
inline constexpr auto description<annotations::Side> = enumeration<annotations::Side>(
    "plovern_core::annotations::Side", value(annotations::Side::head, "head"), value(annotations::Side::base, "base"));
PLOVERN_JSON_CODEC_DECLARE(annotations::Side);

template <>
inline constexpr auto description<annotations::Reply> = record<annotations::Reply>(
    "plovern_core::annotations::Reply", open.exact_array_form(), "A reply under an annotation, in its thread.",
    field("id", &annotations::Reply::id, required),
    field("annotationId", &annotations::Reply::annotation_id, required),
    field("body", &annotations::Reply::body, required, "Markdown, 1 to 10,000 characters."),
    field("createdBy", &annotations::Reply::created_by, required,
          "The member who wrote it, the only one who edits it."),
    field("createdAt", &annotations::Reply::created_at, required),
    field("updatedAt", &annotations::Reply::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(annotations::Reply);

// This is the one record here with a `defaulted` field, and its array option differs from its
// neighbours' to match. A row without `replies` reads as an empty list, which then looks the same
// as a thread nobody has answered.
template <>
inline constexpr auto description<annotations::Annotation> = record<annotations::Annotation>(
    "plovern_core::annotations::Annotation", open.exact_array_form_to_defaulted(), "An annotation, with its thread's replies, oldest first.",
    field("id", &annotations::Annotation::id, required),
    field("repositoryId", &annotations::Annotation::repository_id, required,
          "The org's repository the pull request is on, and its number."),
    field("number", &annotations::Annotation::number, required),
    field("path", &annotations::Annotation::path, required,
          "The file, by its path now (its path on the head, even for lines before a rename)."),
    field("side", &annotations::Annotation::side, required),
    field("startLine", &annotations::Annotation::start_line, required,
          "Its lines on that side, from the first to the last, both counted: 40 to 42 is three lines."),
    field("endLine", &annotations::Annotation::end_line, required),
    field("commit", &annotations::Annotation::commit, required,
          "The commit that side was read at when it was made: the pull request's head or base then."),
    field("body", &annotations::Annotation::body, optional,
          "Its comment, Markdown, 1 to 10,000 characters; none for lines only highlighted."),
    field("createdBy", &annotations::Annotation::created_by, required,
          "The member who made it, the only one who edits it."),
    field("createdAt", &annotations::Annotation::created_at, required),
    field("updatedAt", &annotations::Annotation::updated_at, required, "Past `created_at` once its comment was edited."),
    field("resolvedBy", &annotations::Annotation::resolved_by, optional,
          "Who resolved its thread, and when; none while it is open."),
    field("resolvedAt", &annotations::Annotation::resolved_at, optional),
    field("replies", &annotations::Annotation::replies, defaulted,
          "Its replies, oldest first. Missing from a database row, which the API fills in."));
PLOVERN_JSON_CODEC_DECLARE(annotations::Annotation);

template <>
inline constexpr auto description<annotations::Annotations> = record<annotations::Annotations>(
    "plovern_core::annotations::Annotations", open.exact_array_form(),
    "A pull request's annotations, oldest first, each with its replies: `{ \"annotations\": [ … ] }`.",
    field("annotations", &annotations::Annotations::annotations, required));
PLOVERN_JSON_CODEC_DECLARE(annotations::Annotations);
}  // namespace plovern_core::json

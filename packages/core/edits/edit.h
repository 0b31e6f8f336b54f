#pragma once

// How an agent changes a long text: each edit names a piece exactly as it
// stands and what goes in its place; the answer shows the changed places as
// hunks of lines, never the text again.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "json/codec.h"
#include "json/describe.h"

namespace plovern_core::edits {

struct Edit {
  std::string old_text;
  std::string new_text;
  bool all = false;
  bool operator==(const Edit&) const = default;
};

namespace lines {
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
// Around the change, unchanged.
struct Same : Text {};
// Of the changed region, before the change.
struct Removed : Text {};
// Of the changed region, after the change.
struct Added : Text {};

struct Union : std::variant<Same, Removed, Added> {
  using variant::variant;
};
}  // namespace lines

// One line of a hunk, without its line feed. Written like any union tagged by
// `kind`, but its schema lists `kind` before `text`, so it has a codec of its
// own (below) built on the union's.
struct Line : lines::Union {
  using Union::Union;
  static Line same(std::string text) { return lines::Same{{std::move(text)}}; }
  static Line removed(std::string text) { return lines::Removed{{std::move(text)}}; }
  static Line added(std::string text) { return lines::Added{{std::move(text)}}; }
};

struct Hunk {
  std::size_t line = 0;
  std::vector<Line> lines;
  bool operator==(const Hunk&) const = default;
};

struct Edited {
  std::vector<Hunk> hunks;
  bool operator==(const Edited&) const = default;
};

}  // namespace plovern_core::edits

namespace plovern_core::json {

template <>
inline constexpr auto description<edits::Edit> = record<edits::Edit>(
    "plovern_core::edits::Edit", closed,
    "One edit: `old`, exactly as it stands in the text, put in place of by `new`. `old` must stand\n"
    "once, so the edit can only mean one place (or every place, with `all`); empty, it writes the\n"
    "text when there is none.",
    field("old", &edits::Edit::old_text, required,
          "The piece of the text to change, exactly as it stands (spaces and line breaks included),\n"
          "with enough of it around the change to stand only once. Empty only to write a text that\n"
          "is empty."),
    field("new", &edits::Edit::new_text, required, "What goes in its place; empty to take the piece out."),
    field("all", &edits::Edit::all, defaulted, "Every place `old` stands, rather than its only one."));
PLOVERN_JSON_CODEC_DECLARE(edits::Edit);

template <>
inline constexpr auto description<edits::lines::Text> =
    record<edits::lines::Text>("plovern_core::edits::LineText", open, "",
                               field("text", &edits::lines::Text::text, required));
PLOVERN_JSON_CODEC_DECLARE(edits::lines::Text);

template <>
inline constexpr auto description<edits::lines::Union> = tagged_union<edits::lines::Union>(
    "plovern_core::edits::Line", "kind", open, "A line of a hunk: around the change, taken out, or put in.",
    variant<edits::lines::Same, edits::lines::Text>("same"),
    variant<edits::lines::Removed, edits::lines::Text>("removed"),
    variant<edits::lines::Added, edits::lines::Text>("added"));
PLOVERN_JSON_CODEC_DECLARE(edits::lines::Union);

template <>
struct Codec<edits::Line> {
  using Union = Codec<edits::lines::Union>;
  template <class Src>
  static void read(Src& src, edits::Line& out, const FieldOptions& options) {
    Union::read(src, static_cast<edits::lines::Union&>(out), options);
  }
  static Json write(const edits::Line& line, const FieldOptions& options = {}) {
    return Union::write(static_cast<const edits::lines::Union&>(line), options);
  }
  static Json definition(SchemaGen&) {
    Json one_of = Json::array();
    for (const char* kind : {"same", "removed", "added"}) {
      Json properties = Json::object();
      properties["kind"] = Json{{"type", "string"}, {"const", kind}};
      properties["text"] = Json{{"type", "string"}};
      one_of.push_back(Json{{"type", "object"}, {"properties", std::move(properties)},
                            {"required", Json::array({"kind", "text"})}});
    }
    return Json{{"oneOf", std::move(one_of)}, {"description", std::string(description<edits::lines::Union>.doc)}};
  }
  static Json schema(SchemaGen& g, const FieldOptions&) {
    return g.reference(key_of<edits::Line>(), schema_name(), [&] { return definition(g); });
  }
  static std::string_view schema_name() { return "Line"; }
};

template <>
inline constexpr auto description<edits::Hunk> = record<edits::Hunk>(
    "plovern_core::edits::Hunk", open,
    "A change as the panel shows it: the line it starts at (from 1, in the text before), and its\n"
    "lines, in order.",
    field("line", &edits::Hunk::line, required, usize), field("lines", &edits::Hunk::lines, required));
PLOVERN_JSON_CODEC_DECLARE(edits::Hunk);

template <>
inline constexpr auto description<edits::Edited> = record<edits::Edited>(
    "plovern_core::edits::Edited", open,
    "What an agent's edit tool answers: the changes it made, as the panel shows them, never the\n"
    "text again.",
    field("hunks", &edits::Edited::hunks, required));
PLOVERN_JSON_CODEC_DECLARE(edits::Edited);

}  // namespace plovern_core::json

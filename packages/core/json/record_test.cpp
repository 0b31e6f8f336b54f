// The record layer's mechanics on small records made for the purpose: reader
// messages from text (with the position) and from a parsed value (without),
// presence, widths, the array form, writing, and schema building.
#include "json/record.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json/secret_sample.h"
#include "json/testing_support.h"

namespace plovern_core::testing_records {
using json::Json;
using json::Patch;

// Holds one field per number width the reader checks. The description below marks them all
// defaulted, so a test can name a single key and leave the rest at zero. Equality is defaulted so
// that whole records can be compared in one EXPECT_EQ.
struct Widths {
  std::uint8_t small = 0;
  std::int8_t tiny = 0;
  std::uint32_t count = 0;
  std::uint64_t big = 0;
  // size_t may be the very same C++ type as uint64_t, so the type alone cannot tell the reader to
  // say "usize" instead of "u64". The description has to carry the usize mark for this field.
  std::size_t place = 0;
  std::int64_t at = 0;
  double ratio = 0;
  bool operator==(const Widths&) const = default;
};

// Nothing in it is required, so `{}`, `[]` and `{"measure":"m"}` all read. That makes it the
// record for testing defaults and reading by place.
struct Goal {
  std::string what;
  std::optional<std::string> measure;
  bool operator==(const Goal&) const = default;
};

// The opposite of Goal: all four fields are required, so a short list such as `[1,2]` is refused
// with the length it had and the four elements it needed.
struct Version {
  std::uint32_t number = 0;
  std::int64_t at = 0;
  std::string by;
  bool live = false;
  bool operator==(const Version&) const = default;
};

// Mixes the presence rules in one record: a defaulted list, an optional number, a required record
// and a string that takes null as its default. The nested Goal also gives the schema tests a
// definition that is referenced from two places.
struct Plan {
  std::vector<Goal> goals;
  std::optional<std::uint8_t> level;
  Goal main;
  std::string note;
  bool operator==(const Plan&) const = default;
};

// The open record: undeclared keys are skipped rather than refused. `extra` is raw Json, so it
// keeps whatever value it is given, nested nulls included.
struct Loose {
  std::string name;
  std::map<std::string, std::uint32_t> counts;
  Json extra;
  bool operator==(const Loose&) const = default;
};

// Sets Patch beside std::optional. An optional has one empty state, so null and a missing key look
// alike in `note`, while `title` keeps them apart.
struct Change {
  Patch<std::string> title;
  std::optional<std::string> note;
  std::vector<std::string> labels;
  bool operator==(const Change&) const = default;
};

// Contains itself through a vector, which the language allows while Node is still incomplete.
// Reading, writing and schema building all have to cope with the recursion: readers by a depth
// limit, the schema by a reference.
struct Node {
  std::string name;
  std::vector<Node> children;
  bool operator==(const Node&) const = default;
};

// Reaches Node from outside, once plainly and once as an optional, so Node needs a named
// definition here instead of being the schema's root. The tests look at its schema and never
// compare values, hence no equality.
struct Tree {
  Node root;
  std::optional<Node> spare;
};

namespace first {
// Shares its last name with the two structs below but not its field, so a schema that mixed them
// up would show the wrong property.
struct Item {
  std::string a;
};
}  // namespace first
namespace second {
struct Item {
  std::uint32_t b = 0;
};
}  // namespace second
namespace third {
struct Item {
  bool c = false;
};
}  // namespace third
// The order of members matters: definitions are numbered as they are first met, so `left` takes
// Item, `right` Item2, `more` reuses Item, and `last` takes Item3. Moving a member changes the
// names the clash test expects.
struct Pair {
  first::Item left;
  second::Item right;
  std::vector<first::Item> more;
  third::Item last;
};

}  // namespace plovern_core::testing_records

namespace plovern_core::json {
namespace tr = testing_records;
// Specializations of description must stand before the first use that would instantiate a codec
// for their type, which is why they all come ahead of the tests. The field order here is the order
// of the names in an unknown field message, of the written keys and of the list form. Messages
// show the last part of the name, "struct Widths".
template <>
inline constexpr auto description<tr::Widths> = record<tr::Widths>(
    "plovern_core::testing_records::Widths", closed, "Every integer width.",
    field("small", &tr::Widths::small, defaulted), field("tiny", &tr::Widths::tiny, defaulted),
    field("count", &tr::Widths::count, defaulted), field("big", &tr::Widths::big, defaulted),
    field("place", &tr::Widths::place, defaulted, usize), field("at", &tr::Widths::at, defaulted),
    field("ratio", &tr::Widths::ratio, defaulted));
// `measure` is an optional marked defaulted, not optional, and the schema shows the difference: it
// publishes `"default": null`, while Plan's `level`, marked optional, publishes no default.
template <>
inline constexpr auto description<tr::Goal> =
    record<tr::Goal>("plovern_core::testing_records::Goal", closed, "A goal.",
                     field("what", &tr::Goal::what, defaulted, "What."),
                     field("measure", &tr::Goal::measure, defaulted, "How it is measured."));
// When several required fields are missing, the first in this order is named: `{"by":"a"}` lacks
// number, at and live, and the message says `number`.
template <>
inline constexpr auto description<tr::Version> = record<tr::Version>(
    "plovern_core::testing_records::Version", closed, "A version.",
    field("number", &tr::Version::number, required), field("at", &tr::Version::at, required),
    field("by", &tr::Version::by, required), field("live", &tr::Version::live, required));
// defaulted by itself covers a missing key but not null: `"goals":null` is refused as "expected a
// sequence". null_as_default on `note` is what lets `"note":null` read as its default. The text
// given for `main` ends up beside its reference in the schema, and Goal's own text stays in the
// definition.
template <>
inline constexpr auto description<tr::Plan> = record<tr::Plan>(
    "plovern_core::testing_records::Plan", closed, "A plan.", field("goals", &tr::Plan::goals, defaulted),
    field("level", &tr::Plan::level, optional), field("main", &tr::Plan::main, required, "The main goal."),
    field("note", &tr::Plan::note, defaulted, null_as_default));
// Being open shows in two places: the reader passes over undeclared keys, and the schema leaves
// out additionalProperties.
template <>
inline constexpr auto description<tr::Loose> = record<tr::Loose>(
    "plovern_core::testing_records::Loose", open, "", field("name", &tr::Loose::name, required),
    field("counts", &tr::Loose::counts, defaulted), field("extra", &tr::Loose::extra, optional, "Anything."));
// no_array_form makes the reader refuse a list outright, so `[null]` gives "expected struct
// Change" and not a complaint about its length or elements. `title` has no omit_when_absent, so an
// absent Patch is still written as null, while an unset `note` and empty `labels` leave no key
// behind.
template <>
inline constexpr auto description<tr::Change> =
    record<tr::Change>("plovern_core::testing_records::Change", closed.no_array_form(), "",
                       field("title", &tr::Change::title, optional),
                       field("note", &tr::Change::note, optional, omit_when_absent),
                       field("labels", &tr::Change::labels, defaulted, omit_when_absent));
// `children` has to be allowed to be missing or empty, for that is how a tree of nodes ends.
// `name` is required at every depth, so an empty object deep inside is still refused.
template <>
inline constexpr auto description<tr::Node> = record<tr::Node>(
    "plovern_core::testing_records::Node", closed, "A node.", field("name", &tr::Node::name, required),
    field("children", &tr::Node::children, defaulted));
// Node's description is declared above, so the codec for Tree finds it when it is instantiated.
template <>
inline constexpr auto description<tr::Tree> = record<tr::Tree>("plovern_core::testing_records::Tree", closed,
                                                               "", field("root", &tr::Tree::root, required),
                                                               field("spare", &tr::Tree::spare, optional));
// The three Item records differ in namespace, and their full names say so. A definition takes the
// last part, "Item", which is what makes them clash in Pair's schema.
template <>
inline constexpr auto description<tr::first::Item> = record<tr::first::Item>(
    "plovern_core::testing_records::first::Item", open, "", field("a", &tr::first::Item::a, required));
template <>
inline constexpr auto description<tr::second::Item> = record<tr::second::Item>(
    "plovern_core::testing_records::second::Item", open, "", field("b", &tr::second::Item::b, required));
template <>
inline constexpr auto description<tr::third::Item> = record<tr::third::Item>(
    "plovern_core::testing_records::third::Item", open, "", field("c", &tr::third::Item::c, required));
// The schema visits fields in this order, so it has to keep `left`, `right`, `more`, `last` for
// the numbering the clash test expects.
template <>
inline constexpr auto description<tr::Pair> = record<tr::Pair>("plovern_core::testing_records::Pair", open,
                                                               "", field("left", &tr::Pair::left, required),
                                                               field("right", &tr::Pair::right, required),
                                                               field("more", &tr::Pair::more, defaulted),
                                                               field("last", &tr::Pair::last, required));
}  // namespace plovern_core::json

namespace plovern_core::json {
namespace {
using namespace testing_records;

using namespace testing_support;

// Plain function pointers drop the record type, so one table can mix cases for Widths, Plan,
// vectors and the secret samples. Both readers get the same input string.
struct MessageCase {
  std::string (*text)(std::string_view);
  std::string (*value)(std::string_view);
  std::string input;
  std::string message;   // the same from both readers, before the position
  std::string position;  // what the text reader appends
};

// T appears in no argument, so it must be given explicitly: message_case<Goal>(...). It picks the
// two error functions instantiated for that type, and the strings are taken by value and moved
// into the case.
template <class T>
MessageCase message_case(std::string input, std::string message, std::string position) {
  return {&text_error<T>, &value_error<T>, std::move(input), std::move(message), std::move(position)};
}

// The wording depends on what fails. An integer outside the range is an "invalid value" (256 for
// u8), while a value of another kind is an "invalid type". 40.0 counts as a float because of how
// it is written, so u32 refuses it although it is whole. Secrecy follows the place read: for
// Holder, a bare number given as `given` is named "a number", but a 7 given for the plain `name`
// inside it is quoted.
TEST(RecordReader, MessagesFromTextAndValue) {
  // Columns count from 1 and name the last character consumed. In `{"small":256}` the digits fill
  // columns 10 to 12, so the refusal says 12, and a string or an unknown key is placed at its
  // closing quote. A missing field is placed at the closing brace. A refused map or list is placed
  // just before its opening bracket: column 9 for `{"goals":{}}`, and column 0 when it is the
  // whole input.
  const MessageCase cases[] = {
      message_case<Widths>(R"({"small":256})", "invalid value: integer `256`, expected u8",
                           " at line 1 column 12"),
      message_case<Widths>(R"({"small":-1})", "invalid value: integer `-1`, expected u8",
                           " at line 1 column 11"),
      message_case<Widths>(R"({"small":1.5})", "invalid type: floating point `1.5`, expected u8",
                           " at line 1 column 12"),
      message_case<Widths>(R"({"tiny":-129})", "invalid value: integer `-129`, expected i8",
                           " at line 1 column 12"),
      message_case<Widths>(R"({"tiny":128})", "invalid value: integer `128`, expected i8",
                           " at line 1 column 11"),
      message_case<Widths>(R"({"count":4294967296})", "invalid value: integer `4294967296`, expected u32",
                           " at line 1 column 19"),
      message_case<Widths>(R"({"count":30.5})", "invalid type: floating point `30.5`, expected u32",
                           " at line 1 column 13"),
      message_case<Widths>(R"({"count":40.0})", "invalid type: floating point `40.0`, expected u32",
                           " at line 1 column 13"),
      message_case<Widths>(R"({"count":"3"})", "invalid type: string \"3\", expected u32",
                           " at line 1 column 12"),
      message_case<Widths>(R"({"big":-1})", "invalid value: integer `-1`, expected u64",
                           " at line 1 column 9"),
      message_case<Widths>(R"({"place":-1})", "invalid value: integer `-1`, expected usize",
                           " at line 1 column 11"),
      message_case<Widths>(R"({"at":9223372036854775808})",
                           "invalid value: integer `9223372036854775808`, expected i64",
                           " at line 1 column 25"),
      message_case<Widths>(R"({"ratio":true})", "invalid type: boolean `true`, expected f64",
                           " at line 1 column 13"),
      message_case<Widths>(R"({"ratio":null})", "invalid type: null, expected f64", " at line 1 column 13"),
      message_case<Widths>(
          R"({"other":1})",
          "unknown field `other`, expected one of `small`, `tiny`, `count`, `big`, `place`, `at`, "
          "`ratio`",
          " at line 1 column 8"),
      message_case<Widths>(R"("x")", "invalid type: string \"x\", expected struct Widths",
                           " at line 1 column 3"),
      message_case<Widths>(R"(7)", "invalid type: integer `7`, expected struct Widths",
                           " at line 1 column 1"),
      message_case<Goal>(R"({"what":null})", "invalid type: null, expected a string", " at line 1 column 12"),
      message_case<Goal>(R"({"what":"x","Goal":1})", "unknown field `Goal`, expected `what` or `measure`",
                         " at line 1 column 18"),
      message_case<Plan>(R"({"goals":{}})", "invalid type: map, expected a sequence", " at line 1 column 9"),
      message_case<Plan>(R"({"goals":null,"main":{}})", "invalid type: null, expected a sequence",
                         " at line 1 column 13"),
      message_case<Plan>(R"({"level":256,"main":{}})", "invalid value: integer `256`, expected u8",
                         " at line 1 column 12"),
      message_case<Plan>(R"({"goals":[]})", "missing field `main`", " at line 1 column 12"),
      message_case<Plan>(R"({"main":{"what":7}})", "invalid type: integer `7`, expected a string",
                         " at line 1 column 17"),
      message_case<Version>(R"({"by":"a"})", "missing field `number`", " at line 1 column 10"),
      message_case<Version>(R"([1,2])", "invalid length 2, expected struct Version with 4 elements",
                            " at line 1 column 5"),
      message_case<Version>(R"([])", "invalid length 0, expected struct Version with 4 elements",
                            " at line 1 column 2"),
      message_case<Change>(R"([null])", "invalid type: sequence, expected struct Change",
                           " at line 1 column 0"),
      message_case<Loose>(R"({"counts":{"a":-1},"name":""})", "invalid value: integer `-1`, expected u32",
                          " at line 1 column 17"),
      message_case<std::vector<Goal>>(R"([{"what":"a"},{"what":1}])",
                                      "invalid type: integer `1`, expected a string", " at line 1 column 23"),
      message_case<std::vector<Goal>>(R"({})", "invalid type: map, expected a sequence",
                                      " at line 1 column 0"),
      message_case<Node>(R"({"name":"a","children":[{"name":"b","children":[{}]}]})", "missing field `name`",
                         " at line 1 column 50"),
      // A secret is never quoted: not in its own field, nor as a string
      // given for a record that holds one; other fields quote their values.
      message_case<secret_sample::Key>(R"({"name":"ann","pin":"4242"})",
                                       "invalid type: a string, expected u32", " at line 1 column 26"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":["hunter2"]})",
                                       "invalid type: sequence, expected a string", " at line 1 column 22"),
      // Of any kind: a secret of digits, a fraction, a flag are named only.
      message_case<secret_sample::Key>(R"({"name":"ann","token":7})",
                                       "invalid type: a number, expected a string", " at line 1 column 23"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":7391739173917391739})",
                                       "invalid type: a number, expected a string", " at line 1 column 41"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":-7391739173917391739})",
                                       "invalid type: a number, expected a string", " at line 1 column 42"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":18446744073709551615})",
                                       "invalid type: a number, expected a string", " at line 1 column 42"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":73917.39173})",
                                       "invalid type: a number, expected a string", " at line 1 column 33"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":7e300})",
                                       "invalid type: a number, expected a string", " at line 1 column 27"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":true})",
                                       "invalid type: a boolean, expected a string", " at line 1 column 26"),
      message_case<secret_sample::Key>(R"({"name":"ann","token":{"a":"hunter2"}})",
                                       "invalid type: map, expected a string", " at line 1 column 22"),
      // A secret field of numbers quotes none it refuses.
      message_case<secret_sample::Key>(R"({"name":"ann","pin":4294967296})",
                                       "invalid value: a number, expected u32", " at line 1 column 30"),
      message_case<secret_sample::Key>(R"({"name":"ann","pin":-4242})",
                                       "invalid value: a number, expected u32", " at line 1 column 25"),
      message_case<secret_sample::Key>(R"({"name":"ann","pin":42.5})", "invalid type: a number, expected u32",
                                       " at line 1 column 24"),
      message_case<secret_sample::Key>(R"({"name":"ann","pin":false})",
                                       "invalid type: a boolean, expected u32", " at line 1 column 25"),
      message_case<secret_sample::Key>(R"({"name":"ann","uses":-4242})",
                                       "invalid value: integer `-4242`, expected u32",
                                       " at line 1 column 26"),
      message_case<secret_sample::Key>(R"({"name":"ann","uses":true})",
                                       "invalid type: boolean `true`, expected u32", " at line 1 column 25"),
      message_case<secret_sample::Key>(R"({"name":"ann","uses":"9"})",
                                       "invalid type: string \"9\", expected u32", " at line 1 column 24"),
      message_case<secret_sample::Key>(R"("hunter2")", "invalid type: a string, expected struct Key",
                                       " at line 1 column 9"),
      message_case<secret_sample::Holder>(
          R"({"given":"hunter2"})", "invalid type: a string, expected struct Key", " at line 1 column 18"),
      message_case<secret_sample::Holder>(R"({"given":7391739173917391739})",
                                          "invalid type: a number, expected struct Key",
                                          " at line 1 column 28"),
      message_case<secret_sample::Holder>(R"({"given":-7.5})", "invalid type: a number, expected struct Key",
                                          " at line 1 column 13"),
      message_case<secret_sample::Holder>(R"({"given":true})", "invalid type: a boolean, expected struct Key",
                                          " at line 1 column 13"),
      message_case<secret_sample::Key>(R"(7391739173917391739)",
                                       "invalid type: a number, expected struct Key", " at line 1 column 19"),
      message_case<secret_sample::Ring>(R"({"rings":[7391739173917391739]})",
                                        "invalid type: a number, expected struct Ring",
                                        " at line 1 column 29"),
      message_case<secret_sample::Ring>(R"({"named":{"a":false}})",
                                        "invalid type: a boolean, expected struct Holder",
                                        " at line 1 column 19"),
      message_case<secret_sample::Ring>(R"({"lock":12})",
                                        "invalid type: a number, expected internally tagged enum Lock",
                                        " at line 1 column 10"),
      message_case<secret_sample::Holder>(
          R"({"given":{"name":7}})", "invalid type: integer `7`, expected a string", " at line 1 column 18"),
      // Nor a string given for a record holding one at any depth: through
      // records, lists, maps, optionals and a union's variants.
      message_case<secret_sample::Holder>(R"("hunter2")", "invalid type: a string, expected struct Holder",
                                          " at line 1 column 9"),
      message_case<secret_sample::Outer>(R"("hunter2")", "invalid type: a string, expected struct Outer",
                                         " at line 1 column 9"),
      message_case<secret_sample::Outer>(
          R"({"held":"hunter2"})", "invalid type: a string, expected struct Holder", " at line 1 column 17"),
      message_case<secret_sample::Ring>(R"("hunter2")", "invalid type: a string, expected struct Ring",
                                        " at line 1 column 9"),
      message_case<secret_sample::Ring>(
          R"({"rings":"hunter2"})", "invalid type: a string, expected a sequence", " at line 1 column 18"),
      message_case<secret_sample::Ring>(R"({"named":"hunter2"})", "invalid type: a string, expected a map",
                                        " at line 1 column 18"),
      message_case<secret_sample::Ring>(R"({"named":{"a":"hunter2"}})",
                                        "invalid type: a string, expected struct Holder",
                                        " at line 1 column 23"),
      message_case<secret_sample::Ring>(R"({"lock":"hunter2"})",
                                        "invalid type: a string, expected internally tagged enum Lock",
                                        " at line 1 column 17"),
      message_case<secret_sample::Ring>(R"({"rings":[{"rings":["hunter2"]}]})",
                                        "invalid type: a string, expected struct Ring",
                                        " at line 1 column 29"),
      // A key a record holding a secret does not know may be the secret:
      // named by kind only.
      message_case<secret_sample::Key>(R"({"name":"ann","hunter2":1})",
                                       "an unknown field, expected one of `name`, `token`, `pin`, `uses`",
                                       " at line 1 column 23"),
      message_case<secret_sample::Holder>(R"({"given":{"name":"a"},"x":1})",
                                          "an unknown field, expected `given`", " at line 1 column 25"),
      message_case<secret_sample::Plain>(R"({"name":"a","hunter2":1})",
                                         "unknown field `hunter2`, expected `name` or `more`",
                                         " at line 1 column 21"),
      // What is no secret is still quoted, in records that hold one and in
      // recursive ones that hold none.
      message_case<secret_sample::Outer>(R"({"held":{"given":{"name":"ann","uses":"9"}}})",
                                         "invalid type: string \"9\", expected u32", " at line 1 column 41"),
      message_case<secret_sample::Plain>(R"("ann")", "invalid type: string \"ann\", expected struct Plain",
                                         " at line 1 column 5"),
      message_case<secret_sample::Plain>(R"({"name":"a","more":[{"name":"b","more":"c"}]})",
                                         "invalid type: string \"c\", expected a sequence",
                                         " at line 1 column 42"),
  };
  // Both readers run over each case so that their wording cannot drift apart. The input is added
  // to the failure text because the table spans many types and the line reported is the same for
  // all.
  for (const auto& c : cases) {
    EXPECT_EQ(c.text(c.input), c.message + c.position) << "text: " << c.input;
    // Compared without c.position: a parsed value no longer knows where it stood in the text, so a
    // position here would be an error too.
    EXPECT_EQ(c.value(c.input), c.message) << "value: " << c.input;
  }
}

// A caller's arguments: a record holding a secret at any depth is not read
// by place from a list, where the secret could land in a plain field; other
// records, and any record read from elsewhere, still are.
template <class T>
std::string arguments_error(std::string_view text) {
  // Json::parse throws on malformed text, so the inputs must be valid JSON. What is tested is the
  // refusal of a well-formed value.
  auto r = from_arguments<T>(Json::parse(text));
  // "<read>" stands for success, which lets a table expect a reading or a refusal with the same
  // string comparison.
  return r ? "<read>" : r.error();
}

// Reads each input twice, with and without the caller's mark. The plain reading must succeed,
// which shows that the list has an acceptable shape and that the mark alone causes the refusal.
TEST(RecordReader, ArgumentsHoldingASecretAreReadOnlyFromAnObject) {
  // as_value needs no expected text of its own, since it is "<read>" in all cases.
  struct Case {
    std::string (*as_arguments)(std::string_view);
    std::string (*as_value)(std::string_view);
    const char* given;
    const char* as_arguments_say;
  };
  using secret_sample::Key, secret_sample::Outer, secret_sample::Plain;
  // The outermost list that stands for a secret-holding record is the one refused. In
  // `{"held":[["ann",...]]}` the outer list is a Holder and the inner one its Key, so the message
  // names Holder. With `{"held":{"given":[...]}}` the reader gets past Holder and names Key. Plain
  // holds no secret, so `["ann",[["bob"]]]` is still read by place, at both levels.
  const Case cases[] = {
      {&arguments_error<Key>, &value_error<Key>, R"(["ann","hunter2"])",
       "invalid type: sequence, expected struct Key"},
      {&arguments_error<Key>, &value_error<Key>, R"(["ann",null,4242])",
       "invalid type: sequence, expected struct Key"},
      {&arguments_error<Outer>, &value_error<Outer>, R"({"held":[["ann","hunter2"]]})",
       "invalid type: sequence, expected struct Holder"},
      {&arguments_error<Outer>, &value_error<Outer>, R"({"held":{"given":["ann","hunter2"]}})",
       "invalid type: sequence, expected struct Key"},
      {&arguments_error<Outer>, &value_error<Outer>, R"({"held":{"given":{"name":"ann","token":"hunter2"}}})",
       "<read>"},
      {&arguments_error<Plain>, &value_error<Plain>, R"(["ann",[["bob"]]])", "<read>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.as_value(c.given), "<read>") << c.given;
    // The same text again, now through from_arguments, which sets secrecy.from_caller before
    // reading. The flag lives in the source, so it also applies to records nested below the root.
    EXPECT_EQ(c.as_arguments(c.given), c.as_arguments_say) << c.given;
  }
}

// A value that is itself a secret, read on its own: whatever it was given
// as, the refusal names the kind only.
TEST(RecordReader, ASecretValueIsNamedByItsKindOnly) {
  // The expected message is the same for a large number and a small one: only the kind is left in
  // it.
  struct Case {
    const char* given;
    const char* message;
  };
  // All of these must be refused by a string reader, because the loop calls error() on the result,
  // which is undefined when the reading succeeded. Null, a sequence and a map read the same as for
  // a plain value, since their messages never carry contents.
  const Case cases[] = {
      {"7391739173917391739", "invalid type: a number, expected a string"},
      {"-7391739173917391739", "invalid type: a number, expected a string"},
      {"73917391.5", "invalid type: a number, expected a string"},
      {"false", "invalid type: a boolean, expected a string"},
      {"null", "invalid type: null, expected a string"},
      {R"(["hunter2"])", "invalid type: sequence, expected a string"},
      {R"({"k":"hunter2"})", "invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    const Json given = Json::parse(c.given);
    // from_secret_value raises the secrecy depth to 1 before the codec runs, so the whole value is
    // treated as if it stood inside a secret field.
    EXPECT_EQ(from_secret_value<std::string>(given).error(), c.message) << c.given;
    // The same value read as no secret is quoted where it has a value.
    EXPECT_NE(from_value<std::string>(given).error().find("expected a string"), std::string::npos);
  }
  // The counterpart without the raised depth: the same digits are quoted in full, so the kind-only
  // wording above comes from the secrecy and not from the number's size.
  EXPECT_EQ(from_value<std::string>(Json(7391739173917391739ULL)).error(),
            "invalid type: integer `7391739173917391739`, expected a string");
  // Secrecy changes messages and nothing else: a value of the right type is returned whole.
  EXPECT_EQ(from_secret_value<std::string>(Json("hunter2")), "hunter2");
  // Null is a valid reading for an optional, so this is a success holding nullopt and not a
  // refusal. The comparison would fail on an error.
  EXPECT_EQ(from_secret_value<std::optional<std::string>>(Json()), std::nullopt);
  // `name` is not a secret field of Key, and read from ordinary input a 7 there is quoted. Here
  // the depth starts at 1 and covers the plain fields too, so the message says "a number".
  EXPECT_EQ(from_secret_value<secret_sample::Key>(Json::parse(R"({"name":7})")).error(),
            "invalid type: a number, expected a string");
}

// Whether a type holds a secret is settled when it is compiled, through any
// nesting, and a recursive record ends the search.
static_assert(detail::holds_secret_v<secret_sample::Ring>);
// The search looks through the vector and the optional to the record, then through Outer's nested
// records down to Key.
static_assert(detail::holds_secret_v<std::vector<std::optional<secret_sample::Outer>>>);
// An internally tagged enum holds a secret when one of its variants does.
static_assert(detail::holds_secret_v<secret_sample::Lock>);
// Plain contains a list of Plain, so the search must stop at a type it has already entered and
// answer no, rather than recurse without end.
static_assert(!detail::holds_secret_v<secret_sample::Plain>);
// Here the recursion sits one step below the type asked about: Tree holds Node, and Node holds
// itself.
static_assert(!detail::holds_secret_v<Tree>);
// A bare string is no secret by its type. Secrecy comes from the field that declares it, or from
// calling from_secret_value.
static_assert(!detail::holds_secret_v<std::string>);

// The three points where the two readers differ.
TEST(RecordReader, TextAndValueDiffer) {
  // A key twice: the text reader refuses it before reading the second value;
  // a parsed value already kept the later one in the earlier place.
  EXPECT_EQ(text_error<Goal>(R"({"what":"a","what":"b"})"), "duplicate field `what` at line 1 column 18");
  auto v = from_value<Goal>(Json::parse(R"({"what":"a","what":"b"})"));
  // ASSERT rather than EXPECT, because the next line looks inside the result, which is undefined
  // if the reading was refused.
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(v->what, "b");
  // An array longer than the record.
  EXPECT_EQ(text_error<Goal>(R"(["a",null,"c"])"), "trailing characters at line 1 column 11");
  // The text reader stops when both fields are filled and finds something where the list should
  // end: the third element starts at column 11. The value reader has the whole array at hand, so
  // it can give its full length, 3.
  EXPECT_EQ(value_error<Goal>(R"(["a",null,"c"])"), "invalid length 3, expected fewer elements in array");
  // Nested arrays do not confuse the length named.
  EXPECT_EQ(value_error<Plan>(R"([[["a"],["b"]],null,["m"],"n","extra"])"),
            "invalid length 5, expected fewer elements in array");
  // Recursion: the same limit on both roads.
  std::string deep;
  // The brackets are never closed, so a reader without a limit would run to the end of the text
  // and report that instead. Each round opens an object and a list.
  for (int i = 0; i < 130; ++i) deep += R"({"name":"n","children":[)";
  // The first 24 characters are exactly "recursion limit exceeded". The rest is the position,
  // which this test leaves open.
  EXPECT_EQ(text_error<Node>(deep).substr(0, 24), "recursion limit exceeded");
  Json value = Json::object();
  // Points at the object being filled, so the deep value can be built from the outside in with a
  // loop.
  Json* at = &value;
  for (int i = 0; i < 130; ++i) {
    (*at)["name"] = "n";
    (*at)["children"] = Json::array({Json::object()});
    // Taken after both keys are set, so no later insertion into the same object can move what it
    // points to. The next round fills the empty object reached here.
    at = &(*at)["children"][0];
  }
  // The innermost object has no `name`, so the limit must be met on the way down, before a missing
  // field could be reported. The message carries no position, so it is compared whole.
  EXPECT_EQ(from_value<Node>(value).error(), "recursion limit exceeded");
}

// Many lines here dereference the result at once, which is valid only when the reading succeeds,
// so the inputs must stay acceptable to their records.
TEST(RecordReader, PresenceAndArrayForm) {
  // Empty object and empty array read as the default when nothing is required.
  EXPECT_EQ(*from_text<Goal>("{}"), Goal{});
  // A list may be shorter than the record as long as the fields left over are not required.
  // Version, whose fields all are, refuses the same `[]` with "invalid length 0".
  EXPECT_EQ(*from_text<Goal>("[]"), Goal{});
  EXPECT_EQ(*from_text<Widths>("[]"), Widths{});
  // An array of one string: that `what` and no measure.
  EXPECT_EQ(*from_text<Goal>(R"(["x"])"), (Goal{"x", std::nullopt}));
  // The parentheses around Goal{...} are needed: the preprocessor does not group by braces, so the
  // comma inside would split the macro's arguments.
  EXPECT_EQ(*from_text<Goal>(R"(["x","m"])"), (Goal{"x", "m"}));
  // The elements go to the fields in the order of the description: 3 to number, 4 to at, "me" to
  // by, true to live.
  EXPECT_EQ(*from_text<Version>(R"([3,4,"me",true])"), (Version{3, 4, "me", true}));
  // Null for an optional is "not set"; for a null-as-default field, its default.
  auto plan = from_text<Plan>(R"({"level":null,"main":{"measure":null},"note":null})");
  ASSERT_TRUE(plan) << plan.error();
  // Three nulls with three different grounds: `level` is optional, `measure` inside `main` is an
  // optional value, and `note` accepts null through null_as_default.
  EXPECT_EQ(plan->level, std::nullopt);
  EXPECT_EQ(plan->note, "");
  // Open records ignore undeclared keys, whatever they hold.
  auto loose = from_text<Loose>(R"({"x":{"deep":[1,{"a":null}]},"name":"n","extra":{"k":[1]}})");
  ASSERT_TRUE(loose) << loose.error();
  EXPECT_EQ(loose->name, "n");
  // The undeclared `x` comes first and holds nested lists and a null, so skipping it has to
  // consume the whole value for `name` and `extra` after it to be read correctly.
  EXPECT_EQ(loose->extra, Json::parse(R"({"k":[1]})"));
  // The union of floats and integers for f64; every integer width at its edges.
  auto w =
      from_text<Widths>(R"({"small":255,"tiny":-128,"count":4294967295,"big":18446744073709551615,"place":0,)"
                        R"("at":-9223372036854775808,"ratio":3})");
  ASSERT_TRUE(w) << w.error();
  // The largest uint64 must not pass through a double, whose 53 bits of precision would round it
  // to 2^64, one beyond the range.
  EXPECT_EQ(w->big, UINT64_MAX);
  // Its magnitude, 9223372036854775808, is one more than the largest int64, so the number cannot
  // be read as a positive int64 and then negated.
  EXPECT_EQ(w->at, INT64_MIN);
  // Widening goes one way: the integer 3 is accepted for a double, while the messages test has
  // 40.0 refused for u32.
  EXPECT_EQ(w->ratio, 3.0);
  // Patch: absent, null and a value are three things.
  auto change = from_text<Change>(R"({"title":null})");
  ASSERT_TRUE(change);
  EXPECT_TRUE(change->title.is_null());
  // A missing key leaves the Patch as constructed, in its absent state, which given() tells apart
  // from the null just above.
  EXPECT_FALSE(from_text<Change>("{}")->title.given());
  EXPECT_EQ(from_text<Change>(R"({"title":"t"})")->title, Patch<std::string>::of("t"));
}

TEST(RecordWriter, EveryKeyInDeclarationOrder) {
  // An unset optional is written as null and not left out, since `measure` does not say
  // omit_when_absent.
  EXPECT_EQ(to_text(Goal{}), R"({"what":"","measure":null})");
  // The input has `measure` first and the output `what` first: the written order comes from the
  // description and not from the text that was read.
  EXPECT_EQ(to_text(*from_text<Goal>(R"({"measure":"m","what":"w"})")), R"({"what":"w","measure":"m"})");
  // Writing does not enforce required: a Plan with nothing set still writes `main`, as a default
  // Goal.
  EXPECT_EQ(to_text(Plan{}), R"({"goals":[],"level":null,"main":{"what":"","measure":null},"note":""})");
  // A whole double is written with ".0", so 40 becomes 40.0 and remains a float to whoever reads
  // it, while the integer fields have no fraction.
  EXPECT_EQ(to_text(Widths{.ratio = 40}),
            R"({"small":0,"tiny":0,"count":0,"big":0,"place":0,"at":0,"ratio":40.0})");
  // Left out when absent, where a field says so.
  EXPECT_EQ(to_text(Change{}), R"({"title":null})");
  // The same record with all three fields set: both omitted keys come back, in their declared
  // places after `title`.
  EXPECT_EQ(to_text(Change{Patch<std::string>::of("t"), "n", {"l"}}),
            R"({"title":"t","note":"n","labels":["l"]})");
  // Invalid UTF-8 that reached a record from outside a reader does not throw.
  EXPECT_EQ(to_text(Goal{"\xff", std::nullopt}), "{\"what\":\"\xef\xbf\xbd\",\"measure\":null}");
}

// Equality of the record after writing and reading shows that nothing is lost on the way. Plan is
// taken through text and through a parsed value, Node and Loose through text.
TEST(RecordRoundTrip, WriteThenRead) {
  // The second goal has no measure, so a null inside a list element has to come back as an unset
  // optional next to one that is set.
  const Plan plan{{{"a", "b"}, {"c", std::nullopt}}, 7, {"m", "n"}, "note"};
  EXPECT_EQ(*from_text<Plan>(to_text(plan)), plan);
  EXPECT_EQ(*from_value<Plan>(to_json(plan)), plan);
  // Two children, one of them with a child of its own, cover empty and filled `children` at
  // different depths.
  const Node node{"r", {{"a", {}}, {"b", {{"c", {}}}}}};
  EXPECT_EQ(*from_text<Node>(to_text(node)), node);
  // The null inside `extra` must survive as a value of the raw Json and not be taken for an unset
  // field.
  const Loose loose{"n", {{"x", 1}}, Json::parse(R"([1,"two",{"3":null}])")};
  EXPECT_EQ(*from_text<Loose>(to_text(loose)), loose);
}

TEST(Schema, RecordShapes) {
  // `required` lists `main` and nothing else, since the other fields are defaulted or optional.
  // `level` accepts null through its type list. Goal is described once under `$defs` and
  // referenced from both `goals` and `main`; the description beside the `$ref` of `main` belongs
  // to the field.
  const Json expected = Json::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "Plan",
    "description": "A plan.",
    "type": "object",
    "additionalProperties": false,
    "properties": {
      "goals": {"type": "array", "items": {"$ref": "#/$defs/Goal"}, "default": []},
      "level": {"type": ["integer", "null"], "format": "uint8", "minimum": 0, "maximum": 255},
      "main": {"$ref": "#/$defs/Goal", "description": "The main goal."},
      "note": {"type": "string", "default": ""}
    },
    "required": ["main"],
    "$defs": {
      "Goal": {
        "description": "A goal.",
        "type": "object",
        "additionalProperties": false,
        "properties": {
          "what": {"type": "string", "description": "What.", "default": ""},
          "measure": {"type": ["string", "null"], "description": "How it is measured.", "default": null}
        }
      }
    }
  })");
  // Compared without regard to key order: the expected text has additionalProperties ahead of
  // properties, the built schema after it. The order itself is checked in KeyOrderWhenWritten.
  EXPECT_EQ(unordered(*root_schema<Plan>()), unordered(expected));
}

// The 8-bit widths carry both bounds, wider unsigned ones only a minimum of 0, and int64 neither.
// For those the format names the width.
TEST(Schema, WidthsAndAnyValues) {
  // Copies the shared schema, so the lookups below work on a value of the test's own and leave the
  // cached one alone.
  const Json widths = *root_schema<Widths>();
  const Json props = widths["properties"];
  EXPECT_EQ(
      unordered(props["small"]),
      unordered(Json::parse(R"({"type":"integer","format":"uint8","minimum":0,"maximum":255,"default":0})")));
  EXPECT_EQ(unordered(props["tiny"]),
            unordered(Json::parse(
                R"({"type":"integer","format":"int8","minimum":-128,"maximum":127,"default":0})")));
  EXPECT_EQ(unordered(props["count"]),
            unordered(Json::parse(R"({"type":"integer","format":"uint32","minimum":0,"default":0})")));
  EXPECT_EQ(unordered(props["big"]),
            unordered(Json::parse(R"({"type":"integer","format":"uint64","minimum":0,"default":0})")));
  // The format is "uint" and not "uint64": the usize mark on the field decides this, as it does
  // for the name in messages.
  EXPECT_EQ(unordered(props["place"]),
            unordered(Json::parse(R"({"type":"integer","format":"uint","minimum":0,"default":0})")));
  EXPECT_EQ(unordered(props["at"]),
            unordered(Json::parse(R"({"type":"integer","format":"int64","default":0})")));
  EXPECT_EQ(unordered(props["ratio"]),
            unordered(Json::parse(R"({"type":"number","format":"double","default":0.0})")));
  const Json loose = *root_schema<Loose>();
  // A raw Json field accepts anything, so its schema has no type at all and is left with just the
  // field's description.
  EXPECT_EQ(loose["properties"]["extra"], Json::parse(R"({"description":"Anything."})"));
  // The map's keys are free, so the value type goes under additionalProperties. That one belongs
  // to the field `counts` and is separate from the record's own, which is checked next.
  EXPECT_EQ(
      unordered(loose["properties"]["counts"]),
      unordered(Json::parse(
          R"({"type":"object","additionalProperties":{"type":"integer","format":"uint32","minimum":0},"default":{}})")));
  EXPECT_FALSE(loose.contains("additionalProperties"));
  EXPECT_FALSE(loose.contains("description"));
  // A defaulted or optional field is never required, which leaves `name`.
  EXPECT_EQ(loose["required"], Json::parse(R"(["name"])"));
}

TEST(Schema, SelfReference) {
  // From inside the root type back to itself: "#".
  const Json node = *root_schema<Node>();
  // build_root_schema gives the generator the root type's key, so meeting Node again while
  // building Node yields "#" instead of a definition.
  EXPECT_EQ(node["properties"]["children"]["items"], Json::parse(R"({"$ref":"#"})"));
  // `$defs` is present though empty, so code that looks it up finds an object.
  EXPECT_EQ(node["$defs"], Json::object());
  // Elsewhere the definition is reserved before it is built, so it ends in a reference.
  const Json tree = *root_schema<Tree>();
  EXPECT_EQ(tree["properties"]["root"], Json::parse(R"({"$ref":"#/$defs/Node"})"));
  // A reference has no type list that "null" could join, so the optional is written as a choice
  // between the reference and null.
  EXPECT_EQ(tree["properties"]["spare"],
            Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Node"},{"type":"null"}]})"));
  // Inside Tree's document "#" would mean Tree, so the recursion has to name the definition of
  // Node.
  EXPECT_EQ(tree["$defs"]["Node"]["properties"]["children"]["items"],
            Json::parse(R"({"$ref":"#/$defs/Node"})"));
}

// Pair meets three different types whose short name is Item. The first keeps the name and later
// ones get a number from 2 upwards.
TEST(Schema, NameClashTakesNumbers) {
  const Json pair = *root_schema<Pair>();
  EXPECT_EQ(pair["properties"]["left"], Json::parse(R"({"$ref":"#/$defs/Item"})"));
  EXPECT_EQ(pair["properties"]["right"], Json::parse(R"({"$ref":"#/$defs/Item2"})"));
  // The same type as `left`, met again after Item2 was given out: it must find its first name and
  // not take a new number.
  EXPECT_EQ(pair["properties"]["more"]["items"], Json::parse(R"({"$ref":"#/$defs/Item"})"));
  EXPECT_EQ(pair["properties"]["last"], Json::parse(R"({"$ref":"#/$defs/Item3"})"));
  std::vector<std::string> names;
  for (const auto& [k, v] : pair["$defs"].items()) names.push_back(k);
  // The loop gathers the keys as they are written, so this also fixes the order of the
  // definitions.
  EXPECT_EQ(names, (std::vector<std::string>{"Item", "Item2", "Item3"}));
  // Names alone could hide a swap. The property `b` with format uint32 exists in second::Item, so
  // this ties Item2 to the right type.
  EXPECT_EQ(pair["$defs"]["Item2"]["properties"]["b"]["format"], "uint32");
}

// The shape test ignores order, so the order of the written keys is checked here at three levels:
// the root, its properties and a single field.
TEST(Schema, KeyOrderWhenWritten) {
  const Json schema = *root_schema<Plan>();
  std::vector<std::string> keys;
  for (const auto& [k, v] : schema.items()) keys.push_back(k);
  // This is not the order in which the parts are built: the definitions are known only after the
  // fields have been visited, and title and `$schema` are added by finish_root.
  EXPECT_EQ(keys, (std::vector<std::string>{"$schema", "title", "description", "type", "properties",
                                            "additionalProperties", "required", "$defs"}));
  std::vector<std::string> props;
  for (const auto& [k, v] : schema["properties"].items()) props.push_back(k);
  // The properties follow the description of Plan, not the alphabet, which would put `level` after
  // `goals` but `note` last only by chance.
  EXPECT_EQ(props, (std::vector<std::string>{"goals", "level", "main", "note"}));
  std::vector<std::string> main_keys;
  for (const auto& [k, v] : schema["properties"]["main"].items()) main_keys.push_back(k);
  // A field's own description goes before the reference it was added to.
  EXPECT_EQ(main_keys, (std::vector<std::string>{"description", "$ref"}));
}

// There are three ways to admit null. A schema with a type gets "null" added to its type list. One
// that already admits null is returned as it was, so applying this twice does no harm. One without
// a type, such as a `$ref` or `oneOf`, is wrapped in an `anyOf` with a null branch.
TEST(Schema, Nullable) {
  // Where values are listed, widening the type is not enough, because a value must satisfy every
  // keyword: an enum also needs null among its values, and a const "x", which admits one value,
  // has to become the enum ["x", null].
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"type":"string"})", R"({"type":["string","null"]})"},
      {R"({"type":["string","integer"]})", R"({"type":["string","integer","null"]})"},
      {R"({"type":["string","null"]})", R"({"type":["string","null"]})"},
      {R"({"$ref":"#/$defs/A"})", R"({"anyOf":[{"$ref":"#/$defs/A"},{"type":"null"}]})"},
      {R"({"oneOf":[{"type":"string"}]})", R"({"anyOf":[{"oneOf":[{"type":"string"}]},{"type":"null"}]})"},
      {R"({"anyOf":[{"type":"string"},{"type":"null"}]})",
       R"({"anyOf":[{"type":"string"},{"type":"null"}]})"},
      {R"({"anyOf":[{"type":"string"}]})", R"({"anyOf":[{"anyOf":[{"type":"string"}]},{"type":"null"}]})"},
      {R"({"type":"string","const":"x"})", R"({"type":["string","null"],"enum":["x",null]})"},
      {R"({"type":"string","enum":["a","b"]})", R"({"type":["string","null"],"enum":["a","b",null]})"},
      {R"({"type":"array","items":{"type":"string"}})",
       R"({"type":["array","null"],"items":{"type":"string"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(nullable(Json::parse(c.in)), Json::parse(c.out)) << c.in;
}

TEST(Schema, DefinitionReferences) {
  // A colon may stand in a URI fragment as it is, so a full C++ name passes through unchanged.
  EXPECT_EQ(definition_ref("plovern_core::stages::stage::Stage"),
            "#/$defs/plovern_core::stages::stage::Stage");
  // Two escapes are layered. JSON Pointer turns "~" into "~0" and "/" into "~1"; then what a
  // fragment cannot hold is percent-encoded byte by byte, so a space gives %20 and the two UTF-8
  // bytes of "é" give %C3%A9. The slash must not be replaced before the tilde, or its "~1" would
  // become "~01".
  EXPECT_EQ(definition_ref("a/b~c d<é>"), "#/$defs/a~1b~0c%20d%3C%C3%A9%3E");
  // The punctuation that a URI fragment permits stays bare. Encoding it would still resolve but
  // would change the published text.
  EXPECT_EQ(definition_ref("x_@!$&'()*+,-.:;=?"), "#/$defs/x_@!$&'()*+,-.:;=?");
}

TEST(Schema, OutputSchemaIsBuiltOnceAndShared) {
  const SchemaPtr a = output_schema<Plan>();
  const SchemaPtr b = output_schema<Plan>();
  // Compares addresses, not contents: two equal schemas built separately would fail here.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_FALSE(a->contains("title"));
  EXPECT_FALSE(a->contains("description"));
  EXPECT_TRUE(a->contains("$schema"));
  EXPECT_TRUE(a->contains("$defs"));
  // The title and description are removed at the root only; definitions keep theirs.
  EXPECT_EQ((*a)["$defs"]["Goal"]["description"], "A goal.");
  // The root schema keeps its title and description.
  EXPECT_EQ((*root_schema<Plan>())["title"], "Plan");
  // Filled by the other thread and declared out here so that it outlives it.
  SchemaPtr other;
  // join() comes before `other` is read, which both ends the use of the captured reference and
  // makes the thread's write visible here. The next line compares contents, so it does not demand
  // that the two threads share one object.
  std::thread([&] { other = output_schema<Plan>(); }).join();
  EXPECT_EQ(*other, *a);
}

}  // namespace
}  // namespace plovern_core::json

/*
 * Turns the text of a SKILL.md into a SkillDocument, or into one sentence about the first fault
 * found. parse_skill_front_matter works in passes: it evens out line ends, cuts out the lines
 * between the two `---` lines, groups them into Entry records, reads each value, then looks up
 * four keys and checks them. read_value picks a reader by the value's first character and gets
 * back text, a ListValue, a MappingValue or an error. The order of the passes decides which fault
 * is reported when there are several.
 */
#include "desktop/skills/front_matter.h"

#include <fmt/format.h>

#include <optional>
#include <variant>
#include <vector>

#include "unicode/unicode.h"

namespace plovern_lib::skills {

namespace {

namespace unicode = plovern_core::unicode;

// A key whose value is still unread. Its strings are copies, so an entry doesn't depend on the
// text it was cut from. `first` is what follows the colon on the key's own line, and stays empty
// for a line such as `tags:`.
struct Entry {
  std::string key;
  std::string first;
  std::vector<std::string> more;  // continuation lines, as written
};

// What an entry's value reads as; lists and mappings are recognised, never used.
struct ListValue {};
struct MappingValue {};
using Value = std::variant<std::string, ListValue, MappingValue>;

bool starts_with_white_space(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

bool blank(std::string_view line) { return unicode::trim(line).empty(); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// A `#` opens a comment only at the very start or after a space, so `Uses C# # a remark` is cut to
// `Uses C#`. The result is a view into the argument and lives no longer than it.
std::string_view comment_cut(std::string_view text) {
  if (!text.empty() && text[0] == '#') return {};
  const auto at = text.find(" #");
  return at == std::string_view::npos ? text : text.substr(0, at);
}

// The value's first line and its continuation lines, each trimmed, the
// empty ones left out, joined with single spaces.
std::string joined(std::string_view v, const std::vector<std::string>& more) {
  std::string out(v);
  for (const auto& line : more) {
    const auto t = unicode::trim(line);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// `rest` points into the text given to unquote, so that text must outlive it.
struct Unquoted {
  std::string text;
  std::string_view rest;  // after the closing quote
};

// Reads hex digits after one optional plus sign: `+041` gives 0x41. It has no overflow check and
// relies on unquote passing at most four characters. On false, `out` is left as it was.
bool hex_value(std::string_view digits, char32_t& out) {
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return false;
  std::uint32_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  out = value;
  return true;
}

// A quoted text from its opening quote to the next one of the same kind
// that is not escaped.
Result<Unquoted> unquote(std::string_view text) {
  // The caller must have seen a quote at text[0]; an empty text would be read out of range.
  const char quote = text[0];
  std::string out;
  std::size_t at = 1;
  while (at < text.size()) {
    const char c = text[at];
    if (quote == '\'') {
      if (c == '\'') {
        // Inside single quotes a doubled quote is the only escape: `'it''s'` reads as it's. A
        // backslash there is an ordinary character.
        if (at + 1 < text.size() && text[at + 1] == '\'') {
          out += '\'';
          at += 2;
          continue;
        }
        return Unquoted{std::move(out), text.substr(at + 1)};
      }
      out += c;
      ++at;
      continue;
    }
    if (c == '"') return Unquoted{std::move(out), text.substr(at + 1)};
    if (c != '\\') {
      out += c;
      ++at;
      continue;
    }
    if (at + 1 >= text.size()) {  // a backslash at the very end stands for itself
      out += '\\';
      ++at;
      continue;
    }
    // Decoded as a whole character so that an unknown escape copies all its bytes: `\q` gives q,
    // and a backslash before a two-byte letter keeps both bytes.
    const auto next = unicode::decode_at(text, at + 1);
    if (text[at + 1] == 'n') {
      out += '\n';
      at += 2;
    } else if (text[at + 1] == 't') {
      out += '\t';
      at += 2;
    } else if (text[at + 1] == 'u') {
      std::size_t end = at + 2;
      // Steps over up to four characters, not bytes, so that `end` can't land inside a multi-byte
      // character when the digits are wrong.
      for (int i = 0; i < 4 && end < text.size(); ++i) end += unicode::decode_at(text, end).size;
      char32_t code = 0;
      const bool number = hex_value(text.substr(at + 2, end - at - 2), code);
      if (!number || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = unicode::replacement_character;
      unicode::append_utf8(out, code);
      at = end;
    } else {
      out.append(text.substr(at + 1, next.size));
      at += 1 + next.size;
    }
  }
  return std::unexpected(std::string("its quotes never close"));
}

// Drops `indent` bytes. A line shorter than that gives an empty line, and so does a cut that would
// fall on a UTF-8 continuation byte (10xxxxxx), which would leave a broken character at the front.
std::string cut_indent(std::string_view line, std::size_t indent) {
  if (line.size() < indent) return {};
  if (indent < line.size() && (static_cast<unsigned char>(line[indent]) & 0xC0) == 0x80) return {};
  return std::string(line.substr(indent));
}

std::size_t leading_white_bytes(std::string_view line) { return line.size() - unicode::trim_start(line).size(); }

// Reads a `|` block, which keeps its line breaks, or a `>` block, which folds them into spaces.
// Signs and digits after the indicator are accepted without effect, so `>-2 # c` reads like `>`.
// The body isn't searched for comments: an indented `# x` stays in the text.
Result<Value> read_block(std::string_view v, const std::vector<std::string>& more) {
  const char indicator = v[0];
  std::size_t at = 1;
  while (at < v.size() && (v[at] == '+' || v[at] == '-' || (v[at] >= '0' && v[at] <= '9'))) ++at;
  if (!unicode::trim(comment_cut(v.substr(at))).empty())
    return std::unexpected(std::string("a `|` or `>` block starts on the line after it"));
  // The smallest indent among the lines that aren't blank. Lines indented by 4, 6 and 4 bytes give
  // 4, so the middle one keeps two spaces. Blank lines are passed over, as they would pull it down
  // to zero.
  std::optional<std::size_t> indent;
  for (const auto& line : more)
    if (!blank(line)) indent = std::min(indent.value_or(line.size()), leading_white_bytes(line));
  std::string out;
  bool first = true;
  for (const auto& raw : more) {
    const std::string line = cut_indent(raw, indent.value_or(0));
    if (indicator == '|') {
      if (!first) out += '\n';
      out += line;
    } else {
      // A blank line adds a line feed, and no space follows a line feed: one, two, blank, three
      // folds to `one two`, a line feed, then `three`.
      const auto t = unicode::trim(line);
      if (t.empty()) {
        out += '\n';
      } else {
        if (!out.empty() && out.back() != '\n') out += ' ';
        out += t;
      }
    }
    first = false;
  }
  return std::string(unicode::trim(out));
}

// Checks that a list closes, and that the quotes in it do, then throws its items away.
Result<Value> read_flow_list(std::string_view v, const std::vector<std::string>& more) {
  const std::string whole = joined(v, more);
  const auto t = unicode::trim(comment_cut(whole));
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    return std::unexpected(std::string("a `[…]` list never closes"));
  std::string_view rest = unicode::trim_start(t.substr(1, t.size() - 2));
  // Each turn takes a quoted item or jumps to the next comma, then drops that comma, so `rest`
  // always shrinks. Quoted items go through unquote so that the comma in `"y, z"` doesn't split
  // them.
  while (!rest.empty()) {
    if (is_quote(rest[0])) {
      auto item = unquote(rest);
      if (!item) return std::unexpected(item.error());
      rest = unicode::trim_start(item->rest);
    } else {
      const auto comma = rest.find(',');
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
    }
    if (!rest.empty() && rest[0] == ',') rest = unicode::trim_start(rest.substr(1));
  }
  return ListValue{};
}

Result<Value> read_value(const Entry& entry) {
  const std::string_view v = unicode::trim(entry.first);
  // Nothing on the key's line, so the lines below decide: only blanks and comments give empty
  // text, dashes on every other line give a list, and the rest is a mapping, even a single line of
  // plain words.
  if (v.empty()) {
    bool any = false, all_items = true;
    for (const auto& line : entry.more) {
      const auto t = unicode::trim(line);
      if (t.empty() || t[0] == '#') continue;
      any = true;
      if (t[0] != '-') all_items = false;
    }
    if (!any) return std::string();
    if (all_items) return ListValue{};
    return MappingValue{};
  }
  if (is_quote(v[0])) {
    // `whole` has to stay in scope here, since text->rest is a view into it.
    const std::string whole = joined(v, entry.more);
    auto text = unquote(whole);
    if (!text) return std::unexpected(text.error());
    if (!unicode::trim(comment_cut(text->rest)).empty())
      return std::unexpected(fmt::format("it goes on after its closing quote: {}", text->rest));
    return std::move(text->text);
  }
  if (v[0] == '|' || v[0] == '>') return read_block(v, entry.more);
  if (v[0] == '[') return read_flow_list(v, entry.more);
  if (v[0] == '{') return MappingValue{};
  std::string out;
  // Adds one line of plain text. A line that is blank, or empty once its comment is cut, becomes a
  // line feed; other lines are joined by a space.
  auto add = [&out](std::string_view piece) {
    const auto t = unicode::trim(comment_cut(piece));
    if (t.empty()) {
      out += '\n';
      return;
    }
    if (!out.empty() && out.back() != '\n') out += ' ';
    out += t;
  };
  add(v);
  for (const auto& line : entry.more) add(line);
  return std::string(unicode::trim(out));
}

std::string no_key_value(std::size_t n, std::string_view line) {
  return fmt::format("line {} of SKILL.md's frontmatter is no `key: value`: {}", n, line);
}

// Splits at the first `: `, so `a: b: c` has the key `a` and the value `b: c`. Without one, the
// line must end in a colon. `n` serves only the error sentence.
Result<Entry> key_line(std::size_t n, std::string_view line) {
  Entry entry;
  std::string_view key;
  if (const auto at = line.find(": "); at != std::string_view::npos) {
    key = line.substr(0, at);
    entry.first = line.substr(at + 2);
  } else if (!line.empty() && line.back() == ':') {
    key = line.substr(0, line.size() - 1);
  } else {
    return std::unexpected(no_key_value(n, line));
  }
  // Trimmed before the quotes come off, so white space inside the quotes remains and gets the key
  // refused.
  key = unicode::trim(key);
  while (!key.empty() && is_quote(key.front())) key.remove_prefix(1);
  while (!key.empty() && is_quote(key.back())) key.remove_suffix(1);
  bool spaced = false;
  for (std::size_t at = 0; at < key.size();) {
    const auto d = unicode::decode_at(key, at);
    if (!d.ill_formed && unicode::is_white_space(d.code_point)) spaced = true;
    at += d.size;
  }
  if (key.empty() || spaced) return std::unexpected(no_key_value(n, line));
  entry.key = key;
  return entry;
}

// Returns the line at `at` and moves `at` past its line feed. After a last line with no line feed,
// `at` becomes size + 1, which ends the caller's `at <= all.size()` loop. Calling again from there
// would make substr throw.
std::string_view line_at(std::string_view text, std::size_t& at) {
  const auto end = text.find('\n', at);
  const auto line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  at = end == std::string_view::npos ? text.size() + 1 : end + 1;
  return line;
}

std::string too_long(std::string_view what, std::size_t limit) {
  return fmt::format("SKILL.md: a skill's {} is at most {} characters", what, limit);
}

}  // namespace

bool is_valid_skill_name(std::string_view name) {
  // Bytes equal characters for a name that passes, as the loop below admits ASCII alone.
  if (name.empty() || name.size() > max_skill_name_chars) return false;
  if (name.front() == '-' || name.back() == '-' || name.find("--") != std::string_view::npos) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

Result<SkillDocument> parse_skill_front_matter(std::string_view input) {
  // A UTF-8 byte order mark would otherwise sit before the first `---` and make that line fail.
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  std::string text;
  text.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Drops a carriage return only before a line feed, in the instructions too; a lone one is
    // kept.
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    text += input[i];
  }
  const std::string_view all = text;
  std::size_t at = 0;
  // Trailing white space is allowed on a `---` line, leading white space is not.
  if (unicode::trim_end(line_at(all, at)) != "---")
    return std::unexpected(std::string(
        "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"));
  std::vector<std::string_view> lines;
  bool closed = false;
  while (at <= all.size()) {
    const auto line = line_at(all, at);
    if (unicode::trim_end(line) == "---") {
      closed = true;
      break;
    }
    lines.push_back(line);
  }
  if (!closed) return std::unexpected(std::string("SKILL.md's frontmatter never ends: close it with a line of `---`"));
  SkillDocument document;
  // `at` may be size + 1 when the closing line ends the text, and substr would throw there.
  if (at < all.size()) {
    auto rest = all.substr(at);
    while (!rest.empty() && rest[0] == '\n') rest.remove_prefix(1);
    document.instructions = rest;
  }

  std::vector<Entry> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t n = i + 2;
    std::string_view line = lines[i];
    // Two carriage returns before a line feed leave one behind after the pass above.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank and indented lines belong to the latest key, because blocks and plain text give blank
    // lines a meaning. Before the first key, blank lines are dropped.
    if (blank(line) || starts_with_white_space(line)) {
      if (!entries.empty()) entries.back().more.emplace_back(line);
      else if (!blank(line))
        return std::unexpected(fmt::format("line {} of SKILL.md's frontmatter is indented, under no key", n));
      continue;
    }
    if (line[0] == '#') continue;
    auto entry = key_line(n, line);
    if (!entry) return std::unexpected(entry.error());
    entries.push_back(std::move(*entry));
  }

  std::vector<std::pair<std::string, Value>> values;
  // Every entry is read, used or not, so an unclosed list under `tags` refuses the whole file. The
  // check for a repeated key comes before its second value is read.
  for (const auto& entry : entries) {
    for (const auto& [key, value] : values)
      if (key == entry.key) return std::unexpected(fmt::format("SKILL.md's frontmatter gives `{}` twice", key));
    auto value = read_value(entry);
    if (!value) return std::unexpected(fmt::format("SKILL.md's `{}`: {}", entry.key, value.error()));
    values.emplace_back(entry.key, std::move(*value));
  }
  // Looks up a key's text, trimmed. A missing key and an empty value both give nullopt, while a
  // list or mapping is an error.
  auto field = [&values](std::string_view key) -> Result<std::optional<std::string>> {
    for (const auto& [k, value] : values) {
      if (k != key) continue;
      const auto* text = std::get_if<std::string>(&value);
      if (!text) return std::unexpected(fmt::format("SKILL.md's `{}` must be text", key));
      const auto t = unicode::trim(*text);
      if (t.empty()) return std::nullopt;
      return std::string(t);
    }
    return std::nullopt;
  };
  // All four are looked up before any is checked, so a list under `license` is reported ahead of a
  // missing name.
  auto name = field("name");
  if (!name) return std::unexpected(name.error());
  auto description = field("description");
  if (!description) return std::unexpected(description.error());
  auto license = field("license");
  if (!license) return std::unexpected(license.error());
  auto compatibility = field("compatibility");
  if (!compatibility) return std::unexpected(compatibility.error());

  if (!*name) return std::unexpected(std::string("SKILL.md: give the skill a name"));
  // `n` refers into `name`, which is moved from at the end, so it mustn't be used after that.
  const std::string& n = **name;
  // Repeats the rules of is_valid_skill_name one by one so that each has its own sentence. Length
  // goes first: 65 capitals are told about the limit, not the letters.
  if (unicode::count_chars(n) > max_skill_name_chars)
    return std::unexpected(fmt::format("SKILL.md: a skill's name is at most {} characters", max_skill_name_chars));
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return std::unexpected(fmt::format(
          "SKILL.md: a skill's name is lower-case letters, digits and hyphens, like pdf-processing: \"{}\" is not", n));
  if (n.front() == '-' || n.back() == '-')
    return std::unexpected(std::string("SKILL.md: a skill's name doesn't start or end with a hyphen"));
  if (n.find("--") != std::string::npos)
    return std::unexpected(std::string("SKILL.md: a skill's name has no two hyphens in a row"));
  if (!*description) return std::unexpected(std::string("SKILL.md: describe what the skill does and when to use it"));
  // Counts characters, so 1024 two-byte letters pass although they take 2048 bytes.
  if (unicode::count_chars(**description) > 1024) return std::unexpected(too_long("description", 1024));
  if (*license && unicode::count_chars(**license) > 200) return std::unexpected(too_long("license", 200));
  if (*compatibility && unicode::count_chars(**compatibility) > 500)
    return std::unexpected(too_long("compatibility note", 500));
  document.front = {std::move(**name), std::move(**description), std::move(*license), std::move(*compatibility)};
  return document;
}

}  // namespace plovern_lib::skills

/*
 * Turns one row of the dated copy into the JSON record the server takes, strictly by a table of
 * fields per kind. row_to_json picks the table with fields_of, finds each column by name and lets
 * read_field check the stored type against the field's Rule; the first mismatch fails the row with
 * a text naming the column. Links also carry their saved page, which is read from the knowledge
 * folder. The file and UTF-8 helpers at the end are shared with the code that moves the knowledge
 * files. No state is kept between calls.
 */
#include "desktop/backup/moved_rows.h"

#include "desktop/platform/base64.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <span>

#include "desktop/platform/files.h"
#include "desktop/result.h"

namespace plovern_lib::backup {

using plovern_core::json::Json;

namespace {

// How a column's stored value is checked and written as JSON. Unless a rule below allows it, null
// fails the row; SQLite does not hold a column to its declared type, so the stored type is checked
// for each value.
enum class Rule : std::uint8_t {
  text,
  optional_text,
  integer,
  optional_integer,
  optional_number,
  // An integer, written as a boolean: 1 is true and any other number is false.
  flag,
  // Stored JSON, sent as a value and not as a quoted string. Null and text that does not parse
  // both become null.
  json_text,
  // As json_text, but a null column becomes []. Text that does not parse still becomes null.
  json_text_or_empty_array,
  // Text that must equal one of the field's `words`, case included.
  word,
  optional_word,
  // A blob, sent as base64 text.
  bytes,
  // The saved page of a link, read from the knowledge folder by `file`.
  link_page,
};

using Words = std::span<const std::string_view>;

// One key of a record and the column it comes from. The order of the fields in a table is the
// order of the keys in the record.
struct Field {
  std::string_view key;
  std::string_view column;
  Rule rule;
  // Used by the word rules only. A word rule with this left empty would refuse every text.
  Words words = {};
};

// The words each column may hold. A stored value outside its list fails the row, so a new word in
// the database has to be added here too. The arrays are static, so the spans in the field tables
// stay valid.
constexpr std::string_view trigger_words[] = {"scheduled", "manual"};
constexpr std::string_view run_status_words[] = {"running", "succeeded", "partial", "failed"};
constexpr std::string_view source_words[] = {"posts", "comments", "reactions"};
constexpr std::string_view scrape_status_words[] = {"running", "succeeded", "failed"};
constexpr std::string_view tier_words[] = {"fresh", "active", "quiet", "dormant"};
constexpr std::string_view activity_kind_words[] = {"post", "comment", "reaction"};
constexpr std::string_view importance_words[] = {"high", "medium", "low"};
constexpr std::string_view proposal_kind_words[] = {"comment", "reply"};
constexpr std::string_view proposal_status_words[] = {"writing", "written", "failed", "cancelled"};
// Shared by proposals, engagements, schedules and responses, so a change here reaches all four.
constexpr std::string_view reaction_words[] = {"like", "celebrate", "support", "love", "insightful", "funny"};
constexpr std::string_view action_words[] = {"none", "repost", "comment"};
// Not the same as action_words: a part can be a reaction but never "none".
constexpr std::string_view part_words[] = {"reaction", "repost", "comment"};
constexpr std::string_view engagement_source_words[] = {"schedule", "extension", "claude", "manual"};
constexpr std::string_view schedule_status_words[] = {"scheduled", "sending", "done", "failed", "cancelled"};
constexpr std::string_view role_words[] = {"user", "claude", "error", "tool", "compaction"};
constexpr std::string_view tool_status_words[] = {"running", "done", "failed"};

// One table per kind. A column missing from the row is an error, even for an optional field, so
// each column named here has to exist in the copy's schema.
constexpr Field leads[] = {
    {"id", "id", Rule::text},
    {"linkedinUrl", "linkedin_url", Rule::text},
    {"name", "name", Rule::optional_text},
    {"pictureUrl", "picture_url", Rule::optional_text},
    {"headline", "headline", Rule::optional_text},
    {"location", "location", Rule::optional_text},
    {"lookedUpAt", "looked_up_at", Rule::optional_integer},
    {"createdAt", "created_at", Rule::integer},
    {"removedAt", "removed_at", Rule::optional_integer},
};
constexpr Field blocklist[] = {
    {"id", "id", Rule::text},
    {"linkedinUrl", "linkedin_url", Rule::text},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field tags[] = {
    {"id", "id", Rule::text},
    {"name", "name", Rule::text},
    {"description", "description", Rule::text},
    {"priority", "priority", Rule::optional_integer},
    {"createdAt", "created_at", Rule::integer},
    {"updatedAt", "updated_at", Rule::integer},
};
constexpr Field notes[] = {
    {"id", "id", Rule::text},
    {"leadId", "lead_id", Rule::text},
    {"text", "text", Rule::text},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field runs[] = {
    {"id", "id", Rule::text},
    {"trigger", "trigger", Rule::word, trigger_words},
    {"slot", "slot", Rule::optional_text},
    {"status", "status", Rule::word, run_status_words},
    {"planned", "planned", Rule::optional_integer},
    {"plannedTiers", "planned_tiers", Rule::json_text},
    {"startedAt", "started_at", Rule::integer},
    {"finishedAt", "finished_at", Rule::optional_integer},
};
constexpr Field scrapes[] = {
    {"id", "id", Rule::text},
    {"runId", "run_id", Rule::text},
    {"leadId", "lead_id", Rule::text},
    {"source", "source", Rule::word, source_words},
    {"status", "status", Rule::word, scrape_status_words},
    {"apifyRunId", "apify_run_id", Rule::optional_text},
    {"found", "found", Rule::optional_integer},
    {"added", "added", Rule::optional_integer},
    {"error", "error", Rule::optional_text},
    {"costUsd", "cost_usd", Rule::optional_number},
    {"tier", "tier", Rule::optional_word, tier_words},
    {"startedAt", "started_at", Rule::integer},
    {"finishedAt", "finished_at", Rule::optional_integer},
};
constexpr Field usage[] = {
    {"id", "id", Rule::text},
    {"runId", "run_id", Rule::text},
    {"source", "source", Rule::word, source_words},
    {"leads", "leads", Rule::integer},
    {"active", "active", Rule::integer},
    {"budget", "budget", Rule::integer},
    {"returned", "returned", Rule::integer},
    {"costUsd", "cost_usd", Rule::optional_number},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field researches[] = {
    {"id", "id", Rule::text},
    {"profileUrl", "profile_url", Rule::text},
    {"details", "details", Rule::flag},
    {"posts", "posts", Rule::integer},
    {"comments", "comments", Rule::integer},
    {"returned", "returned", Rule::integer},
    {"costUsd", "cost_usd", Rule::optional_number},
    {"createdAt", "created_at", Rule::integer},
};
// `raw` is parsed and sent as a JSON value, not as text.
constexpr Field activities[] = {
    {"id", "id", Rule::text},
    {"leadId", "lead_id", Rule::text},
    {"scrapeId", "scrape_id", Rule::text},
    {"kind", "kind", Rule::word, activity_kind_words},
    {"externalId", "external_id", Rule::text},
    {"url", "url", Rule::text},
    {"text", "text", Rule::optional_text},
    {"occurredAt", "occurred_at", Rule::optional_integer},
    {"targetUrl", "target_url", Rule::optional_text},
    {"targetText", "target_text", Rule::optional_text},
    {"targetAuthor", "target_author", Rule::optional_text},
    {"targetAuthorPicture", "target_author_picture", Rule::optional_text},
    {"targetAuthorUrl", "target_author_url", Rule::optional_text},
    {"raw", "raw", Rule::json_text},
    {"shareId", "share_id", Rule::optional_text},
    {"threadId", "thread_id", Rule::optional_text},
    {"countedAt", "counted_at", Rule::optional_integer},
    {"reactionCount", "reaction_count", Rule::optional_integer},
    {"commentCount", "comment_count", Rule::optional_integer},
    {"shareCount", "share_count", Rule::optional_integer},
    {"likeCount", "like_count", Rule::optional_integer},
    {"celebrateCount", "celebrate_count", Rule::optional_integer},
    {"supportCount", "support_count", Rule::optional_integer},
    {"loveCount", "love_count", Rule::optional_integer},
    {"insightfulCount", "insightful_count", Rule::optional_integer},
    {"funnyCount", "funny_count", Rule::optional_integer},
    {"summary", "summary", Rule::optional_text},
    {"importance", "importance", Rule::optional_word, importance_words},
    {"settledAt", "settled_at", Rule::optional_integer},
    {"snoozedUntil", "snoozed_until", Rule::optional_integer},
    {"createdAt", "created_at", Rule::integer},
};
// No id of its own: the activity and the tag together name the row.
constexpr Field activity_tags[] = {
    {"activityId", "activity_id", Rule::text},
    {"tagId", "tag_id", Rule::text},
};
constexpr Field proposals[] = {
    {"id", "id", Rule::text},
    {"activityId", "activity_id", Rule::text},
    {"kind", "kind", Rule::word, proposal_kind_words},
    {"status", "status", Rule::word, proposal_status_words},
    {"error", "error", Rule::optional_text},
    {"suggestedReaction", "suggested_reaction", Rule::optional_word, reaction_words},
    {"suggestedAction", "suggested_action", Rule::optional_word, action_words},
    {"suggestionReason", "suggestion_reason", Rule::optional_text},
    {"createdAt", "created_at", Rule::integer},
    {"updatedAt", "updated_at", Rule::integer},
};
constexpr Field choices[] = {
    {"id", "id", Rule::text},
    {"proposalId", "proposal_id", Rule::text},
    {"position", "position", Rule::integer},
    {"text", "text", Rule::text},
    {"reason", "reason", Rule::text},
    {"pick", "pick", Rule::flag},
};
// Keyed by proposalId, with no id field.
constexpr Field transcripts[] = {
    {"proposalId", "proposal_id", Rule::text},
    {"body", "body", Rule::json_text},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field engagements[] = {
    {"id", "id", Rule::text},
    {"activityId", "activity_id", Rule::text},
    {"part", "part", Rule::word, part_words},
    {"reaction", "reaction", Rule::optional_word, reaction_words},
    {"text", "text", Rule::optional_text},
    {"linkedinUrn", "linkedin_urn", Rule::optional_text},
    {"source", "source", Rule::word, engagement_source_words},
    {"madeAt", "made_at", Rule::integer},
    {"undoneAt", "undone_at", Rule::optional_integer},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field schedules[] = {
    {"id", "id", Rule::text},
    {"proposalId", "proposal_id", Rule::text},
    {"part", "part", Rule::word, part_words},
    {"reaction", "reaction", Rule::optional_word, reaction_words},
    {"text", "text", Rule::optional_text},
    {"dueAt", "due_at", Rule::integer},
    {"status", "status", Rule::word, schedule_status_words},
    {"engagementId", "engagement_id", Rule::optional_text},
    {"error", "error", Rule::optional_text},
    {"createdAt", "created_at", Rule::integer},
    {"updatedAt", "updated_at", Rule::integer},
};
// Here `part` is plain text, unlike in engagements and schedules, so no word list limits it.
constexpr Field responses[] = {
    {"id", "id", Rule::text},
    {"engagementId", "engagement_id", Rule::text},
    {"part", "part", Rule::text},
    {"reaction", "reaction", Rule::optional_word, reaction_words},
    {"text", "text", Rule::optional_text},
    {"linkedinUrn", "linkedin_urn", Rule::optional_text},
    {"byName", "by_name", Rule::text},
    {"byUrl", "by_url", Rule::optional_text},
    {"madeAt", "made_at", Rule::integer},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field profile_views[] = {
    {"id", "id", Rule::text},
    {"leadId", "lead_id", Rule::text},
    {"viewedAt", "viewed_at", Rule::integer},
    {"precision", "precision", Rule::integer},
    {"headline", "headline", Rule::optional_text},
    {"createdAt", "created_at", Rule::integer},
};
// `media` is the one field that turns a null column into an empty array.
constexpr Field refs[] = {
    {"id", "id", Rule::text},
    {"urn", "urn", Rule::text},
    {"url", "url", Rule::text},
    {"authorName", "author_name", Rule::optional_text},
    {"authorUrl", "author_url", Rule::optional_text},
    {"authorPictureUrl", "author_picture_url", Rule::optional_text},
    {"authorHeadline", "author_headline", Rule::optional_text},
    {"context", "context", Rule::optional_text},
    {"text", "text", Rule::optional_text},
    {"media", "media", Rule::json_text_or_empty_array},
    {"reactions", "reactions", Rule::optional_integer},
    {"comments", "comments", Rule::optional_integer},
    {"reposts", "reposts", Rule::optional_integer},
    {"postedAt", "posted_at", Rule::optional_integer},
    {"precision", "precision", Rule::optional_integer},
    {"pageUrl", "page_url", Rule::text},
    {"note", "note", Rule::optional_text},
    {"createdAt", "created_at", Rule::integer},
    {"updatedAt", "updated_at", Rule::integer},
};
constexpr Field chats[] = {
    {"id", "id", Rule::text},
    {"title", "title", Rule::optional_text},
    {"sessionId", "session_id", Rule::optional_text},
    {"createdAt", "created_at", Rule::integer},
    {"updatedAt", "updated_at", Rule::integer},
};
constexpr Field messages[] = {
    {"id", "id", Rule::text},
    {"chatId", "chat_id", Rule::text},
    {"role", "role", Rule::word, role_words},
    {"text", "text", Rule::text},
    {"toolInput", "tool_input", Rule::json_text},
    {"toolStatus", "tool_status", Rule::optional_word, tool_status_words},
    {"toolOutput", "tool_output", Rule::optional_text},
    {"proposalId", "proposal_id", Rule::optional_text},
    {"pageTitle", "page_title", Rule::optional_text},
    {"pageUrl", "page_url", Rule::optional_text},
    {"createdAt", "created_at", Rule::integer},
};
constexpr Field message_images[] = {
    {"id", "id", Rule::text},
    {"messageId", "message_id", Rule::text},
    {"position", "position", Rule::integer},
    {"mediaType", "media_type", Rule::text},
    {"data", "data", Rule::bytes},
};
// `data` has no column: its rule reads the saved page instead. row_to_json and links_read_order
// refer to these fields by place, so adding or moving one means changing both.
constexpr Field links[] = {
    {"id", "id", Rule::text},
    {"url", "url", Rule::text},
    {"title", "title", Rule::optional_text},
    {"file", "file", Rule::text},
    {"fetchedAt", "fetched_at", Rule::integer},
    {"createdAt", "created_at", Rule::integer},
    {"data", "", Rule::link_page},
};
// The saved page is found by `file`, so that is read first.
constexpr std::size_t links_read_order[] = {3, 0, 1, 2, 6, 4, 5};

// The field table of a kind. The switch has no default, so a compiler can warn when a new kind is
// not handled.
std::span<const Field> fields_of(MovedTable table) {
  switch (table) {
    case MovedTable::leads:
      return leads;
    case MovedTable::blocklist:
      return blocklist;
    case MovedTable::tags:
      return tags;
    case MovedTable::notes:
      return notes;
    case MovedTable::runs:
      return runs;
    case MovedTable::scrapes:
      return scrapes;
    case MovedTable::usage:
      return usage;
    case MovedTable::researches:
      return researches;
    case MovedTable::activities:
      return activities;
    case MovedTable::activity_tags:
      return activity_tags;
    case MovedTable::proposals:
      return proposals;
    case MovedTable::choices:
      return choices;
    case MovedTable::transcripts:
      return transcripts;
    case MovedTable::engagements:
      return engagements;
    case MovedTable::schedules:
      return schedules;
    case MovedTable::responses:
      return responses;
    case MovedTable::profile_views:
      return profile_views;
    case MovedTable::refs:
      return refs;
    case MovedTable::chats:
      return chats;
    case MovedTable::messages:
      return messages;
    case MovedTable::message_images:
      return message_images;
    case MovedTable::links:
      return links;
    // Files come from the folder and not from a table; row_to_json takes the empty span as the
    // sign of that.
    case MovedTable::files:
      return {};
  }
  return {};
}

// Folds only A to Z, whatever the locale. Bytes above 0x7F must match exactly.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `index` is the column's place in the row, counted from 0: an id stored as a number gives
// "Invalid column type Integer at index: 0, name: id" when id comes first.
std::string type_error(Storage storage, int index, std::string_view name) {
  return fmt::format("Invalid column type {} at index: {}, name: {}", storage_name(storage), index, name);
}

// The final `false` turns exceptions off, so text that does not parse, the empty text included,
// comes back as a discarded value.
Json parsed_or_null(std::string_view text) {
  // The stored text keeps its object keys in order; text that is not JSON
  // is sent as null rather than failing the row.
  Json value = Json::parse(text.begin(), text.end(), nullptr, false);
  // A discarded value must not get into a record; null takes its place. The stored text "null"
  // gives the same result.
  if (value.is_discarded()) return Json(nullptr);
  return value;
}

// Reads one field's value from the row, or the failure text.
Result<Json> read_field(const Field& field, const RowView& row, int index) {
  Cell cell = row.cell(index);
  std::string_view name = row.name(index);
  // Evaluated only on failure, and always about this cell: its stored type, place and name.
  auto wrong = [&] { return std::unexpected(type_error(cell.storage, index, name)); };
  // Checks the bytes before they go into a JSON string, since dumping a string that is not UTF-8
  // would throw.
  auto text = [&]() -> Result<std::string_view> {
    if (auto fault = utf8_fault(cell.bytes))
      return std::unexpected(fmt::format("{} at index {}", *fault, index));
    return cell.bytes;
  };
  // The rules that accept a null column. The others, such as text, integer, flag, word and bytes,
  // treat null as a wrong type.
  bool optional = field.rule == Rule::optional_text || field.rule == Rule::optional_integer ||
                  field.rule == Rule::optional_number || field.rule == Rule::optional_word ||
                  field.rule == Rule::json_text || field.rule == Rule::json_text_or_empty_array;
  // Settled before the switch, so the cases below never see a null cell. The empty array has to be
  // tested first, because its rule also counts as optional.
  if (cell.storage == Storage::null) {
    if (field.rule == Rule::json_text_or_empty_array) return Json::array();
    if (optional) return Json(nullptr);
    return wrong();
  }
  switch (field.rule) {
    case Rule::text:
    case Rule::optional_text: {
      if (cell.storage != Storage::text) return wrong();
      auto t = text();
      if (!t) return std::unexpected(t.error());
      return Json(std::string(*t));
    }
    case Rule::integer:
    case Rule::optional_integer:
      // No conversion: a real such as 3.0 or the text "3" is refused.
      if (cell.storage != Storage::integer) return wrong();
      return Json(cell.integer);
    case Rule::optional_number: {
      double value = 0;
      // SQLite may hand back a whole number as an integer, so both number types are accepted here.
      if (cell.storage == Storage::real)
        value = cell.real;
      else if (cell.storage == Storage::integer)
        value = static_cast<double>(cell.integer);
      else
        return wrong();
      // JSON has no infinity or NaN, so such a value is sent as null.
      if (!std::isfinite(value)) return Json(nullptr);
      return Json(value);
    }
    case Rule::flag:
      if (cell.storage != Storage::integer) return wrong();
      return Json(cell.integer == 1);
    case Rule::json_text:
    case Rule::json_text_or_empty_array: {
      if (cell.storage != Storage::text) return wrong();
      auto t = text();
      if (!t) return std::unexpected(t.error());
      return parsed_or_null(*t);
    }
    // Needs no UTF-8 check, because only a text equal to a listed word gets through. An unlisted
    // word is reported as a wrong column type "Text".
    case Rule::word:
    case Rule::optional_word: {
      if (cell.storage != Storage::text) return wrong();
      for (auto word : field.words)
        if (cell.bytes == word) return Json(std::string(word));
      return wrong();
    }
    case Rule::bytes:
      if (cell.storage != Storage::blob) return wrong();
      return Json(platform::encode_base64(cell.bytes));
    // row_to_json handles this rule before it calls here, as it has no column to read.
    case Rule::link_page:
      break;
  }
  return wrong();
}

// Finds a column by name, so the query's column order does not matter. With two columns of the
// same name the first one wins; -1 means there is none.
int find_column(const RowView& row, std::string_view column) {
  for (int i = 0; i < row.size(); ++i)
    if (ascii_equal_ignoring_case(row.name(i), column)) return i;
  return -1;
}

}  // namespace

// The type names used in the failure texts.
std::string_view storage_name(Storage storage) {
  switch (storage) {
    case Storage::null:
      return "Null";
    case Storage::integer:
      return "Integer";
    case Storage::real:
      return "Real";
    case Storage::text:
      return "Text";
    case Storage::blob:
      return "Blob";
  }
  // Reached only by a value outside the enum.
  return "Null";
}

// Builds the record in two steps: the values are read into the places of their fields, then
// written out in field order. Reading order can therefore differ from key order. The first failure
// ends the row and no partial record is returned.
Result<Json> row_to_json(const std::filesystem::path& knowledge, MovedTable table,
                                             const RowView& row) {
  auto fields = fields_of(table);
  if (fields.empty()) return std::unexpected(std::string("files have no rows"));
  std::vector<Json> values(fields.size());
  std::vector<std::size_t> order;
  // Links read `file` first and the page before the two times: 3, 0, 1, 2, 6, 4, 5. The reading
  // order also decides which failure is reported when a row has several.
  if (table == MovedTable::links) {
    order.assign(std::begin(links_read_order), std::end(links_read_order));
  } else {
    for (std::size_t i = 0; i < fields.size(); ++i) order.push_back(i);
  }
  for (std::size_t at : order) {
    const Field& field = fields[at];
    if (field.rule == Rule::link_page) {
      // `file` (place 3) has been read by now.
      auto page = read_link_file(knowledge, values[3].get_ref<const std::string&>());
      // A page that cannot be read leaves `data` null and the link still moves.
      values[at] = page ? Json(std::move(*page)) : Json(nullptr);
      continue;
    }
    // Looked up for each row anew, so rows from different queries can be mixed freely.
    int index = find_column(row, field.column);
    if (index < 0) return std::unexpected(fmt::format("Invalid column name: {}", field.column));
    auto value = read_field(field, row, index);
    if (!value) return std::unexpected(std::move(value.error()));
    values[at] = std::move(*value);
  }
  Json record = Json::object();
  // Goes by field order and not by `order`, so a link's keys still start with id although `file`
  // was read first.
  for (std::size_t i = 0; i < fields.size(); ++i) record[std::string(fields[i].key)] = std::move(values[i]);
  return record;
}

// The keys of a kind's records in the order they are written; empty for files.
std::vector<std::string_view> record_keys(MovedTable table) {
  std::vector<std::string_view> keys;
  for (const auto& f : fields_of(table)) keys.push_back(f.key);
  return keys;
}


// Reads a whole regular file of at most `limit` bytes. The failure carries its kind beside its
// text, so a caller can skip a file that is too large and still stop on one it cannot read.
std::expected<std::string, std::pair<ReadFailure, std::string>> read_small_file(
    const std::filesystem::path& path, std::size_t limit) {
  auto failed = [&](int error) {
    return std::unexpected(std::pair{ReadFailure::unreadable, platform::error_text(error)});
  };
  // O_NOFOLLOW refuses a link in the last part of the path only. O_NONBLOCK keeps the open from
  // waiting for a writer when the path is a named pipe, which the type check below then turns
  // away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return failed(errno);
  // Closes the descriptor on every way out below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asked of the open descriptor and not of the path, so the checks and the reads concern the same
  // file even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return failed(errno);
  // Anything but a regular file, a pipe or device included, is reported with the text for a
  // directory.
  if (!S_ISREG(st.st_mode)) return failed(EISDIR);
  std::string data;
  // One byte past the limit tells a file that is too large.
  const std::size_t most = limit + 1;
  // One byte more than the stated size lets the end be seen without growing the buffer: a file of
  // 5 bytes gets 6, the first read fills 5 and the next returns 0.
  data.resize(std::min<std::size_t>(most, static_cast<std::size_t>(st.st_size) + 1));
  std::size_t have = 0;
  for (;;) {
    // The buffer is full, so the file is longer than fstat said or over the limit. It grows up to
    // limit + 1 bytes and no further, which bounds the memory used however fast the file grows.
    if (have == data.size()) {
      if (data.size() >= most) break;
      data.resize(std::min(most, data.size() * 2 + 4096));
    }
    ssize_t n = ::read(fd, data.data() + have, data.size() - have);
    // A signal interrupted the read before any byte came; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  // Cuts off the spare room. A file of exactly `limit` bytes ends with have == limit and passes.
  data.resize(have);
  if (have > limit)
    return std::unexpected(std::pair{ReadFailure::too_large, std::string("larger than 10 MB")});
  return data;
}

// The saved page of a link as base64, or nothing. A name that is refused, a missing file and one
// above the size limit all give the same empty answer, so the reason is not passed on.
std::optional<std::string> read_link_file(const std::filesystem::path& knowledge, std::string_view file) {
  // `file` comes from the database, so it is checked as a plain name before it is joined to the
  // folder's path.
  if (!cloud::check_plain_file_name(file)) return std::nullopt;
  auto data = read_small_file(knowledge / "links" / std::string(file));
  if (!data) return std::nullopt;
  return platform::encode_base64(*data);
}

// Says what is wrong with the first bad sequence, or nothing when the text is valid UTF-8, as an
// empty text is. Indexes count bytes and not characters.
std::optional<std::string> utf8_fault(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  // char may be signed, and then the bytes from 0x80 up would compare as negative numbers.
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    unsigned char c = at(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The first byte tells the length. 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1
    // could only start overlong forms, and from 0xF5 up the value would pass U+10FFFF; these get
    // 0.
    std::size_t width = c >= 0xC2 && c <= 0xDF   ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
    if (width == 0) return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
    // The second byte's range depends on the first (no overlongs, no
    // surrogates, nothing past U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    // Without these four bounds E0 9F BF would pass as U+07FF, which fits in two bytes, ED A0 80
    // as the surrogate U+D800, F0 8F BF BF as U+FFFF in one byte too many, and F4 90 80 80 as
    // U+110000.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    // Counts the bytes that were right so far, the first one included, for the failure text.
    std::size_t good = 1;
    for (std::size_t k = 1; k < width; ++k) {
      // The text ends inside a sequence whose bytes were right so far: E2 82 at the end is
      // incomplete, not invalid.
      if (i + k >= n) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      unsigned char b = at(i + k);
      bool ok = k == 1 ? b >= lo && b <= hi : b >= 0x80 && b <= 0xBF;
      // E2 82 41 fails at its third byte, so the text speaks of 2 bytes; the index is that of the
      // first byte, E2.
      if (!ok) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", good, i);
      ++good;
    }
    i += width;
  }
  return std::nullopt;
}

}  // namespace plovern_lib::backup

/*
 * Sends the database copy's rows, the moved files and the settings to the cloud as one import,
 * then asks which keys are missing there. Mover::run fixes the order: open the import, send the
 * tables page by page, put the settings, check the tables and send missing rows again, then
 * finish. Opening the import supplies the id used in later paths and the progress from which an
 * interrupted move resumes. The first failure ends the run with a sentence for the caller, while
 * the report callback is told of progress along the way.
 */
#include "desktop/backup/move.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "desktop/backup/copy_reader.h"
#include "desktop/backup/moved_files.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_lib::backup {

using cloud::CloudError;
using cloud::CloudErrorKind;
using cloud::Method;
using plovern_core::json::Json;

namespace {

using Failure = std::unexpected<std::string>;

Failure copy_unreadable(const std::string& why) {
  return Failure("the backup copy can't be read: " + why);
}

// One move: its session, the import's id, and the cloud's requests.
class Mover {
 public:
  // Copy, session and reporter are held by reference and must outlive the Mover; the limits are
  // copied.
  Mover(const MoveCopy& copy, const cloud::OrgSession& session, const MoveReporter& report,
        const MoveLimits& limits)
      : copy_(copy), session_(session), report_(report), limits_(limits) {}

  Result<std::vector<TableReport>> run(const Settings& settings);

 private:
  // Keeps the start time and path beside the answer, because read() has to pass them to
  // read_answer after the request is gone.
  struct Answer {
    cloud::CloudAnswer answer;
    cloud::Clock::time_point start;
    std::string path;
  };

  // The sentence of a failed request; a SignedOut forgets the session (only
  // while it is still the one the move was given).
  std::string refused(CloudError error) const {
    if (error.kind == CloudErrorKind::signed_out) {
      // A failure to forget the session goes to stderr only. The caller still gets the sentence of
      // the request that was refused.
      if (auto forgot = cloud::forget_session_if_current(*session_.client, session_.token); !forgot)
        std::fprintf(stderr, "%s\n", forgot.error().c_str());
    }
    return std::move(error.text);
  }

  // Takes an optional so that import_area's result can be passed straight in. An area that
  // couldn't be built and an org that gives no path end in the same sentence.
  Result<std::string> path(std::optional<std::string> area) const {
    std::optional<std::string> full;
    if (area) full = cloud::org_path(session_.org, *area);
    if (!full) return Failure(cloud::detail::unusable_org().text);
    return *full;
  }
  // Usable only after start() has set import_id_.
  std::optional<std::string> import_area(std::string_view last) const {
    return cloud::PathBuilder().word("imports").id(import_id_).word(last).build();
  }

  Result<Answer> send(Method method, std::string full_path, Json body,
                                          std::chrono::milliseconds timeout) {
    auto& conn = session_.client->connection();
    const auto start = conn.now();
    cloud::CloudRequest request{std::move(body), timeout, method, full_path, session_.token};
    auto outcome = cloud::send_shared_request(conn, request);
    if (!outcome) return Failure(refused(std::move(outcome.error())));
    // Made whole at once: an answer filled in later is one GCC's release
    // build takes for read before it is set.
    return Answer{std::move(*outcome), start, std::move(full_path)};
  }

  // With log_shape the answer goes through read_answer, which gets the connection, method, path
  // and start time. Without it the body is parsed directly, and a mismatch leaves only a sentence
  // with the status. Row chunks take the second way, the import and the checks the first.
  template <class T>
  Result<T> read(Method method, const Answer& sent, bool log_shape) {
    if (log_shape) {
      auto value =
          cloud::read_answer<T>(session_.client->connection(), method, sent.path, sent.start, sent.answer);
      if (!value) return Failure(std::move(value.error().text));
      return std::move(*value);
    }
    auto value = plovern_core::json::from_text<T>(sent.answer.body);
    if (!value) return Failure(cloud::unexpected_shape_sentence(sent.answer.status));
    return std::move(*value);
  }

  // The settings and the finish: any JSON document is a good answer.
  Result<void> send_document(Method method, std::string_view last, Json body) {
    auto full = path(import_area(last));
    if (!full) return Failure(full.error());
    auto answer = cloud::decode_cloud_json<Json>(session_.client->connection(), method, std::move(*full),
                                                 std::move(body), session_.token);
    if (!answer) return Failure(refused(std::move(answer.error())));
    return {};
  }

  // Needs begin < end, since rows[end - 1] is read. split_rows_by_size gives no empty chunks.
  Result<Landing> send_rows(MovedTable table, std::vector<PageRow>& rows,
                                                std::size_t begin, std::size_t end) {
    Json body = Json::object();
    body["table"] = std::string(table_name(table));
    body["last"] = rows[end - 1].key;
    Json list = Json::array();
    // The records are moved out, so the same vector can't be sent twice. Keys stay intact, and
    // check_table reads rows afresh when some must go again.
    for (std::size_t i = begin; i < end; ++i) list.push_back(std::move(rows[i].record));
    body["rows"] = std::move(list);
    auto full = path(import_area("rows"));
    if (!full) return Failure(full.error());
    auto sent = send(Method::post, std::move(*full), std::move(body), limits_.rows_timeout);
    if (!sent) return Failure(sent.error());
    return read<Landing>(Method::post, *sent, false);
  }

  // Sends rows in chunks; each landing goes to `landed`, when given.
  Result<void> send_chunks(MovedTable table, std::vector<PageRow>& rows,
                                               TableReport* landed) {
    std::vector<std::size_t> sizes;
    sizes.reserve(rows.size());
    for (const auto& r : rows) sizes.push_back(r.size);
    for (auto [begin, end] : split_rows_by_size(sizes, limits_.chunk_bytes)) {
      auto landing = send_rows(table, rows, begin, end);
      if (!landing) return Failure(landing.error());
      if (landed) {
        // The whole chunk counts as sent, whatever the landing says of merged or skipped rows. The
        // count grows only after the landing has been read, so a failed chunk adds nothing.
        landed->sent += static_cast<std::int64_t>(end - begin);
        landed->merged += landing->merged;
        for (auto& s : landing->skipped) landed->skipped.push_back(std::move(s));
      }
    }
    return {};
  }

  // check_table calls this up to twice per page: with all the page's keys, then with just those
  // reported missing.
  Result<Missing> check(MovedTable table, const std::vector<std::string>& keys) {
    Json body = Json::object();
    body["table"] = std::string(table_name(table));
    Json ids = Json::array();
    for (const auto& k : keys) ids.push_back(k);
    body["ids"] = std::move(ids);
    auto full = path(import_area("check"));
    if (!full) return Failure(full.error());
    auto sent = send(Method::post, std::move(*full), std::move(body), cloud::json_timeout);
    if (!sent) return Failure(sent.error());
    return read<Missing>(Method::post, *sent, true);
  }

  // Runs `f` on the copy under its lock.
  template <class F>
  auto on_copy(F&& f) {
    // A null copy_.lock means f runs unlocked. The lock is released when f returns, so it covers
    // one read of the copy and isn't held during a network request.
    std::unique_lock<std::mutex> lock;
    if (copy_.lock) lock = std::unique_lock(*copy_.lock);
    return f(*copy_.connection);
  }

  Result<void> start();
  Result<void> send_table(MovedTable table);
  Result<void> check_table(MovedTable table);

  const MoveCopy& copy_;
  const cloud::OrgSession& session_;
  const MoveReporter& report_;
  MoveLimits limits_;
  std::string import_id_;
  std::vector<Progress> progress_;
  std::vector<TableReport> finished_;
};

// Has to run before the other steps: it sets import_id_ for their paths and progress_ for
// send_table to search. Neither is set until the id has passed its check.
Result<void> Mover::start() {
  auto full = path(std::string("/imports"));
  if (!full) return Failure(full.error());
  Json body = Json::object();
  body["device"] = session_.client->device();
  auto sent = send(Method::post, std::move(*full), std::move(body), cloud::json_timeout);
  if (!sent) return Failure(sent.error());
  auto import = read<Import>(Method::post, *sent, true);
  if (!import) return Failure(import.error());
  // An id that cannot name a path is no answer the move can use.
  if (!cloud::usable_id(import->id)) return Failure(cloud::unexpected_shape_sentence(sent->answer.status));
  import_id_ = std::move(import->id);
  progress_ = std::move(import->tables);
  return {};
}

Result<void> Mover::send_table(MovedTable table) {
  const auto& kind = info(table);
  const bool files = table == MovedTable::files;
  std::int64_t total = 0;
  if (files) {
    auto listed = list_moved_files(copy_.knowledge);
    if (!listed) return copy_unreadable(listed.error());
    total = static_cast<std::int64_t>(listed->size());
  } else {
    auto counted = on_copy([&](db::Connection& c) { return count_rows(c, table); });
    if (!counted) return copy_unreadable(counted.error());
    total = *counted;
  }

  std::string cursor;
  TableReport current{table, total, 0, 0, {}};
  // A table the import already has progress for continues after its last key, with its earlier
  // count carried over and a negative count taken as 0. Other tables start with an empty cursor.
  auto resumed =
      std::find_if(progress_.begin(), progress_.end(), [&](const Progress& p) { return p.name == table; });
  if (resumed != progress_.end()) {
    cursor = resumed->last;
    current.sent = std::max<std::int64_t>(resumed->sent, 0);
  }

  for (;;) {
    // Reporting at the top of the loop means the last page's counts are also shown, on the pass
    // that then finds nothing more. The table in progress is added to a copy, so finished_ holds
    // completed tables only.
    auto shown = finished_;
    shown.push_back(current);
    // Only the figure shown is capped. With 1200 sent and a total of 1000 it reports 1000 of 1000,
    // while current.sent stays 1200.
    report_(state::Sending{table, std::min(current.sent, total), total}, shown);

    std::vector<PageRow> rows;
    if (files) {
      // The folder is listed again on each pass. The list must be in ascending name order, because
      // the last name taken becomes the cursor and a smaller name after it would be passed over.
      auto listed = list_moved_files(copy_.knowledge);
      if (!listed) return copy_unreadable(listed.error());
      std::vector<std::string> names;
      for (const auto& f : *listed) {
        if (f.name <= cursor) continue;
        names.push_back(f.name);
        if (static_cast<std::int64_t>(names.size()) == kind.page_size) break;
      }
      if (names.empty()) break;
      cursor = names.back();
      auto read = read_moved_files(copy_.knowledge, names);
      if (!read) return copy_unreadable(read.error());
      for (auto& s : read->skipped) current.skipped.push_back(std::move(s));
      rows = std::move(read->rows);
    } else {
      auto page = on_copy(
          [&](db::Connection& c) { return read_page(c, copy_.knowledge, table, cursor, kind.page_size); });
      if (!page) return copy_unreadable(page.error());
      if (page->empty()) break;
      cursor = page->back().key;
      rows = std::move(*page);
    }
    // A page whose files were all skipped has no rows, yet the cursor is already past it. The loop
    // goes on, since only a page without names or keys ends the table.
    if (rows.empty()) continue;
    if (auto sent = send_chunks(table, rows, &current); !sent) return sent;
  }
  finished_.push_back(std::move(current));
  return {};
}

// Walks the keys from the beginning, even for a table that was resumed, so rows sent in an earlier
// run are checked too. Rows sent again here don't change the counts in finished_.
Result<void> Mover::check_table(MovedTable table) {
  const bool files = table == MovedTable::files;
  report_(state::Checking{table}, finished_);
  std::string cursor;
  for (;;) {
    std::vector<std::string> keys;
    std::vector<MovedFile> listed;
    if (files) {
      auto list = list_moved_files(copy_.knowledge);
      if (!list) return copy_unreadable(list.error());
      listed = std::move(*list);
      for (const auto& f : listed) {
        // A file too large to move was never sent, so it is not asked for.
        if (f.name <= cursor || f.size > moved_file_limit) continue;
        keys.push_back(f.name);
        if (keys.size() == limits_.check_keys) break;
      }
    } else {
      auto read = on_copy([&](db::Connection& c) {
        return read_keys(c, table, cursor, static_cast<std::int64_t>(limits_.check_keys));
      });
      if (!read) return copy_unreadable(read.error());
      keys = std::move(*read);
    }
    if (keys.empty()) return {};
    cursor = keys.back();

    auto missing = check(table, keys);
    if (!missing) return Failure(missing.error());
    if (missing->missing.empty()) continue;

    std::vector<PageRow> rows;
    if (files) {
      // Names are picked from the local listing instead of straight from the answer, so a name
      // that isn't in the folder is never read.
      std::set<std::string> named(missing->missing.begin(), missing->missing.end());
      std::vector<std::string> names;
      for (const auto& f : listed)
        if (named.contains(f.name)) names.push_back(f.name);
      auto read = read_moved_files(copy_.knowledge, names);
      if (!read) return copy_unreadable(read.error());
      rows = std::move(read->rows);
    } else {
      auto read = on_copy(
          [&](db::Connection& c) { return refetch_rows(c, copy_.knowledge, table, missing->missing); });
      if (!read) return copy_unreadable(read.error());
      rows = std::move(*read);
    }
    // With nothing found to send, the second check still runs, so keys the copy no longer yields
    // are reported instead of being passed over.
    if (!rows.empty()) {
      if (auto sent = send_chunks(table, rows, nullptr); !sent) return sent;
    }
    // Only the missing keys are asked for again, and there is no third try. If 3 keys were missing
    // and 1 still is after sending, the move fails with the count 1.
    auto again = check(table, missing->missing);
    if (!again) return Failure(again.error());
    if (!again->missing.empty())
      return Failure(fmt::format("{} rows of {} didn't reach the cloud. Try again.", again->missing.size(),
                                 table_name(table)));
  }
}

Result<std::vector<TableReport>> Mover::run(const Settings& settings) {
  if (auto started = start(); !started) return Failure(started.error());
  for (const auto& kind : moved_tables)
    if (auto sent = send_table(kind.table); !sent) return Failure(sent.error());

  Json settings_json;
  // The settings are dumped once and the text thrown away, just to see whether that throws. Caught
  // here, the failure names the settings; left to move_local_data's handler, it would blame the
  // backup copy.
  try {
    settings_json = plovern_core::json::to_json(settings);
    (void)settings_json.dump();
  } catch (const std::exception& e) {
    return Failure(fmt::format("the settings can't be sent ({})", e.what()));
  }
  if (auto put = send_document(Method::put, "settings", std::move(settings_json)); !put)
    return Failure(put.error());

  for (const auto& kind : moved_tables)
    if (auto checked = check_table(kind.table); !checked) return Failure(checked.error());

  // Reached only when the check of each table has passed, so an import with rows known to be
  // missing is not finished.
  if (auto finished = send_document(Method::post, "finish", Json::object()); !finished)
    return Failure(finished.error());
  report_(state::Done{}, finished_);
  return finished_;
}

}  // namespace

// Fills chunks greedily and returns half-open index ranges in order. Sizes 40, 50, 30, 120, 10
// with a limit of 100 give (0,2), (2,3), (3,4) and (4,5). The i > begin test lets a row above the
// limit travel alone instead of producing an empty chunk before it. The sizes cover the records
// only, so the request body is somewhat larger than the limit suggests.
std::vector<std::pair<std::size_t, std::size_t>> split_rows_by_size(const std::vector<std::size_t>& sizes,
                                                                    std::size_t limit) {
  std::vector<std::pair<std::size_t, std::size_t>> chunks;
  std::size_t begin = 0, bytes = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (i > begin && bytes + sizes[i] > limit) {
      chunks.emplace_back(begin, i);
      begin = i;
      bytes = 0;
    }
    bytes += sizes[i];
  }
  if (begin < sizes.size()) chunks.emplace_back(begin, sizes.size());
  return chunks;
}

Result<std::vector<TableReport>> move_local_data(const MoveCopy& copy,
                                                                     const Settings& settings,
                                                                     const cloud::OrgSession& session,
                                                                     const MoveReporter& report,
                                                                     const MoveLimits& limits) {
  // on_copy and start() use these two pointers without asking, so both are checked before a Mover
  // exists.
  if (!copy.connection || !session.client)
    return Failure(std::string("the backup copy can't be read: it is not open"));
  try {
    Mover mover(copy, session, report, limits);
    return mover.run(settings);
  } catch (const std::exception& e) {
    // Turns exceptions from anywhere in the move into the same kind of failure as the returned
    // errors, so callers have one path to handle.
    return Failure(fmt::format("the backup copy can't be read: {}", e.what()));
  }
}

}  // namespace plovern_lib::backup

/*
 * Reads, checks and changes an organisation's publications on the server. Creating, adding media,
 * scheduling and publishing go through `post_to`, which tells the window once the server has
 * accepted. Changes to an existing publication's fields run while holding that publication's edit
 * key and are saved by `put_publication`, so that a text edit can read, alter and write without
 * another such change in between. The limits check gathers text, channels and media from the
 * request, falls back on the stored publication for what was not given, and compares them with one
 * table of platform limits.
 */
#include "desktop/state/publications.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "desktop/cloud/paging.h"
#include "desktop/remote/publications.h"
#include "desktop/state/edit_keys.h"
#include "desktop/state/work_items.h"
#include "edits/apply.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::state::publications::ToCheck);
PLOVERN_JSON_CODEC(plovern_lib::state::publications::Checked);
PLOVERN_JSON_CODEC(plovern_lib::state::publications::Part);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace posts = remote::publications;
namespace json = plovern_core::json;
using cloud::Method;
using json::Json;
using plovern_core::channels::Platform;
using plovern_core::publications::MediumKind;
using plovern_core::publications::Problem;
using plovern_core::publications::Room;
using publications::Checked;

namespace {

// What one platform takes. Every platform takes at most one video.
struct Limits {
  Platform platform;
  // The part of a channel id before its first dash, matched exactly, case included; `name` is what
  // messages show instead.
  std::string_view word;
  std::string_view name;
  // Counted by `count_chars`, not in bytes. The type holds at most 65,535, and the largest limit
  // here is 63,206.
  std::uint16_t characters;
  std::uint32_t images;
  std::uint32_t documents;
  // Set where text alone can't be posted, so an empty list of media is a problem in itself.
  bool needs_file;
};

// In the platforms' code order.
constexpr std::array<Limits, 11> platform_limits = {{
    {Platform::linkedin, "linkedin", "LinkedIn", 3000, 20, 1, false},
    {Platform::twitter, "twitter", "X", 280, 4, 0, false},
    {Platform::threads, "threads", "Threads", 500, 10, 0, false},
    {Platform::bluesky, "bluesky", "Bluesky", 300, 4, 0, false},
    {Platform::mastodon, "mastodon", "Mastodon", 500, 4, 0, false},
    {Platform::instagram, "instagram", "Instagram", 2200, 10, 0, true},
    {Platform::facebook, "facebook", "Facebook", 63206, 10, 0, false},
    {Platform::tiktok, "tiktok", "TikTok", 2200, 35, 0, true},
    {Platform::youtube, "youtube", "YouTube", 5000, 0, 0, true},
    {Platform::pinterest, "pinterest", "Pinterest", 500, 1, 0, true},
    {Platform::telegram, "telegram", "Telegram", 4096, 10, 1, false},
}};

// The enum's value is used directly as the row index, with no search or range check. A platform
// added to the enum needs its row at the same position.
const Limits& limits_of(Platform platform) {
  return platform_limits[static_cast<std::size_t>(platform)];
}

// 63206 as "63,206".
std::string with_commas(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three: in "63206" that is at i = 2, with 3 left. Without the test for i > 0, "500" would
    // become ",500".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// "{name} takes no {kind}" or "{name} takes {most} {kind}; this has {count}",
// whichever the count breaks.
void count_against(std::vector<Problem>& problems, const Limits& limits, std::uint32_t most,
                   std::size_t count, std::string_view kind) {
  // Adds at most one problem. With a limit of 20, 25 images give "LinkedIn takes 20 images; this
  // has 25"; a limit of 0 has its own wording, and 0 against 0 adds nothing.
  if (most == 0 && count > 0)
    problems.push_back({limits.platform, fmt::format("{} takes no {}", limits.name, kind)});
  else if (count > most)
    problems.push_back(
        {limits.platform, fmt::format("{} takes {} {}; this has {}", limits.name, most, kind, count)});
}

// The session is checked before the path, so someone signed out hears about that first. A path
// without a value is answered as no such publication and nothing is sent. The window is told only
// after a success.
Result<Publication> post_to(AppState& state, const std::optional<std::string>& path, Json body,
                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!path) return std::unexpected(std::string(posts::no_publication));
  auto posted = posts::post_publication_call(*session, *path, std::move(body), stop);
  if (posted) state.notify_changed({Topic::publications});
  return posted;
}

// A record as its request body, or what the writer said, after `what`.
template <class T>
Result<Json> body_of(const T& record, std::string_view what) {
  // The JSON writer reports a record it can't write by throwing. Catching it here lets callers
  // handle it as a `Result` like their other failures.
  try {
    return json::to_json(record);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(what) + e.what());
  }
}

}  // namespace

// Splits at the first dash, so "linkedin-12" gives LinkedIn. "linkedin" and "linkedin-" give none,
// as the part after the dash must not be empty, and so does a word that is not in the table.
std::optional<Platform> parse_platform_id(std::string_view channel) {
  const auto dash = channel.find('-');
  if (dash == std::string_view::npos || dash + 1 == channel.size()) return std::nullopt;
  const auto word = channel.substr(0, dash);
  for (const auto& limits : platform_limits)
    if (limits.word == word) return limits.platform;
  return std::nullopt;
}

// The type is lowercased first, so "IMAGE/PNG" is an image. Images and videos are known by their
// prefix, a PDF only by the whole string. The error begins with the asset's name, to tell which of
// several files it was.
Result<MediumKind> medium_kind_of_asset(const plovern_core::assets::Asset& asset) {
  const std::string mime = plovern_core::unicode::ascii_lower(asset.mime);
  if (mime.starts_with("image/")) return MediumKind::image;
  if (mime.starts_with("video/")) return MediumKind::video;
  if (mime == "application/pdf") return MediumKind::document;
  return std::unexpected(asset.name + ": can't go in a post: Publora takes images, videos and PDFs");
}

// Needs no session or server. One platform can collect several problems: an image with a video on
// YouTube breaks both the one-kind rule and the limit of no images.
Checked check_against_limits(std::string_view text, const std::vector<Platform>& platforms,
                             const std::vector<MediumKind>& kinds) {
  // Spaces at the ends count towards the length, while blankness is judged on the trimmed text. So
  // 300 spaces on X report only that something must be written, yet leave a room of -20.
  const std::size_t characters = plovern_core::unicode::count_chars(text);
  const bool blank = plovern_core::unicode::trim(text).empty();
  const auto count = [&](MediumKind kind) { return std::ranges::count(kinds, kind); };
  const std::size_t images = count(MediumKind::image);
  const std::size_t videos = count(MediumKind::video);
  const std::size_t documents = count(MediumKind::document);
  // Counts the kinds, not the files: three images and a video make 2, three images alone make 1.
  const int kinds_present = (images > 0) + (videos > 0) + (documents > 0);

  Checked checked;
  std::vector<Platform> done;
  for (const Platform platform : platforms) {
    // Several channels can lie on one platform. It is judged once, at its first place in the list,
    // so neither its problems nor its room repeat.
    if (std::ranges::find(done, platform) != done.end()) continue;
    done.push_back(platform);
    const Limits& limits = limits_of(platform);
    auto& problems = checked.problems;
    if (blank)
      problems.push_back({platform, "Write something to post"});
    else if (characters > limits.characters)
      problems.push_back({platform, fmt::format("{} takes {} characters; this is {}", limits.name,
                                                with_commas(limits.characters), characters)});
    if (kinds_present > 1)
      problems.push_back(
          {platform, fmt::format("{} takes images, a video or a document, one kind at a time", limits.name)});
    count_against(problems, limits, limits.images, images, "images");
    count_against(problems, limits, 1, videos, "videos");
    count_against(problems, limits, limits.documents, documents, "documents");
    if (limits.needs_file && kinds.empty())
      problems.push_back({platform, fmt::format("{} needs an image or a video", limits.name)});
    // Both numbers are made signed before subtracting, because text over the limit must give a
    // negative room: 300 characters on X leave -20.
    checked.room.push_back(
        Room{platform, limits.characters,
             static_cast<std::int64_t>(limits.characters) - static_cast<std::int64_t>(characters)});
  }
  return checked;
}

// Broken limits are part of a successful result. An error means that the check could not be made:
// no session, a failed read, a file of an unsupported type or an unknown channel.
Result<Checked> check_publication_limits(AppState& state, const publications::ToCheck& asked,
                                         std::stop_token stop) {
  // Stays empty when nothing has to be read, so a new draft without files can be checked while
  // signed out.
  posts::CheckReads read;
  // Only what has to be read needs the session.
  if (asked.publication_id || (asked.asset_ids && !asked.asset_ids->empty())) {
    auto session = cloud::require_org_session(state.cloud);
    if (!session) return std::unexpected(std::move(session.error()));
    auto got = posts::read_for_check(*session, asked.publication_id, asked.asset_ids, stop);
    if (!got) return std::unexpected(std::move(got.error()));
    read = std::move(*got);
  }
  std::vector<MediumKind> kinds;
  // A list that is given replaces the stored media even when it is empty: the check then runs as
  // if the publication had no files. Only a missing list falls back on what is stored.
  if (asked.asset_ids) {
    for (const auto& asset : read.assets) {
      auto kind = medium_kind_of_asset(asset);
      if (!kind) return std::unexpected(std::move(kind.error()));
      kinds.push_back(*kind);
    }
  } else if (read.publication) {
    // Stored media without a kind are skipped, so they count neither against a limit nor as the
    // file that some platforms need.
    for (const auto& medium : read.publication->media)
      if (medium.kind) kinds.push_back(*medium.kind);
  }
  // Empty content that was given counts as given and is reported as blank; the stored text is used
  // only when content is absent. Channels follow the same rule.
  const std::string text =
      asked.content.value_or(read.publication ? read.publication->content : std::string());
  const std::vector<std::string> channels =
      asked.channels.value_or(read.publication ? read.publication->channels : std::vector<std::string>{});
  std::vector<Platform> platforms;
  for (const auto& channel : channels) {
    auto platform = parse_platform_id(channel);
    if (!platform) return std::unexpected(channel + " isn't a channel Plovern posts on");
    platforms.push_back(*platform);
  }
  return check_against_limits(text, platforms, kinds);
}

namespace {

// Turns "no such publication" from an empty value into an error, so callers go on only with a real
// one.
Result<Publication> read_publication(const cloud::OrgSession& session, std::string_view id,
                                     std::stop_token stop) {
  auto read = posts::fetch_publication(session, id, stop);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(std::string(posts::no_publication));
  return std::move(**read);
}

// The save of a writer that holds the publication's key.
Result<Publication> put_publication(AppState& state, const cloud::OrgSession& session, std::string_view id,
                                    Json body, std::stop_token stop) {
  // The body is moved into the request, so this lambda can serve one send only.
  return call_in(state, session, posts::publication_path(id), {posts::no_publication}, {Topic::publications},
                 [&](const cloud::OrgSession& in, std::string_view at) {
                   return posts::request_publication(in, Method::put, at, std::move(body), stop);
                 });
}

}  // namespace

Result<Publication> load_publication(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return read_publication(*session, id, stop);
}

Result<plovern_core::publications::PublicationPage> list_org_publications(
    AppState& state, std::optional<plovern_core::publications::Status> status, std::optional<Span> span,
    std::optional<std::string> cursor, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The status is put through the JSON writer so that the query uses the same word as the records
  // do.
  std::optional<std::string> word;
  if (status) word = json::to_json(*status).get<std::string>();
  std::optional<cloud::PublicationWindow> window;
  if (span) window = cloud::PublicationWindow{span->after, span->before};
  return cloud::list_publications_page(*session, word, window, cursor, stop);
}

// The body is built before the session is looked at, so a draft that can't be written as JSON
// fails without a request.
Result<Publication> send_draft_publication(AppState& state,
                                           const plovern_core::publications::NewPublication& draft,
                                           std::stop_token stop) {
  auto body = body_of(draft, "a draft: ");
  if (!body) return std::unexpected(std::move(body.error()));
  return post_to(state, std::string("/publications"), std::move(*body), stop);
}

Result<Publication> change_publication(AppState& state, std::string_view id,
                                       const plovern_core::publications::PublicationChange& change,
                                       std::stop_token stop) {
  // Built before the key is taken, so a change that can't be written never waits for it. The key
  // is the one `edit_publication_text` holds, which keeps this save from landing between that
  // method's read and write.
  auto body = body_of(change, "a publication's change: ");
  if (!body) return std::unexpected(std::move(body.error()));
  return edit_keys::holding_in_org(state, edit_keys::of(edit_keys::publication, id), stop,
                                   [&](const cloud::OrgSession& session) {
                                     return put_publication(state, session, id, std::move(*body), stop);
                                   });
}

Result<plovern_core::edits::Edited> edit_publication_text(AppState& state, std::string_view id,
                                                          publications::Part part,
                                                          const std::vector<plovern_core::edits::Edit>& edits,
                                                          std::stop_token stop) {
  // The read has to happen inside the key as well as the save. Edits worked out on text read
  // earlier would overwrite whatever was saved in the meantime.
  return edit_keys::holding_in_org(
      state, edit_keys::of(edit_keys::publication, id), stop,
      [&](const cloud::OrgSession& session) -> Result<plovern_core::edits::Edited> {
        auto publication = read_publication(session, id, stop);
        if (!publication) return std::unexpected(std::move(publication.error()));
        const bool comment = part == publications::Part::first_comment;
        // A publication without a first comment is edited as if the comment were empty text.
        auto edited = plovern_core::edits::edit_text(
            comment ? publication->first_comment.value_or(std::string()) : publication->content, edits);
        if (!edited) return std::unexpected(std::move(edited.error()));
        plovern_core::publications::PublicationChange change;
        // Only the edited field is set in the change. A first comment left with nothing but
        // whitespace is sent as an empty string; the main content is sent just as edited.
        if (!comment)
          change.content = edited->text;
        else if (plovern_core::unicode::trim(edited->text).empty())
          change.first_comment = std::string();
        else
          change.first_comment = edited->text;
        auto body = body_of(change, "a publication's change: ");
        if (!body) return std::unexpected(std::move(body.error()));
        auto written = put_publication(state, session, id, std::move(*body), stop);
        if (!written) return std::unexpected(std::move(written.error()));
        return plovern_core::edits::Edited{std::move(edited->hunks)};
      },
      edit_keys::edit_stopped);
}

Result<Publication> send_add_medium(AppState& state, std::string_view id, std::string_view asset_id,
                                    std::stop_token stop) {
  return post_to(state, posts::publication_path(id, "media"), Json{{"assetId", std::string(asset_id)}}, stop);
}

// Takes the id of the medium within the publication, where `send_add_medium` takes an asset's id.
// The request has no body, since the path names both the publication and the medium.
Result<Publication> send_remove_medium(AppState& state, std::string_view id, std::string_view media_id,
                                       std::stop_token stop) {
  return call_at(state, posts::medium_path(id, media_id), {posts::no_publication, false},
                 {Topic::publications}, [&](const cloud::OrgSession& session, std::string_view at) {
                   return posts::request_publication(session, Method::delete_, at, std::nullopt, stop);
                 });
}

Result<Publication> send_schedule(AppState& state, std::string_view id, std::int64_t at,
                                  std::stop_token stop) {
  constexpr std::int64_t minute = 60'000;
  constexpr std::int64_t year = 365 * 86'400'000LL;
  // Times are in milliseconds. Raising a negative clock to 0 also means that `at - now` can't
  // overflow once `at` is known to be later.
  const std::int64_t now = std::max<std::int64_t>(0, state.clocks.system());
  // The past is tested first so that it gets its own message. Exactly 60,000 ms ahead is accepted
  // and 59,999 refused; exactly 365 days ahead is still accepted. All this comes before the
  // session check in `post_to`.
  if (at <= now) return std::unexpected(std::string("That time has passed: pick one ahead"));
  if (at - now < minute) return std::unexpected(std::string("Pick a time at least a minute ahead"));
  if (at - now > year) return std::unexpected(std::string("Pick a time within a year"));
  return post_to(state, posts::publication_path(id, "schedule"), Json{{"at", at}}, stop);
}

// The path alone says what to do, so the body is an empty object; `send_publish_now` does the
// same.
Result<Publication> send_unschedule(AppState& state, std::string_view id, std::stop_token stop) {
  return post_to(state, posts::publication_path(id, "unschedule"), Json::object(), stop);
}

Result<Publication> send_publish_now(AppState& state, std::string_view id, std::stop_token stop) {
  return post_to(state, posts::publication_path(id, "publish"), Json::object(), stop);
}

Result<bool> send_delete_publication(AppState& state, std::string_view id, std::stop_token stop) {
  return remove_at(state, posts::publication_path(id), {Topic::publications}, stop);
}

}  // namespace plovern_lib::state

/*
 * Adds files to the organisation's asset library, from bytes in hand or from a web address. Both
 * ways end in store_asset_file, which creates the asset, writes its note in a second request when
 * there is one, and then announces the change. The address way first fetches the file, and works
 * out its name and media type from what the caller, the address and the answer give.
 */
#include "desktop/state/asset_add.h"

#include <fmt/format.h>

#include <chrono>

#include "desktop/cloud/requests.h"
#include "desktop/fetch/outbound.h"
#include "desktop/state/app_state.h"
#include "files/mime.h"
#include "unicode/unicode.h"
#include "url/percent.h"
#include "url/url.h"

namespace plovern_lib::state {

namespace {

namespace ra = remote::assets;
using plovern_core::assets::Purpose;
using plovern_core::assets::Source;

constexpr std::uint64_t mebibyte = 1'048'576;
constexpr std::string_view no_such_asset = "there is no such asset: list_assets gives the library's";

std::string trimmed(std::string_view text) {
  return std::string(plovern_core::unicode::trim(text));
}

// The asset as created, its note written when one is given.
Result<Asset> write_note(const cloud::OrgSession& session, Asset created, const std::optional<std::string>& note,
                         std::stop_token stop) {
  // A missing or blank note costs no second request. Trimming serves only this test: a note with
  // text is sent with its spaces as given.
  if (!note || trimmed(*note).empty()) return created;
  auto path = cloud::PathBuilder().word("assets").id(created.id).build();
  if (!path) return std::unexpected(std::string(no_such_asset));
  plovern_core::json::Json change = plovern_core::json::Json::object();
  change["note"] = *note;
  auto changed = cloud::put_org_json_or_none<Asset>(session, *path, std::move(change), stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (!*changed) return std::unexpected(std::string(no_such_asset));
  return std::move(**changed);
}

}  // namespace

std::string file_too_large_sentence(std::string_view name, std::uint64_t bytes, std::uint64_t limit) {
  // The file's size is rounded up, so a file one byte over a 1 MiB limit reads as 2 MB against at
  // most 1 MB, not as 1 MB against 1 MB.
  return fmt::format("{} is {} MB: a file is at most {} MB", name, bytes / mebibyte + (bytes % mebibyte != 0),
                     limit / mebibyte);
}

// Reduces a Content-Type header to its bare lower-case type: "Text/HTML; charset=utf-8" gives
// "text/html". None means the header is of no use and the caller must find the type another way.
std::optional<std::string> announced_media_type(std::string_view content_type) {
  // The whole header is checked, parameters included, so a control character or a non-ASCII byte
  // after the semicolon also rejects it. Tab is the one control character let through.
  for (const char c : content_type)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return std::nullopt;
  // Without a semicolon, find gives npos and substr keeps the whole text.
  std::string type(plovern_core::unicode::trim(content_type.substr(0, content_type.find(';'))));
  for (char& c : type)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (type.empty() || type.find('/') == std::string::npos) return std::nullopt;
  return type;
}

// Takes the last path segment, percent-decoded: a path of /a/my%20file.pdf gives "my file.pdf". An
// empty last segment falls back to the host, and then to "download", so the name is not left empty
// for want of a path. Decoding can yield bytes that aren't UTF-8, hence the conversion.
std::string name_from_address(std::string_view normalised_url) {
  const auto url = plovern_core::url::parse(normalised_url);
  if (!url) return "download";
  if (!url->path.empty() && !url->path.back().empty())
    return plovern_core::unicode::to_valid_utf8(plovern_core::url::percent_decode(url->path.back()));
  if (!url->host.text.empty()) return url->host.text;
  return "download";
}

Result<Asset> store_asset_file(AppState& state, NewAsset asset, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Copied before the asset's name is moved into the request, because the error sentence below
  // still needs it.
  const std::string name = asset.name;
  auto created = ra::create_asset_record(
      *session,
      ra::AssetToAdd{std::move(asset.name), std::move(asset.mime), asset.purpose, asset.source,
                     std::move(asset.source_url), std::move(asset.content), {}},
      stop);
  if (!created) {
    // An unreadable file is reported under its own name. The other error is a cloud error, which
    // goes through the sign-out check with the token this request used.
    if (const auto* unreadable = std::get_if<ra::Unreadable>(&created.error()))
      return std::unexpected(fmt::format("{} can't be read: {}", name, unreadable->text));
    auto said = cloud::forget_session_if_signed_out(
        *state.cloud, session->token,
        std::expected<void, cloud::CloudError>(std::unexpect, std::get<cloud::CloudError>(created.error())));
    return std::unexpected(std::move(said.error()));
  }
  auto noted = write_note(*session, std::move(*created), asset.note, stop);
  if (!noted) return noted;
  // Announced after the note is written, so a listener that reads again finds the asset with its
  // note.
  state.notify_changed({Topic::assets});
  return noted;
}

Result<Asset> add_asset_from_bytes(AppState& state, std::string name, std::string mime, std::string bytes,
                                   Purpose purpose, std::stop_token stop) {
  // Checked before the session is looked up or anything is sent, and before name and bytes are
  // moved from.
  if (bytes.size() > largest_added_file)
    return std::unexpected(file_too_large_sentence(name, bytes.size(), largest_added_file));
  return store_asset_file(
      state, NewAsset{std::move(name), std::move(mime), std::nullopt, std::move(bytes), purpose, Source::upload, {}},
      stop);
}

Result<Asset> add_asset_from_url(AppState& state, const std::string& url, std::optional<std::string> name,
                                 std::optional<std::string> note, Purpose purpose, std::stop_token stop) {
  auto address = plovern_core::url::parse(trimmed(url));
  if (!address) return std::unexpected(fmt::format("{} isn't a web address", url));
  // Taken before the user name and password are cleared, so the address fetched still carries
  // them; source_url, taken after, does not.
  const std::string fetched_from = address->href();
  // Kept without the userinfo: a password in an address never reaches the library.
  address->username.clear();
  address->password.clear();
  std::string source_url = address->href();
  std::string file_name = name ? trimmed(*name) : std::string();
  // A name that is absent or only spaces is replaced by one drawn from the address already
  // stripped of its userinfo.
  if (file_name.empty()) file_name = name_from_address(source_url);

  using Kind = fetch::OutboundFailure::Kind;
  // Declared outside the try because it is read after it; an exception from making the client or
  // fetching becomes an ordinary error.
  std::expected<fetch::OutboundAnswer, fetch::OutboundFailure> answer;
  try {
    cloud::HttpClient http;
    answer = fetch::fetch_outbound_answer(http,
                                          fetch::OutboundRequest{.url = fetched_from,
                                                                 .max_bytes = largest_fetched_file,
                                                                 .timeout = std::chrono::seconds(300),
                                                                 .user_agent = {},
                                                                 .any_status = true},
                                          stop);
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("can't fetch {}: {}", url, e.what()));
  }
  if (!answer) {
    const auto& failure = answer.error();
    if (failure.kind == Kind::too_large)
      // Without a length, reading stopped one byte past the cap.
      return std::unexpected(file_too_large_sentence(
          file_name, failure.announced_length.value_or(largest_fetched_file + 1), largest_fetched_file));
    if (failure.kind == Kind::transport && failure.after_headers)
      return std::unexpected(fmt::format("{} was cut short: {}", url, failure.text));
    return std::unexpected(fmt::format("can't fetch {}: {}", url, failure.text));
  }
  // Only 400 to 599 is refused: a 404 ends here, while an answer below 400 goes on to be stored.
  if (answer->status >= 400 && answer->status <= 599)
    return std::unexpected(
        fmt::format("can't fetch {}: the address answered {}", url, cloud::status_with_reason(answer->status)));
  const auto content_type = cloud::find_header(answer->headers, "Content-Type");
  auto mime = content_type ? announced_media_type(*content_type) : std::nullopt;
  // Reached when the header is absent or unusable; the file name then decides the type, and must
  // be read before it is moved below.
  if (!mime) mime = std::string(plovern_core::files::mime_type_of_file_name(file_name));
  return store_asset_file(state,
                          NewAsset{std::move(file_name), std::move(*mime), std::move(source_url),
                                   std::move(answer->body), purpose, Source::url, std::move(note)},
                          stop);
}

}  // namespace plovern_lib::state

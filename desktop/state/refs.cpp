/*
 * Saves, lists, reads, changes and deletes the organisation's refs through the cloud API, and
 * notifies the refs topic after a save or change. A batch is prepared before its first ref is
 * sent: post URNs are checked, links opened, and chat images put in the asset library. Posts then
 * go one at a time, since each needs its own lookup, picture copies, note and tags, while the
 * other kinds share one request. Requests made here first need an organisation session, and errors
 * travel back as Results. The edits of tags, note and file details share one PUT helper, which
 * turns a 404 into a sentence chosen by the caller.
 */
#include "desktop/state/refs.h"

#include "desktop/state/asset_add.h"

#include <fmt/format.h>

#include <limits>

#include "desktop/checks/link.h"
#include "desktop/cloud/error.h"
#include "desktop/cloud/paging.h"
#include "desktop/cloud/requests.h"
#include "desktop/fetch/outbound.h"
#include "desktop/knowledge/pages.h"
#include "desktop/platform/base64.h"
#include "desktop/remote/chats.h"
#include "desktop/state/app_state.h"
#include "desktop/state/asset_add.h"
#include "desktop/state/work_items.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::refs::PostToAdd);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::LinkToAdd);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::FileToAdd);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::RefsToAdd);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::NewFile);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::NewRefs);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::RefChange);
PLOVERN_JSON_CODEC(plovern_lib::state::refs::PagePart);

namespace plovern_lib::state {

namespace unicode = plovern_core::unicode;
using plovern_core::json::Json;

namespace {

// Used only in the title and note of copied pictures; the post itself is still sent without an
// author name.
constexpr std::string_view ref_nameless_author = "A LinkedIn member";
// Counted in characters and before the extension, so with ".webp" a name has at most 195.
constexpr std::size_t longest_chat_image_name = 190;
constexpr std::string_view ref_one_id_per_file =
    "give each file one id: its assetId in the library, or the imageId of an image sent in the chat";

// Makes blank text the same as absent text: "  Hi " gives "Hi", while "   " gives nullopt.
std::optional<std::string> ref_trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto trimmed = unicode::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The match is exact. A type not listed gives an empty extension, so the file's name is left
// without one rather than refused.
std::string_view chat_image_extension(std::string_view media_type) {
  if (media_type == "image/jpeg") return ".jpg";
  if (media_type == "image/png") return ".png";
  if (media_type == "image/gif") return ".gif";
  if (media_type == "image/webp") return ".webp";
  return "";
}

// One ref changed by PUT; a 404 is the operation's own sentence.
Result<refs::Ref> put_ref_change(AppState& state, const std::optional<std::string>& path, Json body, std::string_view missing,
                       std::stop_token stop) {
  // The session comes before the path, so a signed-out member is told about that even when the id
  // is also bad. An absent path then gets the same sentence as a 404, with no request sent.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!path) return std::unexpected(std::string(missing));
  auto changed = remote::refs::send_ref_change({*session, cloud::Method::put, *path, std::move(body)}, stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  // The answer has two layers: an outer error is a request that failed, an empty inner value is a
  // ref that isn't there. Listeners are notified only past both.
  if (!*changed) return std::unexpected(std::string(missing));
  state.notify_changed({Topic::refs});
  return std::move(**changed);
}

// Turns an exception from the JSON codec into an error Result, so callers need no try block.
// `what` opens the sentence, as in "the post can't be sent (…)".
template <class T>
Result<Json> ref_body_json(const T& record, std::string_view what) {
  try {
    return plovern_core::json::to_json(record);
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("{} can't be sent ({})", what, e.what()));
  }
}

// Gives a file ref its asset id. A file already in the library passes straight through; an image
// from the chat is fetched, decoded and added to the library first, and the new asset's id is
// used.
Result<refs::NewFile> ref_file_to_save(AppState& state, const refs::FileToAdd& file, std::stop_token stop) {
  // Equal when both ids are given or both are missing, so this one test refuses either case. Past
  // it, an absent asset_id means image_id can be dereferenced.
  if (file.asset_id.has_value() == file.image_id.has_value()) return std::unexpected(std::string(ref_one_id_per_file));
  // For a chat image the asset id is empty here, and is filled in only once the upload has
  // succeeded.
  refs::NewFile out{file.asset_id.value_or(""), file.title, file.url, file.source, file.note};
  if (file.asset_id) return out;
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const std::string& id = *file.image_id;
  auto image = remote::fetch_message_image(*session, id, stop);
  if (!image) return std::unexpected(std::move(image.error()));
  if (!*image)
    return std::unexpected(fmt::format(
        "no image with id {}: the ids are those of the images the user sent, as their message lists them", id));
  auto bytes = platform::decode_base64((*image)->data);
  if (!bytes) return std::unexpected(fmt::format("image {} is not valid base64", id));
  auto asset = add_reference_file(state, std::move(*bytes), refs::chat_image_name(file.title, (*image)->media_type),
                                  (*image)->media_type, stop);
  if (!asset) return std::unexpected(std::move(asset.error()));
  out.asset_id = std::move(*asset);
  return out;
}

// Each picture (an image, a video's cover) copied in turn, numbered by its
// place among all the media; one that cannot be copied goes as given.
void copy_post_pictures(AppState& state, refs::Post& post, std::stop_token stop) {
  const std::string author(post.author.name ? std::string_view(*post.author.name) : ref_nameless_author);
  const std::string note = fmt::format("From {}'s LinkedIn post: {}", author, post.url);
  for (std::size_t i = 0; i < post.media.size(); ++i) {
    // Points into the post's own media, so the assignment at the end of the loop changes the post.
    // It is set together with the address, hence never null past the check below.
    std::optional<std::string>* asset_id = nullptr;
    std::optional<std::string> address;
    if (auto* image = std::get_if<plovern_core::refs::medium::Image>(&post.media[i])) {
      address = image->url;
      asset_id = &image->asset_id;
    } else if (auto* video = std::get_if<plovern_core::refs::medium::Video>(&post.media[i])) {
      address = video->cover_url;
      asset_id = &video->asset_id;
    }
    // Skips media with no picture, such as a video without a cover. The index still advances: an
    // image, a coverless video and another image give "picture 1" and "picture 3".
    if (!address) continue;
    auto copied = copy_reference_picture(state, *address, fmt::format("{}'s post, picture {}", author, i + 1), note, stop);
    if (copied) *asset_id = std::move(*copied);
  }
}

// One copied picture is enough to answer true, even if others in the ref have none.
bool ref_has_picture_copies(const refs::Ref& ref) {
  return std::any_of(ref.media.begin(), ref.media.end(), [](const plovern_core::refs::Media& medium) {
    return std::visit(
        [](const auto& m) {
          // Kinds of media without an asset_id field can't hold a copy; testing for the field at
          // compile time lets one lambda visit them all.
          if constexpr (requires { m.asset_id; })
            return m.asset_id.has_value();
          else
            return false;
        },
        static_cast<const plovern_core::refs::Media::variant&>(medium));
  });
}

}  // namespace

// Accepts a URN only if one of the three prefixes is followed by digits alone: "urn:li:share:12"
// passes, "urn:li:share:12a" doesn't. A post with no time passes too, but a time that is given
// needs a precision above zero.
Result<void> refs::check_post_urn(const refs::Post& post) {
  bool known = false;
  for (const std::string_view prefix : {"urn:li:activity:", "urn:li:ugcPost:", "urn:li:share:"})
    if (post.urn.starts_with(prefix) &&
        unicode::ascii_digits_only(std::string_view(post.urn).substr(prefix.size())))
      known = true;
  if (!known)
    return std::unexpected(
        fmt::format("{} is not a LinkedIn post: give its URN, e.g. urn:li:activity:7390000000000000000", post.urn));
  if (post.posted && post.posted->precision <= 0)
    return std::unexpected(std::string("the post's time has no precision: give the unit it is rounded to"));
  return {};
}

// Cuts the title before adding the extension, so a long title can't push the extension off. " Team
// photo " with image/png gives "Team photo.png"; a blank title gives "Image.png".
std::string refs::chat_image_name(const std::optional<std::string>& title, std::string_view media_type) {
  const auto trimmed = ref_trimmed(title);
  std::string name(unicode::first_chars(trimmed ? std::string_view(*trimmed) : "Image", longest_chat_image_name));
  return name += chat_image_extension(media_type);
}

// Cuts one part out of a page, counting in characters. If parts were 1000 long, a page of 2500
// read from 1000 would give 1000 characters and next 2000; from 2000, the last 500 and no next.
// Starting at or past the end gives empty text, the total and no next.
refs::PagePart refs::page_part(std::string_view page, std::uint64_t from) {
  refs::PagePart part;
  part.from = from;
  part.total = unicode::count_chars(page);
  if (from < part.total) {
    // The byte length of the first `from` characters is the offset where the part starts. Using
    // `from` itself with substr could land inside a multi-byte character.
    const std::size_t skipped = unicode::first_chars(page, static_cast<std::size_t>(from)).size();
    part.text = std::string(unicode::first_chars(page.substr(skipped), refs::page_part_chars));
  }
  // Held at the largest value instead of wrapping. A wrapped sum would be small, pass the test
  // below and send the reader back towards the start.
  const std::uint64_t next =
      from > std::numeric_limits<std::uint64_t>::max() - refs::page_part_chars ? std::numeric_limits<std::uint64_t>::max()
                                                                          : from + refs::page_part_chars;
  if (next < part.total) part.next = next;
  return part;
}

// Opens the link in its normalized form and builds the ref from the answer. Only a 2xx status is
// read; another status ends in an error naming the address and the status.
Result<refs::NewLink> refs::read_link_page(AppState& state, const refs::LinkToAdd& link, std::stop_token stop) {
  auto address = checks::normalize_link(link.url);
  if (!address) return std::unexpected(std::move(address.error()));
  const std::string url = address->href();
  const fetch::OutboundRequest request{.url = url,
                                       .max_bytes = knowledge::max_page_bytes,
                                       .timeout = std::chrono::milliseconds(30'000),
                                       .user_agent = std::string(knowledge::PAGE_USER_AGENT),
                                       .any_status = true,
                                       .keep_at_cap = true};
  auto answer = fetch::fetch_outbound_answer(state.cloud->connection().http(), request, stop);
  if (!answer) return std::unexpected(fmt::format("could not open {}: {}", url, answer.error().text));
  if (answer->status < 200 || answer->status > 299)
    return std::unexpected(fmt::format("{} answered {}", url, cloud::status_with_reason(answer->status)));
  const auto media_type = unfurl::page_media_type(cloud::find_header(answer->headers, "content-type"));
  // Past a sign-in wall there is nothing of the page to read.
  if (knowledge::is_sign_in_page(answer->url)) return unfurl::read_page(*address, std::nullopt, {}, link.note);
  return unfurl::read_page(*address, media_type, answer->body, link.note, stop);
}

// Returns the posts' refs first, in the order given, then those the shared request answered with.
// The first error ends the batch and is returned in place of the list.
Result<std::vector<refs::Ref>> save_refs(AppState& state, const refs::RefsToAdd& batch, std::stop_token stop) {
  const std::size_t others = batch.activities.size() + batch.links.size() + batch.texts.size() + batch.files.size();
  const std::size_t count = batch.posts.size() + others;
  if (count == 0) return std::unexpected(std::string("give the posts, activities, links, texts or files to save"));
  if (count > refs::largest_batch) return std::unexpected(fmt::format("save at most {} refs at once", refs::largest_batch));
  // Checked for the whole batch up front, so a bad URN in the last post stops it before a page is
  // opened or an image uploaded.
  for (const auto& post : batch.posts)
    if (auto checked = refs::check_post_urn(post.post); !checked) return std::unexpected(std::move(checked.error()));
  refs::NewRefs rest;
  rest.activities = batch.activities;
  rest.texts = batch.texts;
  rest.tag_ids = batch.tag_ids;
  // Links and files come before the posts because they can fail on their own: an unreachable page
  // or an unknown image id ends the call while no ref has been sent.
  for (const auto& link : batch.links) {
    auto read = refs::read_link_page(state, link, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    rest.links.push_back(std::move(*read));
  }
  for (const auto& file : batch.files) {
    auto made = ref_file_to_save(state, file, stop);
    if (!made) return std::unexpected(std::move(made.error()));
    rest.files.push_back(std::move(*made));
  }
  std::vector<refs::Ref> saved;
  for (const auto& post : batch.posts) {
    auto ref = save_ref(state, post, batch.tag_ids, stop);
    if (!ref) return std::unexpected(std::move(ref.error()));
    saved.push_back(std::move(*ref));
  }
  // A batch of posts alone skips this request, whose body would hold nothing but tags.
  if (others > 0) {
    auto session = cloud::require_org_session(state.cloud);
    if (!session) return std::unexpected(std::move(session.error()));
    auto body = ref_body_json(rest, "the refs");
    if (!body) return std::unexpected(std::move(body.error()));
    auto added = remote::refs::post_new_refs(*session, std::move(*body), stop);
    if (!added) return std::unexpected(std::move(added.error()));
    for (auto& ref : *added) saved.push_back(std::move(ref));
  }
  // save_ref has already notified for each post; this covers the refs of the shared request.
  state.notify_changed({Topic::refs});
  return saved;
}

// Saves one post, then its note and tags through their own requests. Each of those answers with
// the ref as changed, which replaces the earlier one, so the caller gets the latest state.
Result<refs::Ref> save_ref(AppState& state, const refs::PostToAdd& given, const std::vector<std::string>& tag_ids,
                     std::stop_token stop) {
  refs::Post post = given.post;
  // Trims the optional texts in place through pointers to the fields; blank ones become absent
  // before the body is made.
  for (auto* text : {&post.author.name, &post.author.url, &post.author.picture_url, &post.author.headline,
                     &post.context, &post.text})
    *text = ref_trimmed(*text);
  // Looks for the post among the saved refs first. If it is there with copied pictures, its media
  // are reused whole, so saving the same post again doesn't fill the library with second copies.
  refs::RefFilter by_urn;
  by_urn.urn = post.urn;
  auto found = list_org_refs(state, by_urn, std::nullopt, 1, stop);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!found->refs.empty() && ref_has_picture_copies(found->refs.front()))
    post.media = found->refs.front().media;
  else
    copy_post_pictures(state, post, stop);
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto body = ref_body_json(post, "the post");
  if (!body) return std::unexpected(std::move(body.error()));
  auto sent = cloud::forget_session_if_signed_out(
      *session->client, session->token,
      remote::refs::send_ref_request({*session, cloud::Method::post, "/refs", std::move(*body)}, stop));
  if (!sent) return std::unexpected(std::move(sent.error()));
  refs::Ref ref = std::move(*sent);
  // Sent before the note and tags are written, because the ref exists from here on even if one of
  // those requests fails.
  state.notify_changed({Topic::refs});
  // A blank note sends nothing, unlike a call to write_ref_note, where blank text is sent as null.
  if (auto note = ref_trimmed(given.note)) {
    auto noted = write_ref_note(state, ref.id, note, stop);
    if (!noted) return std::unexpected(std::move(noted.error()));
    ref = std::move(*noted);
  }
  // With no tags given, no tag request is made, so an empty list here doesn't reach set_ref_tags
  // as a list to store.
  if (!tag_ids.empty()) {
    auto tagged = set_ref_tags(state, ref.id, tag_ids, stop);
    if (!tagged) return std::unexpected(std::move(tagged.error()));
    ref = std::move(*tagged);
  }
  return ref;
}

// Every file a batch adds to the library is a reference.
Result<std::string> add_reference_file(AppState& state, std::string bytes, std::string name, std::string mime,
                                       std::stop_token stop) {
  auto asset = add_asset_from_bytes(state, std::move(name), std::move(mime), std::move(bytes),
                                    plovern_core::assets::Purpose::reference, stop);
  if (!asset) return std::unexpected(std::move(asset.error()));
  return std::move(asset->id);
}

// Reports a failed copy as an error; copy_post_pictures chooses to go on without it.
Result<std::string> copy_reference_picture(AppState& state, const std::string& url, const std::string& name,
                                           const std::string& note, std::stop_token stop) {
  auto asset = add_asset_from_url(state, url, name, note, plovern_core::assets::Purpose::reference, stop);
  if (!asset) return std::unexpected(std::move(asset.error()));
  return std::move(asset->id);
}

Result<refs::RefPage> list_org_refs(AppState& state, const refs::RefFilter& filter, const std::optional<std::string>& from,
                              std::uint32_t limit, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::refs::fetch_ref_page(*session, filter, from, cloud::clamp_page_limit(limit), stop);
}

// An id that can't form a path and an id the cloud answers with not_found give the same sentence.
Result<refs::Ref> ref_by_id(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto path = remote::refs::ref_path(id);
  if (!path) return std::unexpected(std::string(refs::no_such_ref));
  auto ref = remote::refs::send_ref_request({*session, cloud::Method::get, *path, std::nullopt}, stop);
  // Handled before the error reaches the session check below, which passes on the other failures
  // as they are.
  if (!ref && ref.error().kind == cloud::CloudErrorKind::not_found) return std::unexpected(std::string(refs::no_such_ref));
  return cloud::forget_session_if_signed_out(*session->client, session->token, std::move(ref));
}

// Asks for the kept page whole and cuts the part here, so `from` is a character position in the
// full text, and `next` from one part is the `from` of the following one.
Result<refs::PagePart> read_ref_page(AppState& state, std::string_view id, std::uint64_t from, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto page = remote::refs::fetch_kept_page(*session, id, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  if (!*page) return std::unexpected(std::string(refs::no_page_kept));
  return refs::page_part(**page, from);
}

Result<refs::Ref> set_ref_tags(AppState& state, std::string_view id, const std::vector<std::string>& tag_ids,
                         std::stop_token stop) {
  return put_ref_change(state, remote::refs::ref_path(id, "tags"), Json{{"tagIds", tag_ids}}, refs::no_such_ref, stop);
}

Result<refs::Ref> write_ref_note(AppState& state, std::string_view id, const std::optional<std::string>& note,
                           std::stop_token stop) {
  const auto kept = ref_trimmed(note);
  // The key is always in the body: text is sent trimmed, and an absent or blank note as an
  // explicit null.
  return put_ref_change(state, remote::refs::ref_path(id, "note"), Json{{"note", kept ? Json(*kept) : Json(nullptr)}},
                    refs::no_such_ref, stop);
}

// Uses its own sentence for a 404, since this change is for file refs and not refs in general.
Result<refs::Ref> change_file_ref(AppState& state, std::string_view id, const refs::RefChange& change, std::stop_token stop) {
  auto body = ref_body_json(change, "the change");
  if (!body) return std::unexpected(std::move(body.error()));
  return put_ref_change(state, remote::refs::ref_path(id), std::move(*body), refs::no_such_file_ref, stop);
}

// remove_at takes the topic itself, so there is no notify_changed call here.
Result<bool> delete_ref(AppState& state, std::string_view id, std::stop_token stop) {
  return remove_at(state, remote::refs::ref_path(id), {Topic::refs}, stop);
}

}  // namespace plovern_lib::state

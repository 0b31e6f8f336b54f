/*
 * Lists, reads, changes and downloads an organisation's assets through the cloud API, giving
 * failures back as sentences in a Result. Calls on a single asset get an org session first and
 * return its error if there is none; a change or removal then notifies the window. A download
 * takes the longest path: the record and the first block are fetched together and their sizes
 * compared, then write_rest or write_whole fills a PartialDownload, which gets its final name only
 * once it is complete.
 */
#include "desktop/state/assets.h"

#include <fmt/format.h>

#include <atomic>
#include <system_error>

#include "desktop/cloud/paging.h"
#include "desktop/pictures/image_type.h"
#include "desktop/scheme/cloud_reads.h"
#include "desktop/state/app_state.h"
#include "desktop/state/blocks.h"
#include "desktop/state/download_names.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"
#include "unicode/unicode.h"

// Goes with PLOVERN_JSON_CODEC_DECLARE in the header and, unlike it, stands outside the
// namespaces.
PLOVERN_JSON_CODEC(plovern_lib::state::AssetFilter);

namespace plovern_lib::state {

using plovern_core::assets::Asset;
using plovern_core::assets::AssetPage;

namespace {

// Takes the word from the value's JSON form, so a filter is worded as the records are. E must
// therefore be a type whose JSON is a string. None stays none, leaving that condition out of the
// filter.
template <class E>
std::optional<std::string> word_of(const std::optional<E>& value) {
  if (!value) return std::nullopt;
  return plovern_core::json::to_json(*value).template get<std::string>();
}

}  // namespace

Result<AssetPage> list_assets(AppState& state, const AssetFilter& filter, const std::optional<std::string>& from,
                              std::uint32_t limit, std::stop_token stop) {
  const cloud::AssetFilter words{word_of(filter.kind), word_of(filter.purpose), filter.shipped, filter.tag,
                                 filter.search};
  return cloud::list_assets_page(state.cloud, words, from, limit, stop);
}

Result<AssetPage> window_assets(AppState& state, const AssetFilter& filter, const std::optional<std::string>& from,
                                std::stop_token stop) {
  return list_assets(state, filter, from, window_assets_page, stop);
}

// Two layers of answer: the outer error means the library could not be asked, an empty inner value
// means it was asked and has no such asset.
Result<std::optional<Asset>> fetch_asset(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::assets::fetch_asset(*session, id, stop);
}

Result<Asset> load_asset(AppState& state, std::string_view id, std::stop_token stop) {
  auto asset = fetch_asset(state, id, stop);
  if (!asset) return std::unexpected(std::move(asset.error()));
  // The outer error has to be ruled out first, as reading through a failed Result is undefined.
  if (!*asset) return std::unexpected(std::string(no_such_asset));
  return std::move(**asset);
}

Result<Asset> change_asset(AppState& state, std::string_view id, const plovern_core::assets::AssetChange& change,
                           std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto changed = remote::assets::write_asset_change(*session, id, change, stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (!*changed) return std::unexpected(std::string(no_such_asset));
  // Reached only when the server took the change; a failure or a missing asset returns above
  // without a notice.
  state.notify_changed({Topic::assets});
  return std::move(**changed);
}

Result<bool> delete_asset(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto removed = remote::assets::delete_asset_record(*session, id, stop);
  if (!removed) return removed;
  // Also runs when removed holds false: the asset was already gone, and a window still showing it
  // has to load its list again.
  state.notify_changed({Topic::assets});
  return removed;
}

Result<remote::assets::AssetLink> load_asset_link(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto link = remote::assets::fetch_asset_link(*session, id, stop);
  if (!link) return std::unexpected(std::move(link.error()));
  if (!*link) return std::unexpected(std::string(no_such_asset));
  // The path is joined to the base as it stands, with no separator added: a base ending in the
  // port and "/v1/…" make the full link.
  return remote::assets::AssetLink{session->client->connection().base() + (*link)->path, (*link)->expires};
}

Result<scheme::FetchedFile> read_asset_bytes(AppState& state, std::string_view id,
                                             std::optional<std::string_view> range, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Goes through the blocks kept in the state, which the download to a folder deliberately
  // bypasses.
  return download_in_blocks(state.blocks, *session, id, range, stop);
}

// The kind, media type and size are judged from the record alone, in that order, so the first
// reason that applies is the one told.
Result<AssetImage> view_asset(AppState& state, std::string_view id, std::stop_token stop) {
  auto asset = load_asset(state, id, stop);
  if (!asset) return std::unexpected(std::move(asset.error()));
  if (asset->kind != plovern_core::assets::Kind::image) {
    return std::unexpected(fmt::format(
        "{} is a {}: only an image can be looked at; its name, note and alt text say what it is", asset->name,
        plovern_core::json::to_json(asset->kind).get<std::string>()));
  }
  // Yields the plain type even when the record's text has capitals, spaces or parameters: "
  // IMAGE/PNG; charset=x" gives image/png, and that is what AssetImage carries.
  auto media_type = pictures::sniff_image_type(asset->mime);
  if (!media_type) {
    return std::unexpected(
        fmt::format("{} is {}: Claude looks at JPEG, PNG, GIF and WebP images", asset->name, asset->mime));
  }
  if (asset->bytes > largest_image_to_view) {
    // Rounds up, so an image just over the limit is not called 5 MB: (5,242,881 + 1,048,575) /
    // 1,048,576 is 6.
    const auto mb = (static_cast<std::uint64_t>(asset->bytes) + scheme::block_size - 1) / scheme::block_size;
    return std::unexpected(fmt::format("{} is {} MB: Claude looks at images up to 5 MB", asset->name, mb));
  }
  auto file = read_asset_bytes(state, id, std::nullopt, stop);
  if (!file) return std::unexpected(std::move(file.error()));
  return AssetImage{std::move(*asset), std::move(file->body).take(), std::move(*media_type)};
}

namespace {

// The first MiB of the file. A server that ignores the range sends the
// whole file, of which only that MiB is held.
struct Opening {
  bool ignores_range = false;
  scheme::FileBlock first;
};

// `expected` is the length the record gives, once its answer is in (-1
// until then): a whole file passing it is no longer read.
Result<Opening> read_opening(const cloud::OrgSession& session, std::string_view id,
                             const std::atomic<std::int64_t>& expected, std::stop_token stop) {
  const std::string first[] = {scheme::block_range_header(0)};
  // Stays empty when the callback never ran, which is taken below as the download having been
  // stopped.
  std::optional<Result<cloud::CloudFile>> answer;
  remote::assets::fetch_asset_file_parts(
      session, id, first,
      [&](std::size_t, Result<cloud::CloudFile> got) {
        answer = std::move(got);
        return true;
      },
      stop,
      [&expected](std::uint64_t passed) {
        // Asked as bytes arrive, while the record may still be on its way on another thread; hence
        // the atomic. With a record of 4 bytes, a count of 10 ends the reading. The sign is tested
        // first because -1 made unsigned would be a huge length.
        const std::int64_t bytes = expected.load();
        return bytes >= 0 && passed > static_cast<std::uint64_t>(bytes);
      });
  if (!answer) return std::unexpected(cloud::stopped_error().text);
  auto& file = *answer;
  if (!file) return std::unexpected(std::move(file.error()));
  Opening opening;
  // A server honouring the range answers 206, so 200 means the whole file was sent. The status is
  // read before the next line moves the answer away.
  opening.ignores_range = file->status == 200;
  auto block = scheme::read_block_answer(0, scheme::from_cloud_file(std::move(*file)));
  if (!block) return std::unexpected(std::move(block.error()));
  opening.first = std::move(*block);
  return opening;
}

// Why the rest of a download failed: its read, or the disk.
struct RestFailure {
  // Decides the sentence: a disk failure is wrapped in "could not save", a failed read is told as
  // it is.
  bool writing = false;
  std::string text;
};

// Writes block 1 onwards at their offsets as they come, at most 8 in flight.
std::expected<void, RestFailure> write_rest(const cloud::OrgSession& session, std::string_view id,
                                            std::uint64_t total, PartialDownload& file,
                                            std::stop_token stop) {
  const std::uint64_t blocks = (total + scheme::block_size - 1) / scheme::block_size;
  // Block 0 is already written by the caller. This also covers an empty file, where blocks is 0
  // and blocks - 1 below would wrap round.
  if (blocks <= 1) return {};
  std::vector<std::string> ranges;
  ranges.reserve(blocks - 1);
  for (std::uint64_t n = 1; n < blocks; ++n) ranges.push_back(scheme::block_range_header(n));
  std::optional<RestFailure> failure;
  remote::assets::fetch_asset_file_parts(
      session, id, ranges,
      [&](std::size_t k, Result<cloud::CloudFile> got) {
        // The list of ranges starts at block 1, so its index is one behind. Taking the offset from
        // the block number lets parts arrive in any order.
        const std::uint64_t n = k + 1;
        if (!got) {
          failure = RestFailure{false, std::move(got.error())};
          return false;
        }
        auto block = scheme::read_block_answer(n, scheme::from_cloud_file(std::move(*got)));
        // Each part must name the same total and have its exact length. For 5 MiB and 77 bytes,
        // blocks 1 to 4 hold 1 MiB and block 5 holds min(1 MiB, 77) = 77. A different total means
        // the file is no longer the one begun.
        if (!block || block->total != total ||
            block->bytes.size() != std::min(scheme::block_size, total - n * scheme::block_size)) {
          failure = RestFailure{false, block ? std::string(scheme::part_short_sentence) : std::move(block.error())};
          return false;
        }
        if (auto written = file.write_at(n * scheme::block_size, block->bytes); !written) {
          failure = RestFailure{true, std::move(written.error())};
          return false;
        }
        return true;
      },
      stop);
  if (failure) return std::unexpected(std::move(*failure));
  // A stop can end the fetch with no failure noted; without this check a file with holes would
  // count as finished.
  if (stop.stop_requested()) return std::unexpected(RestFailure{false, cloud::stopped_error().text});
  return {};
}

// From a server that ignores Range: the whole file in one request, each
// piece written at its offset as it arrives.
std::expected<void, RestFailure> write_whole(const cloud::OrgSession& session, std::string_view id,
                                             std::uint64_t total, PartialDownload& file,
                                             std::stop_token stop) {
  std::uint64_t at = 0;
  std::optional<RestFailure> failure;
  auto got = remote::assets::stream_asset_file(
      session, id,
      [&](std::string_view piece) {
        // Compares with the room left instead of adding, so nothing can overflow or go below zero.
        // With total 10 and at 8, a piece of 3 exceeds the 2 left and is refused before it is
        // written.
        if (piece.size() > total - std::min(total, at)) {
          failure = RestFailure{false, std::string(scheme::part_short_sentence)};
          return false;
        }
        if (auto written = file.write_at(at, piece); !written) {
          failure = RestFailure{true, std::move(written.error())};
          return false;
        }
        at += piece.size();
        return true;
      },
      stop);
  // Looked at before got, because the callback's own reason says more than an error that follows
  // from its ending the stream.
  if (failure) return std::unexpected(std::move(*failure));
  if (!got) return std::unexpected(RestFailure{false, std::move(got.error())});
  // A connection closed early can look like a normal end; only the count shows that bytes are
  // missing.
  if (at != total) return std::unexpected(RestFailure{false, std::string(scheme::part_short_sentence)});
  return {};
}

}  // namespace

Result<fs::path> download_asset_to_folder(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));

  // The record and the file's first part at once; of two failures, the one
  // that came first answers. A server sending the whole file without its
  // length is read only as far as the record's length, once that is known.
  std::atomic<int> order{0};
  // Each is written by one task and read after both have ended, so plain ints do. 0 means no
  // failure; otherwise 1 or 2 tells which came first.
  int record_failed_at = 0, opening_failed_at = 0;
  std::atomic<std::int64_t> record_bytes{-1};
  auto [record, opening] = tasks::wait_all(
      [&]() -> Result<Asset> {
        auto asset = remote::assets::fetch_asset(*session, id, stop);
        Result<Asset> out = !asset    ? Result<Asset>(std::unexpect, std::move(asset.error()))
                            : !*asset ? Result<Asset>(std::unexpect, std::string(no_such_asset))
                                      : Result<Asset>(std::move(**asset));
        if (!out) record_failed_at = ++order;
        // A negative length is not published, so the opening is then read without that limit and
        // the size check below refuses the record.
        if (out && out->bytes >= 0) record_bytes = out->bytes;
        return out;
      },
      [&]() -> Result<Opening> {
        auto out = read_opening(*session, id, record_bytes, stop);
        if (!out) opening_failed_at = ++order;
        return out;
      });
  // The record's error wins if the opening succeeded or failed later. Otherwise the opening failed
  // first and the next line answers, so past both lines the two values are there.
  if (!record && (opening || record_failed_at < opening_failed_at)) return std::unexpected(record.error());
  if (!opening) return std::unexpected(opening.error());
  // The record says how long the file is: an answer cut short by a closed
  // connection, or running past it, is no whole file, and nothing is saved.
  const std::uint64_t total = opening->first.total;
  if (record->bytes < 0 || total != static_cast<std::uint64_t>(record->bytes))
    return std::unexpected(fmt::format(fmt::runtime(size_mismatch_sentence), total, record->bytes));

  const fs::path folder = state.extension.downloads;
  auto could_not_save = [&](std::string_view why) {
    return std::unexpected(fmt::format("could not save {} to {}: {}", record->name,
                                       plovern_core::unicode::to_valid_utf8(folder.string()), why));
  };
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return could_not_save(ec.message());

  const std::string name = download_file_name(record->name);
  // The failure returns from here on do no clean-up of their own; they leave the unfinished file
  // to this object.
  PartialDownload file;
  if (auto made = file.create(state.extension.partial_marks, folder, name); !made)
    return could_not_save(made.error());
  if (auto written = file.write_at(0, opening->first.bytes); !written) return could_not_save(written.error());
  // The block is on disk now, so its memory need not be held through the rest of the download.
  opening->first.bytes = {};
  // write_whole starts again at offset 0 and writes over the first block. A file of at most one
  // block is already complete even if the range was ignored, and write_rest returns at once for
  // it.
  auto rest = opening->ignores_range && total > scheme::block_size ? write_whole(*session, id, total, file, stop)
                                                                   : write_rest(*session, id, total, file, stop);
  if (!rest) {
    if (rest.error().writing) return could_not_save(rest.error().text);
    return std::unexpected(std::move(rest.error().text));
  }
  // The path returned can differ from folder / name, since a taken name gets a number.
  auto placed = file.place(folder, name);
  if (!placed) return could_not_save(placed.error());
  return std::move(*placed);
}

Result<std::string> download_asset(AppState& state, std::string_view id, std::stop_token stop) {
  auto path = download_asset_to_folder(state, id, stop);
  if (!path) return std::unexpected(std::move(path.error()));
  std::error_code ec;
  auto shown = fs::absolute(*path, ec);
  // The relative path is still a usable answer when the absolute one cannot be made.
  if (ec) shown = *path;
  // File names may hold bytes that are not UTF-8, while this text is shown to people and the
  // agent.
  return plovern_core::unicode::to_valid_utf8(shown.string());
}

}  // namespace plovern_lib::state

// The window's refs: saving a batch and listing them, and the changes of
// one ref, through the operations the ref tools await too.

#include "desktop/state/refs.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {

// The window reads 50 refs at a time.
constexpr std::uint32_t window_refs_page = 50;

Result<state::refs::RefPage> window_refs(AppState& s, const state::refs::RefFilter& filter,
                                         const std::optional<std::string>& from, std::stop_token stop) {
  return state::list_org_refs(s, filter, from, window_refs_page, stop);
}

// The file becomes an asset of the library, then a file ref; the asset
// stays when the ref cannot be saved.
Result<state::refs::Ref> add_file_ref(AppState& s, CallUpload upload, std::stop_token stop) {
  auto asset = state::add_reference_file(s, std::move(upload.bytes), std::move(upload.name), std::move(upload.mime),
                                         stop);
  if (!asset) return std::unexpected(std::move(asset.error()));
  state::refs::RefsToAdd batch;
  state::refs::FileToAdd file;
  file.asset_id = std::move(*asset);
  batch.files.push_back(std::move(file));
  auto saved = state::save_refs(s, batch, stop);
  if (!saved) return std::unexpected(std::move(saved.error()));
  if (saved->empty()) return std::unexpected(std::string("the file was kept, but no ref was saved for it"));
  return std::move(saved->front());
}

void run_add_file_ref(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto upload = read_call_upload(call);
  if (!upload) return call.respond(std::unexpected(std::move(upload.error())));
  auto result = add_file_ref(*state, std::move(*upload), stop);
  call.respond(detail::answer_json(result));
}

constexpr Command ref_rows[] = {
    command<&state::delete_ref>("remove_ref", "id"),
    command<&state::set_ref_tags>("tag_ref", "id", "tagIds"),
    command<&state::write_ref_note>("set_ref_note", "id", "note"),
    command<&state::read_ref_page>("read_ref", "id", "from"),
    command<&state::change_file_ref>("update_ref", "id", "change"),
    Command{"add_file_ref", Kind::task, &run_add_file_ref, {}, 0, false},
    command<&state::save_refs>("add_refs", "refs"),
    command<&window_refs>("refs", "filter", "from"),
};

}  // namespace

Table refs_commands() {
  return ref_rows;
}

}  // namespace plovern_lib::commands

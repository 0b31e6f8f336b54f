// The tools of refs, what the organisation's members saved to learn from,
// through the operations the window's ref commands await too.
#include "desktop/mcp/refs.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/refs_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/refs.h"
#include "json/record.h"

namespace plovern_core::json {
// One definition for each codec declared in the header. RefsToAdd, the arguments of add_refs, has
// no line here because it is not one of this header's records.
PLOVERN_JSON_CODEC(plovern_lib::mcp::refs::RefsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::refs::RefArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::refs::ReadRefArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::refs::UpdateRefArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::refs::RefNoteArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::refs::TagRefArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {
namespace refs {
namespace {

using plovern_core::refs::Ref;
using plovern_core::refs::RefPage;
using state::refs::PagePart;
using state::refs::Refs;
using state::refs::RefsToAdd;

// The argument's description promises the same 50 to the caller, so change both together.
constexpr std::uint32_t default_refs_page = 50;

Result<RefPage> list_refs(AppState& state, const RefsArgs& args, std::stop_token stop) {
  // Filled by position. Tag, urn and search have the same type, so swapping two would still
  // compile and filter by the wrong one.
  const state::refs::RefFilter filter{args.kind, args.tag, args.urn, args.search};
  // Only a missing limit is replaced; a given one goes on as it is, even outside the 1 to 100 of
  // the description.
  return state::list_org_refs(state, filter, args.cursor, args.limit.value_or(default_refs_page), stop);
}
Result<Ref> get_ref(AppState& state, const RefArgs& args, std::stop_token stop) {
  return state::ref_by_id(state, args.ref_id, stop);
}
Result<PagePart> read_ref(AppState& state, const ReadRefArgs& args, std::stop_token stop) {
  // Left out, reading starts at character 0.
  return state::read_ref_page(state, args.ref_id, args.from.value_or(0), stop);
}
Result<Refs> add_refs(AppState& state, const RefsToAdd& batch, std::stop_token stop) {
  auto saved = state::save_refs(state, batch, stop);
  // A failed save passes its error on unchanged; only a success is wrapped into the record the
  // tool answers.
  if (!saved) return std::unexpected(std::move(saved.error()));
  return Refs{std::move(*saved)};
}
Result<Ref> update_ref(AppState& state, const UpdateRefArgs& args, std::stop_token stop) {
  // Title, url and source go by position. A missing one stays distinct from "", which is what
  // separates keeping a text from taking it off.
  return state::change_file_ref(state, args.ref_id, {args.title, args.url, args.source}, stop);
}
Result<Ref> set_ref_note(AppState& state, const RefNoteArgs& args, std::stop_token stop) {
  return state::write_ref_note(state, args.ref_id, args.note, stop);
}
Result<Ref> tag_ref(AppState& state, const TagRefArgs& args, std::stop_token stop) {
  // Replaces the ref's tags with this list, so an empty one clears them.
  return state::set_ref_tags(state, args.ref_id, args.tag_ids, stop);
}
Result<Removed> remove_ref(AppState& state, const RefArgs& args, std::stop_token stop) {
  // Turns the outcome of the deletion into the Removed answer instead of returning a ref.
  return removed_answer(state::delete_ref(state, args.ref_id, stop));
}

}  // namespace

// clang-format off
const Tool ref_tools_rows[] = {
    tool<RefsArgs, RefPage, &list_refs>("list_refs", texts::list_refs),
    tool<RefArgs, Ref, &get_ref>("get_ref", texts::get_ref),
    tool<ReadRefArgs, PagePart, &read_ref>("read_ref", texts::read_ref),
    tool<RefsToAdd, Refs, &add_refs>("add_refs", texts::add_refs),
    tool<UpdateRefArgs, Ref, &update_ref>("update_ref", texts::update_ref),
    tool<RefNoteArgs, Ref, &set_ref_note>("set_ref_note", texts::set_ref_note),
    tool<TagRefArgs, Ref, &tag_ref>("tag_ref", texts::tag_ref),
    tool<RefArgs, Removed, &remove_ref>("remove_ref", texts::remove_ref),
};
// clang-format on

}  // namespace refs

// Defined after the rows and in the same file, so they are initialised before the table takes
// them.
const ToolTable ref_tools{refs::ref_tools_rows};

}  // namespace plovern_lib::mcp

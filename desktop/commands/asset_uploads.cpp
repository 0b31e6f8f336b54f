// The window's ways into the library: bytes the page sends as the call's
// body (with progress and a cancel, or at once), a file at a web address,
// and files chosen in the system's dialog.

#include "desktop/commands/rows.h"
#include "desktop/state/asset_add.h"
#include "desktop/state/asset_choices.h"
#include "json/record.h"

namespace plovern_lib::commands {

namespace {

using plovern_core::assets::Asset;
using plovern_core::assets::Purpose;

// Each report as the window event "upload-progress"; none without a shell.
state::ProgressEmitter window_progress(const Call& call) {
  shell::Shell* shell = call.shell;
  if (!shell) return {};
  // The emitter holds the shell's pointer and not the call, so it doesn't depend on the call
  // staying alive, but the shell must outlive every report.
  return [shell](const state::UploadProgress& progress) {
    shell->emit("upload-progress", plovern_core::json::to_json(progress));
  };
}

// Two refusals are told apart: a header that is missing or not printable gets read_text_header's
// "say the file's x-purpose", while a readable word that names no purpose, such as "logo", gets
// the sentence listing the three.
Result<Purpose> read_purpose_header(const Call& call) {
  auto word = read_text_header(call, "x-purpose");
  if (!word) return std::unexpected(std::move(word.error()));
  // Wrapped as a JSON string, the word goes through the JSON conversion of Purpose, so no second
  // list of spellings has to be kept here.
  auto purpose = plovern_core::json::from_value<Purpose>(Json(*word));
  if (!purpose) return std::unexpected(std::string("its purpose is content, design-system or reference"));
  return *purpose;
}

void answer_asset(Call& call, Result<Asset> asset) {
  call.respond(detail::answer_json(asset));
}

// Reads x-upload, x-purpose, the body and then x-name, and stops at the first that fails. The page
// can see this order in the sentence it gets, and the tests pin it. Each path answers the call
// once.
void run_upload_asset_bytes(const Command&, const std::shared_ptr<AppState>& state, Call& call,
                            std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto id = read_text_header(call, "x-upload");
  if (!id) return call.respond(std::unexpected(std::move(id.error())));
  auto purpose = read_purpose_header(call);
  if (!purpose) return call.respond(std::unexpected(std::move(purpose.error())));
  auto file = read_call_upload(call);
  if (!file) return call.respond(std::unexpected(std::move(file.error())));
  auto outcome = state::upload_asset_bytes(*state, *id, std::move(file->name), std::move(file->mime),
                                           std::move(file->bytes), *purpose, window_progress(call), stop);
  // A failure travels inside the outcome, so a cancelled or refused upload is still a normal
  // answer; error answers are left to calls that couldn't be read.
  call.respond(state::write_upload_outcome(outcome));
}

// Unlike upload_asset_bytes, this reads the body and x-name before x-purpose, asks for no
// x-upload, reports no progress, and answers a failed add as an error instead of an outcome.
void run_add_asset_bytes(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto file = read_call_upload(call);
  if (!file) return call.respond(std::unexpected(std::move(file.error())));
  auto purpose = read_purpose_header(call);
  if (!purpose) return call.respond(std::unexpected(std::move(purpose.error())));
  answer_asset(call, state::add_asset_from_bytes(*state, std::move(file->name), std::move(file->mime),
                                                 std::move(file->bytes), *purpose, stop));
}

// Gives the table a function of just the two arguments the page names; the two optional values
// between them stay empty.
Result<Asset> add_asset_url(AppState& state, std::string url, Purpose purpose, std::stop_token stop) {
  return state::add_asset_from_url(state, url, std::nullopt, std::nullopt, purpose, stop);
}

void run_choose_files(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto media = detail::read_argument<bool>(call, "media");
  if (!media) return call.respond(std::unexpected(std::move(media.error())));
  // Checked after the arguments, so a malformed call gets the same answer with or without a shell,
  // and before the dereference below.
  if (!call.shell) return call.respond(std::unexpected(missing_shell_message(call.command)));
  auto chosen = state::choose_files(*state, *call.shell, *media, stop);
  call.respond(detail::answer_json(chosen));
}

// A missing shell is no refusal here, as it is in choose_files: window_progress then gives an
// empty emitter and the file is still handed on.
void run_add_chosen_file(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto token = detail::read_argument<std::string>(call, "token");
  if (!token) return call.respond(std::unexpected(std::move(token.error())));
  auto purpose = detail::read_argument<Purpose>(call, "purpose");
  if (!purpose) return call.respond(std::unexpected(std::move(purpose.error())));
  auto outcome = state::add_chosen_file(*state, *token, *purpose, window_progress(call), stop);
  call.respond(state::write_upload_outcome(outcome));
}

void run_pick_assets(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto purpose = detail::read_argument<Purpose>(call, "purpose");
  if (!purpose) return call.respond(std::unexpected(std::move(purpose.error())));
  auto media = detail::read_argument<bool>(call, "media");
  if (!media) return call.respond(std::unexpected(std::move(media.error())));
  if (!call.shell) return call.respond(std::unexpected(missing_shell_message(call.command)));
  auto added = state::pick_assets(*state, *call.shell, *purpose, *media, stop);
  call.respond(detail::answer_json(added));
}

// The hand-written rows repeat the keys their handlers pass to read_argument, followed by the
// number of keys, so a change in a handler must be made here too. The two raw-body commands list
// none, as they read headers and the body.
constexpr Command asset_upload_rows[] = {
    Command{"pick_assets", Kind::task, &run_pick_assets, {"purpose", "media"}, 2, false},
    Command{"add_asset_bytes", Kind::task, &run_add_asset_bytes, {}, 0, false},
    Command{"choose_files", Kind::task, &run_choose_files, {"media"}, 1, false},
    Command{"add_chosen_file", Kind::task, &run_add_chosen_file, {"token", "purpose"}, 2, false},
    Command{"upload_asset_bytes", Kind::task, &run_upload_asset_bytes, {}, 0, false},
    command<&add_asset_url>("add_asset_url", "url", "purpose"),
};

}  // namespace

Table asset_upload_commands() {
  return asset_upload_rows;
}

}  // namespace plovern_lib::commands

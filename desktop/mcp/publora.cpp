// The tools of the organisation's Publora keys and of the social accounts
// they reach.
#include "desktop/mcp/publora.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/publora_keys.h"
#include "desktop/state/socials.h"
#include "json/record.h"

namespace plovern_core::json {
// Turns MCP calls about Publora keys and social accounts into calls of the desktop's state
// functions. Each row of publora_tools_rows ties a tool's name and text to one handler, and its
// template arguments name the record the call's arguments are read into, if it takes some, and the
// type it answers with. The handlers keep nothing between calls: they unpack the record, hand on
// the AppState and the stop token, and return the value or the error that came back. The codec
// lines match the declarations in the header, one for each record.
PLOVERN_JSON_CODEC(plovern_lib::mcp::NewKeyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::KeyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::KeyChangeArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::AccountOwnerArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::keys::AddedKey;
using models::keys::KeyList;
using models::keys::PubloraKey;
using models::socials::AccountFilter;
using models::socials::AccountList;
using models::socials::PubloraAccount;

// Takes no argument record, so its row names only the answer type and the function. The fetched
// keys are moved into a KeyList, which makes the answer one object around the list.
Result<KeyList> list_publora_keys(AppState& state, std::stop_token stop) {
  auto keys = state::fetch_publora_keys(state, stop);
  // The fetch and this tool carry different value types, so a failed result can't be returned as
  // it is: its error is moved into a new one. This check must stay ahead of the dereference below,
  // which needs a value to be there.
  if (!keys) return std::unexpected(std::move(keys.error()));
  return KeyList{std::move(*keys)};
}
Result<AddedKey> add_publora_key(AppState& state, const NewKeyArgs& args, std::stop_token stop) {
  return state::create_publora_key(state, args.name, args.key, stop);
}
// The change travels whole, so this layer never has to tell a rename from a new value. A part
// added to KeyChange needs no edit here, only in the tool's text.
Result<PubloraKey> update_publora_key(AppState& state, const KeyChangeArgs& args, std::stop_token stop) {
  return state::save_publora_key_change(state, args.id, args.change, stop);
}
// What the delete came back with is passed on inside Removed rather than dropped; only a failure
// turns into an error.
Result<Removed> remove_publora_key(AppState& state, const KeyArgs& args, std::stop_token stop) {
  auto removed = state::delete_publora_key_record(state, args.id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}
Result<PubloraKey> sync_publora_key(AppState& state, const KeyArgs& args, std::stop_token stop) {
  return state::resync_publora_key(state, args.id, stop);
}
// The arguments are the model's own AccountFilter, which is why neither the header nor the codec
// lines above have a record for this tool.
Result<AccountList> list_publora_accounts(AppState& state, const AccountFilter& filter, std::stop_token stop) {
  auto accounts = state::fetch_publora_accounts(state, filter, stop);
  if (!accounts) return std::unexpected(std::move(accounts.error()));
  return AccountList{std::move(*accounts)};
}
// An empty `owner` is not refused here: it is handed on as it stands, and means the account is to
// be nobody's.
Result<PubloraAccount> set_publora_account_owner(AppState& state, const AccountOwnerArgs& args,
                                                 std::stop_token stop) {
  return state::save_publora_account_owner(state, args.id, args.owner, stop);
}

// The text is cut in two where the web host goes. Each piece needs a name of its own because
// Joined takes them as template arguments, where a string literal can't stand. The argument paths
// in it, such as `change.key`, are typed by hand, so a renamed JSON field must be renamed here
// too.
constexpr std::string_view update_key_start = "Changes one of the org's keys (admins only): renames it (`change.name`), replaces its value (`change.key`, from ";
constexpr std::string_view update_key_end = "; its accounts read again), or makes it the one the org's posts go out through (`change.publishes`: true). Returns the key. Only when the user asks.";
constexpr std::string_view list_accounts_start = "Lists the org's social accounts: every account its Publora keys reach, once each however many keys reach it, by name. Each has its `id`, Publora's `platformId` (\"linkedin-Tz9W5i6ZYG\"), `platform`, name, username, picture and profile link, `connectionStatus` (`reconnect_required` when someone must connect it again on ";
constexpr std::string_view list_accounts_end = "), its `owner` (`{ kind: org }`, `{ kind: member, memberId }`, or null when nobody's) and `keyIds`, the keys reaching it ([] when none does any more). `filter.platform` (\"linkedin\") and `filter.key` (a key's id) narrow it.";
// Joined while compiling: "(`change.key`, from ", then the host, then "; its accounts read
// again)". The first piece therefore ends in a space and the last begins with its punctuation.
constexpr std::string_view update_key_text =
    models::Joined<update_key_start, models::publora_web_host, update_key_end>::text;
constexpr std::string_view list_accounts_text =
    models::Joined<list_accounts_start, models::publora_web_host, list_accounts_end>::text;

}  // namespace

// clang-format off
const Tool publora_tools_rows[] = {
    tool<KeyList, &list_publora_keys>("list_publora_keys", "Lists the org's Publora keys, in the order they were brought: each an `id`, the `name` the org calls it, only a `hint` of the key (its middle hidden: the key itself is never shown), whether it `publishes` (the org's posts live in that key's Publora; one key at most), its `status` at its last sync (`working`, or `refused` when Publora refused it: its value must be saved again) and `syncedAt`. Every key is the org's; the same key may be brought twice."),
    tool<NewKeyArgs, AddedKey, &add_publora_key>("add_publora_key", "Brings a Publora key into the org as `name` (admins only): the org's first key publishes its posts, and its accounts are read at once (list_publora_accounts). Returns it, and `sameAs`, the org's keys of the same value. Only when the user gives the key and asks; never read it back to them."),
    tool<KeyChangeArgs, PubloraKey, &update_publora_key>("update_publora_key", update_key_text),
    tool<KeyArgs, Removed, &remove_publora_key>("remove_publora_key", "Removes one of the org's keys (admins only). Its accounts stay, reached by the org's other keys or by none; the publishing key takes the org's posts' Publora with it until another publishes. Only when the user asks to remove it."),
    tool<KeyArgs, PubloraKey, &sync_publora_key>("sync_publora_key", "Reads one key's accounts from its Publora now, rather than within the 10 minutes list_publora_accounts waits between reads. Returns the key as its sync left it (`refused` when Publora refused it)."),
    tool<AccountFilter, AccountList, &list_publora_accounts>("list_publora_accounts", list_accounts_text),
    tool<AccountOwnerArgs, PubloraAccount, &set_publora_account_owner>("set_publora_account_owner", "Says whose one of the org's accounts is (by its id from list_publora_accounts): the org's (`{ kind: org }`, its page) or a member's (`{ kind: member, memberId }`, their own profile), or nobody's (null). An admin sets any; a member only takes an account nobody has as their own, or lets theirs go. Returns the account, with its owner. Only when the user says whose it is."),
};
// clang-format on
const ToolTable publora_tools{publora_tools_rows};

}  // namespace plovern_lib::mcp

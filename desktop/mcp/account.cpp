// The account tools: who is signed in on this device, the members of an org,
// the user's details and picture.
#include "desktop/mcp/account.h"

#include "desktop/cloud/account.h"
#include "desktop/mcp/account_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/account.h"
#include "desktop/state/me.h"
#include "desktop/state/org_people.h"
#include "json/record.h"

namespace plovern_lib::mcp {

namespace {

// Wraps the standing in a record, so the answer is an object with an `account` field. A failure to
// read the standing passes through unchanged as the tool's error.
Result<AccountView> get_account(AppState& state, std::stop_token stop) {
  auto standing = state::account(state, std::move(stop));
  if (!standing) return std::unexpected(std::move(standing.error()));
  return AccountView{std::move(*standing)};
}
// The change arrives already parsed into the cloud's own record, so a field added there reaches
// this tool without a copy here.
Result<cloud::User> update_account(AppState& state, const cloud::AccountChange& change, std::stop_token stop) {
  return state::update_account(state, change, std::move(stop));
}
// Only the path is handed on; the state operation does the work with the file and answers with the
// user.
Result<cloud::User> set_picture(AppState& state, const PictureArgs& args, std::stop_token stop) {
  return state::set_picture(state, args.path, std::move(stop));
}
// `OrgArgs` goes on whole, so the state operation decides which org is meant.
Result<MemberList> list_org_members(AppState& state, const OrgArgs& args, std::stop_token stop) {
  return state::list_org_members(state, args, std::move(stop));
}

}  // namespace

// clang-format off
const Tool account_tools_rows[] = {
    runs_signed_out(tool<AccountView, &get_account>("get_account", texts::get_account)),
    tool<OrgArgs, MemberList, &list_org_members>("list_org_members", texts::list_org_members),
    tool<cloud::AccountChange, cloud::User, &update_account>("update_account", texts::update_account),
    tool<PictureArgs, cloud::User, &set_picture>("set_picture", texts::set_picture),
};
// clang-format on
const ToolTable account_tools{account_tools_rows};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// Pairs with the `PLOVERN_JSON_CODEC_DECLARE` in account.h, and stands in the codec's namespace as
// that does.
PLOVERN_JSON_CODEC(plovern_lib::mcp::AccountView);
}  // namespace plovern_core::json

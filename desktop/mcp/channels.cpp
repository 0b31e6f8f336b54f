// The tools of the organisation's posting channels and their owners.
#include "desktop/mcp/channels.h"

#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/remote/channels.h"
#include "desktop/state/channels.h"
#include "json/joined.h"
#include "json/record.h"
#include "plovern/web_hosts.h"

namespace plovern_core::json {
// Belongs to the codec declared in channels.h, and stands in the same namespace as that
// declaration.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ChannelOwnerArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using plovern_core::channels::Channel;
using remote::channels::Channels;

// Reads the channels through the state layer and puts the plain list into the record the tool
// answers with. An error goes on to the caller unchanged, and no partial list is answered.
Result<Channels> list_channels(AppState& state, std::stop_token stop) {
  auto channels = state::fetch_channels(state, stop);
  if (!channels) return std::unexpected(std::move(channels.error()));
  return Channels{std::move(*channels)};
}
// Passes the owner on as it came, an empty one included, which stands for nobody's. Who may set
// which owner is not decided here; a refusal by the state layer comes back as this function's own
// result.
Result<Channel> set_channel_owner(AppState& state, const ChannelOwnerArgs& args, std::stop_token stop) {
  return state::save_channel_owner(state, args.channel, args.owner, stop);
}

// The description is cut in two where the web host goes, since the host is a build constant. The
// pieces are template arguments of Joined, so each needs a name of its own and cannot be a literal
// written in place. This one ends in a space, which keeps the host apart from the word before it.
constexpr std::string_view list_channels_start = "Lists the org's channels: the social accounts connected to its Publora account (LinkedIn profiles and pages, X, Threads, Bluesky, …), which its own posts go out on, read from Publora now. Each has its `platform`, its Publora `platformId` (\"linkedin-Tz9W5i6ZYG\"), its name, username, picture and profile link, `connectionStatus` as Publora gives it (`reconnect_required` when the user must connect it again on ";
// Goes on right after the host, so it opens with the bracket that closes the one opened in the
// first half.
constexpr std::string_view list_channels_end = "), and its `owner`: `{ kind: org }` for the org's own page (posts there are the org's), `{ kind: member, memberId }` for a member's own account (posts there are that member's, in their voice), or null when nobody said. Needs the org's Publora key saved.";
constexpr std::string_view list_channels_text =
    plovern_core::json::Joined<list_channels_start, plovern_core::build::publora_web_host, list_channels_end>::text;

}  // namespace

// clang-format off
const Tool channel_tools_rows[] = {
    tool<Channels, &list_channels>("list_channels", list_channels_text),
    tool<ChannelOwnerArgs, Channel, &set_channel_owner>("set_channel_owner", "Says whose a channel is (by its platformId from list_channels): the org's (`{ kind: org }`, its own page) or a member's (`{ kind: member, memberId }`, their own account, a user id from list_org_members), or nobody's (null). An admin sets any; a member only takes a channel nobody has as their own, or lets theirs go. Returns the channel, with its owner. Only when the user says whose it is."),
};
// clang-format on
const ToolTable channel_tools{channel_tools_rows};

}  // namespace plovern_lib::mcp

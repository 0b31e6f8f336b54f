/*
 * Holds the prompt text for seven of the asset tools, which the table in assets.cpp pairs with
 * their handlers; add_asset brings its own. An agent chooses a tool and fills in its arguments
 * from these words, so they state limits and effects that other code carries out. Nothing ties the
 * two together at compile time: when behaviour changes, the wording has to be changed by hand.
 */
#pragma once

// The descriptions of the asset library's tools, as the agent reads them.

namespace plovern_lib::mcp::assets::texts {

// clang-format off
inline constexpr const char* list_assets = R"(A page of the org's library of images, videos and files, the latest added first. Each says what it is for (`purpose`): `content` is the org's own, made to be posted; `design-system` is the org's brand (logos, colours, fonts, templates), to follow in whatever you make and use as a part; `reference` is someone else's, kept to learn from, never to post. `shippedAt` says when it first went out in one of the org's published posts (null if never): list `shipped: true` to see what the org actually ships, and match it. Each has its `note` (what it is, when to use it) and `alt` text. Keep to a kind, purpose, shipped or not, tag, or words; page with `cursor` set to the previous page's `next`. Look at an image with view_asset.)";
inline constexpr const char* get_asset = R"(One asset of the org's library, by its id (an idea embeds one as `![name](asset:<id>)`): its kind, name, type, size, purpose (content, design-system or reference), when it shipped, note, alt text and tags.)";
// The 12 hours are only told here. The handler sets no lifetime itself and passes on the `expires`
// that comes with the link.
inline constexpr const char* get_asset_link = R"(A link to the file of one asset of the org's library that opens without signing in, for 12 hours: to watch a video or open a file in a browser. Anyone holding it can open that file until it expires, so give it only to the user, and only when they ask for one.)";
// The handler in assets.cpp does not check type or size itself; it relies on state::view_asset to
// refuse, as it does for a video.
inline constexpr const char* view_asset = R"(Shows you one image of the org's library to look at, after a line with the asset itself (its purpose, note and alt text). Look before describing, choosing or writing about an image, and to write its alt text (update_asset). Only an image (JPEG, PNG, GIF or WebP, up to 5 MB): a video or a file has none to show; its name, note and alt text say what it is.)";
// Null takes off only the note or the alt text; a null name is not sent at all.
inline constexpr const char* update_asset = R"(Changes an asset of the org's library: its `name`, its `purpose` (content, design-system or reference), `shipped` (true marks it gone out in one of the org's posts before Plovern knew of it, false takes that off; a reference never ships), its `note` (what it is, when to use it) and `alt` text (what it shows, for those who can't see it; null takes either off), or all its `tagIds`. Each part left out stays. Returns the asset.)";
// Removing an asset that is already gone answers `{"removed":false}` and not an error.
inline constexpr const char* remove_asset = R"(Removes an asset from the org's library, its file with it, for every member; an idea that shows it shows it missing. Only when the user asks.)";
// A raw string ends at the first closing parenthesis followed directly by a quote. The quoted file
// name here has them the other way round, quote first, so the text runs on to its end.
inline constexpr const char* download_asset = R"(Saves one file of the org's library (an image, a video, a PDF…) into the user's Downloads folder on this computer, under its name, or numbered when a file of that name is there already ("deck (1).pdf"). Returns the path it was saved to. Only when the user asks for the file itself.)";
// clang-format on

}  // namespace plovern_lib::mcp::assets::texts

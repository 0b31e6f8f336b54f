// The knowledge tools: the user's instructions, the folders read where they
// are, the files uploaded into the app's own knowledge, and the web pages
// kept as text.
#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/models/knowledge.h"
#include "desktop/state/knowledge.h"
#include "desktop/state/settings.h"

namespace plovern_lib::mcp {

// The text is the whole new value, not an addition: set_knowledge_instructions hands it on
// unchanged, so a call holding one new sentence replaces all that was saved before.
struct InstructionsArgs {
  std::string text;
};
// Shared by add_knowledge_folder and remove_knowledge_folder, so a change to the field or to its
// text reaches both tools.
struct FolderArgs {
  std::string path;
};
struct FileArgs {
  std::string name;
  std::string text;
};
// A removal has its own record because FileArgs also requires the text; reusing that one would
// make a caller send a file's contents in order to delete it.
struct FileNameArgs {
  std::string name;
};
struct LinkArgs {
  std::string url;
};
// Shared by refresh_link and remove_link, which is why the field's text says just "Its id" and
// leaves the tool to say of what.
struct IdArgs {
  std::string id;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// The quoted key is what a caller writes in JSON, and the member pointer says where the value
// lands. Renaming the key changes the tool's interface, while renaming the member does not.
template <>
inline constexpr auto description<plovern_lib::mcp::InstructionsArgs> = record<plovern_lib::mcp::InstructionsArgs>(
    "plovern_lib::mcp::InstructionsArgs", closed, "",
    field("text", &plovern_lib::mcp::InstructionsArgs::text, required,
          "All of the user's instructions, replacing the saved ones; an empty string removes them."));
template <>
inline constexpr auto description<plovern_lib::mcp::FolderArgs> = record<plovern_lib::mcp::FolderArgs>(
    "plovern_lib::mcp::FolderArgs", closed, "",
    field("path", &plovern_lib::mcp::FolderArgs::path, required,
          "The folder's full path, \"/Users/kestel/Notes/About me\"."));
template <>
inline constexpr auto description<plovern_lib::mcp::FileArgs> = record<plovern_lib::mcp::FileArgs>(
    "plovern_lib::mcp::FileArgs", closed, "",
    field("name", &plovern_lib::mcp::FileArgs::name, required,
          "The file's name, with a text extension: \"bio.md\", \"talks.txt\"."),
    field("text", &plovern_lib::mcp::FileArgs::text, required, "What the file holds."));
// The text sends the caller to get_knowledge for the name, since the name a file was saved under
// can differ from the one first asked for.
template <>
inline constexpr auto description<plovern_lib::mcp::FileNameArgs> = record<plovern_lib::mcp::FileNameArgs>(
    "plovern_lib::mcp::FileNameArgs", closed, "",
    field("name", &plovern_lib::mcp::FileNameArgs::name, required, "The uploaded file's name, from get_knowledge."));
template <>
inline constexpr auto description<plovern_lib::mcp::LinkArgs> = record<plovern_lib::mcp::LinkArgs>(
    "plovern_lib::mcp::LinkArgs", closed, "",
    field("url", &plovern_lib::mcp::LinkArgs::url, required, "The page's web address."));
template <>
inline constexpr auto description<plovern_lib::mcp::IdArgs> = record<plovern_lib::mcp::IdArgs>(
    "plovern_lib::mcp::IdArgs", closed, "",
    field("id", &plovern_lib::mcp::IdArgs::id, required, "Its id, from get_knowledge."));
// These records are used in this file alone, so the codecs stand here with no declaration in a
// header, unlike those of the lead tools. A new argument record needs its description first, then
// its line here.
PLOVERN_JSON_CODEC(plovern_lib::mcp::InstructionsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::FolderArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::FileArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::FileNameArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::LinkArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::IdArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

// The error is checked first because reading a Result that holds none of its values is undefined.
// A false is still a success: it becomes Changed{false}, while a failure passes on its own error.
// The parameter is taken by value, so the error can be moved out.
Result<Changed> as_changed(Result<bool> got) {
  if (!got) return std::unexpected(std::move(got.error()));
  return Changed{*got};
}

// The tool takes no arguments, so there is no record parameter and its row below names just the
// answer type and the function.
Result<knowledge::View> get_knowledge(AppState& state, std::stop_token stop) {
  return state::knowledge_view(state, stop);
}
// The answer is the same fixed "Saved." whether the text replaced the instructions or, being
// empty, removed them. What the operation returns on success is dropped; its error reaches the
// caller.
Result<Done> set_knowledge_instructions(AppState& state, const InstructionsArgs& args, std::stop_token stop) {
  if (auto saved = state::set_instructions(state, args.text, stop); !saved) return std::unexpected(saved.error());
  return Done{"Saved."};
}
// The path is passed on as given. What may not be added, such as the home folder, is not checked
// here, so a refusal has to come back as the operation's error.
Result<knowledge::Folder> add_knowledge_folder(AppState& state, const FolderArgs& args, std::stop_token stop) {
  return state::keep_knowledge_folder(state, args.path, stop);
}
Result<Changed> remove_knowledge_folder(AppState& state, const FolderArgs& args, std::stop_token stop) {
  return as_changed(state::forget_knowledge_folder(state, args.path, stop));
}
// The state:: qualifier tells the operation from this wrapper of the same name. The returned File
// is what to go by afterwards, not args.name: a taken "bio.md" is saved as "bio (2).md", as the
// tool's text says.
Result<knowledge::File> add_knowledge_file(AppState& state, const FileArgs& args, std::stop_token stop) {
  return state::add_knowledge_file(state, args.name, args.text, stop);
}
// The operation answers with a bool, which as_changed wraps, as it does for folders and links.
Result<Changed> remove_knowledge_file(AppState& state, const FileNameArgs& args, std::stop_token stop) {
  return as_changed(state::delete_knowledge_file(state, args.name, stop));
}
// A link is given by address here and by id in refresh_link and remove_link, so the caller needs
// an id from get_knowledge before using those two.
Result<links::Link> add_link(AppState& state, const LinkArgs& args, std::stop_token stop) {
  return state::add_knowledge_link(state, args.url, stop);
}
// Answers with the link itself rather than a Changed, so the caller sees its state after the
// fetch.
Result<links::Link> refresh_link(AppState& state, const IdArgs& args, std::stop_token stop) {
  return state::refresh_knowledge_link(state, args.id, stop);
}
Result<Changed> remove_link(AppState& state, const IdArgs& args, std::stop_token stop) {
  return as_changed(state::delete_link_and_page(state, args.id, stop));
}

}  // namespace

// clang-format off
const Tool knowledge_tools_rows[] = {
    tool<knowledge::View, &get_knowledge>("get_knowledge", "Everything the app's AI engine knows about the user, whose LinkedIn account it writes for: their instructions, followed in everything written for them; their folders, which it only ever reads; the files they uploaded; and the links they gave, each saved once."),
    tool<InstructionsArgs, Done, &set_knowledge_instructions>("set_instructions", "Replaces the user's instructions, followed in everything the app writes for them; an empty text removes them. Read the current ones with get_knowledge first, and change only what the user asked."),
    tool<FolderArgs, knowledge::Folder, &add_knowledge_folder>("add_knowledge_folder", "Lets the app's AI engine read a folder of the user's, where it is, for what it holds about them. It is only ever read, never written to. Not the whole disk or home folder."),
    tool<FolderArgs, Changed, &remove_knowledge_folder>("remove_knowledge_folder", "Stops the app's AI engine reading one of the user's folders, by its path as get_knowledge lists it; nothing in it is touched."),
    tool<FileArgs, knowledge::File, &add_knowledge_file>("add_knowledge_file", "Saves a text file about the user in the app's own knowledge (a bio, notes, a talk's transcript), under its name, or \"name (2).md\" when taken. At most 10 MB."),
    tool<FileNameArgs, Changed, &remove_knowledge_file>("remove_knowledge_file", "Deletes a file the user uploaded to the app's own knowledge."),
    tool<LinkArgs, links::Link, &add_link>("add_link", "Fetches a web page about the user (their site, an interview, a talk) and saves it for the app's AI engine to read; a link given before is fetched again. Pages behind a sign-in, LinkedIn's among them, cannot be read."),
    tool<IdArgs, links::Link, &refresh_link>("refresh_link", "Fetches a saved link's page again; what was saved stays if it can no longer be fetched."),
    tool<IdArgs, Changed, &remove_link>("remove_link", "Forgets a link and deletes its saved page."),
};
// clang-format on
const ToolTable knowledge_tools{knowledge_tools_rows};

}  // namespace plovern_lib::mcp

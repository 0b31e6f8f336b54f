/*
 * Models pull requests at three depths and converts each to and from JSON. Pull is the request
 * itself; Linked adds who tied it to an issue and when; Links and Pulls are the two lists that are
 * answered, one for an issue and one for the organisation. The structs hold plain values, and the
 * descriptions in the second half give each member its JSON key and say whether it must be
 * present. The codecs are only declared here and are compiled in pulls.cpp, so a new type needs
 * its line in both places.
 */
#pragma once

// Pull requests as GitHub has them now, and an issue's links to them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::pulls {

// The four exclude one another: a pull request that was merged is merged and not also closed, and
// a draft is not also open. Code that looks for unfinished ones has to test both open and draft.
enum class State { open, draft, merged, closed };

struct Author {
  std::string login;
  std::string avatar_url;
  bool operator==(const Author&) const = default;
};

// The zeros and State::open are only what a Pull holds before it is filled. Every field but the
// author is required in the description, so one read from JSON never keeps a default for a value
// that was left out.
struct Pull {
  std::string repository_id;
  std::string owner;
  std::string name;
  std::uint32_t number = 0;
  std::string title;
  State state = State::open;
  std::string url;
  std::optional<Author> author;  // none once the account is gone
  std::string head_ref;
  std::string base_ref;
  std::string head_sha;
  // Counts are unsigned 32-bit, so the reader takes up to 4294967295 and refuses a fraction such
  // as 1.5.
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  std::uint32_t changed_files = 0;
  // Milliseconds since 1970, which need 64 bits: the 1792000000000 of the example below is far
  // past the 2147483647 of a signed 32-bit integer. Its updatedAt, 1792003600000, is 3600000 more,
  // one hour later.
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Pull&) const = default;
};

// The link keeps which pull request it names even when `pull` is absent.
struct Linked {
  std::string repository_id;
  std::string owner;
  std::string name;
  std::uint32_t number = 0;
  std::string linked_by;
  std::int64_t linked_at = 0;
  std::optional<Pull> pull;
  // The nested pull is compared too, so the same link read before and after a push to its branch
  // is not equal.
  bool operator==(const Linked&) const = default;
};

// An issue's links, in the order they were made; `problem` says why GitHub
// could not be asked, and the links are listed either way.
struct Links {
  // Required even when problem is set: an issue without links gives an empty list, and JSON with a
  // problem but no pulls is refused.
  std::vector<Linked> pulls;
  std::optional<std::string> problem;
  bool operator==(const Links&) const = default;
};

// A page of the organisation's pull requests, latest updated first.
struct Pulls {
  std::vector<Pull> pulls;
  // Empty on the last page, and written as null there, so a caller goes on until it is null rather
  // than until a page comes back empty.
  std::optional<std::string> next;
  bool operator==(const Pulls&) const = default;
};

}  // namespace plovern_core::pulls

namespace plovern_core::json {
// These strings are the whole vocabulary, matched with their case: "OPEN" is refused. The
// enumerations and small records are described before the records that hold them, because C++
// wants an explicit specialization declared before anything would instantiate it.
template <>
inline constexpr auto description<pulls::State> = enumeration<pulls::State>(
    "plovern_core::pulls::State", value(pulls::State::open, "open"), value(pulls::State::draft, "draft"),
    value(pulls::State::merged, "merged"), value(pulls::State::closed, "closed"));
PLOVERN_JSON_CODEC_DECLARE(pulls::State);

template <>
inline constexpr auto description<pulls::Author> = record<pulls::Author>(
    "plovern_core::pulls::Author", open,
    "Who opened a PR, as GitHub names them. In JSON:\n"
    "`{ \"login\": \"maya\", \"avatarUrl\": \"https://avatars.githubusercontent.com/u/1?v=4\" }`.",
    field("login", &pulls::Author::login, required), field("avatarUrl", &pulls::Author::avatar_url, required));
PLOVERN_JSON_CODEC_DECLARE(pulls::Author);

// A missing author is the one gap the reader accepts. The order of the fields matters too: when
// several are missing, the error names the first of them in this order.
template <>
inline constexpr auto description<pulls::Pull> = record<pulls::Pull>(
    "plovern_core::pulls::Pull", open,
    "A pull request as GitHub has it now, on one of the org's repositories. In JSON:\n\n"
    "```json\n"
    "{ \"repositoryId\": \"…\", \"owner\": \"acme\", \"name\": \"app\", \"number\": 118,\n"
    "  \"title\": \"Link issues to their pull requests\", \"state\": \"open\",\n"
    "  \"url\": \"https://github.com/acme/app/pull/118\", \"author\": { \"login\": \"maya\", … },\n"
    "  \"headRef\": \"feat/pulls\", \"baseRef\": \"main\", \"headSha\": \"9f3c…\",\n"
    "  \"additions\": 412, \"deletions\": 37, \"changedFiles\": 14,\n"
    "  \"createdAt\": 1792000000000, \"updatedAt\": 1792003600000 }\n"
    "```",
    field("repositoryId", &pulls::Pull::repository_id, required,
          "The org's repository it is on (`github::Repository`)."),
    field("owner", &pulls::Pull::owner, required, "The repository's owner and name, as GitHub writes them."),
    field("name", &pulls::Pull::name, required), field("number", &pulls::Pull::number, required),
    field("title", &pulls::Pull::title, required), field("state", &pulls::Pull::state, required),
    field("url", &pulls::Pull::url, required, "Its page on GitHub."),
    field("author", &pulls::Pull::author, optional,
          "Who opened it; `None` once their account is gone (GitHub's \"ghost\")."),
    field("headRef", &pulls::Pull::head_ref, required, "The branch it merges, and the one it merges into."),
    field("baseRef", &pulls::Pull::base_ref, required),
    field("headSha", &pulls::Pull::head_sha, required, "The commit its branch is at."),
    field("additions", &pulls::Pull::additions, required, "Its lines added and removed, and its files changed."),
    field("deletions", &pulls::Pull::deletions, required),
    field("changedFiles", &pulls::Pull::changed_files, required),
    field("createdAt", &pulls::Pull::created_at, required), field("updatedAt", &pulls::Pull::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(pulls::Pull);

// An absent pull and a null one both read as empty, but one that is present has to be a complete
// Pull: a bad state inside it makes the whole link fail.
template <>
inline constexpr auto description<pulls::Linked> = record<pulls::Linked>(
    "plovern_core::pulls::Linked", open,
    "An issue's link to a PR: which, who linked it and when, and the PR as GitHub has it now.",
    field("repositoryId", &pulls::Linked::repository_id, required), field("owner", &pulls::Linked::owner, required),
    field("name", &pulls::Linked::name, required), field("number", &pulls::Linked::number, required),
    field("linkedBy", &pulls::Linked::linked_by, required, "The member who linked it."),
    field("linkedAt", &pulls::Linked::linked_at, required),
    field("pull", &pulls::Linked::pull, optional,
          "The PR now; `None` when GitHub can't see it (deleted, or the token lost access), or\n"
          "couldn't be asked ([`Links::problem`] says why)."));
PLOVERN_JSON_CODEC_DECLARE(pulls::Linked);

template <>
inline constexpr auto description<pulls::Links> = record<pulls::Links>(
    "plovern_core::pulls::Links", open,
    "An issue's PRs, in the order they were linked, and why GitHub couldn't be asked, if it\n"
    "couldn't: \"The org has no GitHub token yet: …\". The links show either way.",
    field("pulls", &pulls::Links::pulls, required), field("problem", &pulls::Links::problem, optional));
PLOVERN_JSON_CODEC_DECLARE(pulls::Links);

template <>
inline constexpr auto description<pulls::Pulls> = record<pulls::Pulls>(
    "plovern_core::pulls::Pulls", open,
    "A page of the org's pull requests, latest updated first, and the cursor of the next page;\n"
    "`None` after the last.",
    field("pulls", &pulls::Pulls::pulls, required), field("next", &pulls::Pulls::next, optional));
PLOVERN_JSON_CODEC_DECLARE(pulls::Pulls);
}  // namespace plovern_core::json

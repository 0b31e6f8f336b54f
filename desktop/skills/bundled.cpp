/*
 * Holds the text of the GitHub skill as a constant and puts it on disk under the mirror folder,
 * where its path can be handed to the prompt. The constant is the source of truth: its front
 * matter supplies the name and description, and the file is compared with it and rewritten when
 * the two differ. Calling the function again with the file intact writes nothing, and a file that
 * was edited or deleted is restored by the next call.
 */
#include "desktop/skills/bundled.h"

#include <fmt/format.h>

#include <system_error>

#include "desktop/platform/files.h"
#include "desktop/skills/front_matter.h"

namespace plovern_lib::skills {

// clang-format off
const std::string_view BUILTIN_GITHUB_SKILL = R"md(---
name: github
description: Reads the org's GitHub repositories with query_github (GitHub's GraphQL API, read only) to learn what the product does and what shipped. Use it for questions about the product, about what shipped in a span (last week, this month), a release or a feature, and for material to write about.
---

# Reading the org's GitHub repositories

`query_github` asks GitHub's GraphQL API (version 4) with the org's token and returns GitHub's answer as it came: `data`, and `errors` for what it could not read. It only reads; a mutation is refused. `list_repositories` gives the repositories to read, each with what it is and its context (where features land, how releases are tagged, what to skip): follow it.

## How to ask

- Pass values as variables; never write them into the query.
- Ask only for the fields you need, at most 50 items at a time. Page with `pageInfo { hasNextPage endCursor }` and an `after` variable only when you need more.
- Keep long fields (`bodyText`, a file's `text`) out of lists; read the few items that matter one by one.
- An answer over 100,000 characters is refused: ask for less.
- Dates are ISO 8601. Work a span out from today's date: last week is the seven days before today.
- An `errors` entry of the type `NOT_FOUND` means the token can't see that repository or it doesn't exist. Say so, then go on with the rest.

## Recipes

What shipped in a span: pull requests merged into the default branch.

```graphql
query($q: String!) {
  search(query: $q, type: ISSUE, first: 50) {
    nodes { ... on PullRequest { number title url mergedAt labels(first: 5) { nodes { name } } } }
  }
}
```
Variables: `{"q": "repo:acme/app is:pr is:merged merged:2026-01-01..2026-01-07"}`, one `repo:` term per repository.

One pull request in depth.

```graphql
query($owner: String!, $name: String!, $number: Int!) {
  repository(owner: $owner, name: $name) {
    pullRequest(number: $number) {
      title url mergedAt bodyText
      files(first: 50) { nodes { path additions deletions } }
      closingIssuesReferences(first: 5) { nodes { number title url } }
    }
  }
}
```
Variables: `{"owner": "acme", "name": "app", "number": 42}`.

Releases, the latest first.

```graphql
query($owner: String!, $name: String!) {
  repository(owner: $owner, name: $name) {
    releases(first: 10, orderBy: {field: CREATED_AT, direction: DESC}) {
      nodes { name tagName publishedAt url description }
    }
  }
}
```
Variables: `{"owner": "acme", "name": "app"}`.

Commits on the default branch since a date, for a repository that merges without pull requests.

```graphql
query($owner: String!, $name: String!, $since: GitTimestamp!) {
  repository(owner: $owner, name: $name) {
    defaultBranchRef { target { ... on Commit {
      history(first: 50, since: $since) { nodes { messageHeadline committedDate url } }
    } } }
  }
}
```
Variables: `{"owner": "acme", "name": "app", "since": "2026-01-01T00:00:00Z"}`.

A file, or a folder's entries, at a branch, tag or commit.

```graphql
query($owner: String!, $name: String!, $expression: String!) {
  repository(owner: $owner, name: $name) {
    object(expression: $expression) {
      ... on Blob { byteSize text }
      ... on Tree { entries { name type path } }
    }
  }
}
```
Variables: `{"owner": "acme", "name": "app", "expression": "HEAD:README.md"}`. Read a README, a CHANGELOG or a docs folder before you describe a feature.

Issues closed or opened in a span.

```graphql
query($q: String!) {
  search(query: $q, type: ISSUE, first: 50) {
    nodes { ... on Issue { number title url closedAt } }
  }
}
```
Variables: `{"q": "repo:acme/app is:issue is:closed closed:>=2026-01-01"}`.

## Turning it into what the user asked for

- Lead with what users get, in a sentence a customer would understand.
- Group the pull requests that make one feature; drop what users never see (`chore`, `ci`, `test`, `refactor`, dependency bumps) unless asked.
- State only what you read. Link each feature to its pull request or release, and say when something is unclear rather than guess.
- Repositories may be private: secrets, customers' names, internal hosts and security details from them never go into anything meant to be posted.
)md";
// clang-format on

Result<PromptSkill> write_bundled_github_skill(const std::filesystem::path& mirror_folder) {
  // Parsing comes before any disk access, so a text with broken front matter is reported without
  // creating a folder or a file. The name and description come from the constant and not from the
  // file, so an edited copy on disk can't change what is returned.
  auto document = parse_skill_front_matter(BUILTIN_GITHUB_SKILL);
  if (!document) return std::unexpected(fmt::format("the {} skill: {}", "github", document.error()));
  // The document goes in a folder of its own inside ".bundled", so the path ends in
  // "github/SKILL.md", the usual shape of a skill: a folder with SKILL.md at its top.
  const auto folder = mirror_folder / ".bundled" / "github";
  const auto place = folder / "SKILL.md";
  // The limit is one byte more than the text. An equal file fits, while a longer one can't pass
  // for equal by being read only up to the text's own length.
  auto present = platform::read_file(place, BUILTIN_GITHUB_SKILL.size() + 1);
  // A failed read counts as a difference, not as an error: on the first run the file isn't there
  // yet, and writing it is the remedy. If the trouble is one that writing can't cure, the steps
  // below report it. The comparison is on exact bytes, so even a changed line ending brings a
  // rewrite.
  if (!present || *present != BUILTIN_GITHUB_SKILL) {
    std::error_code ec;
    // Creates both missing levels at once, and folders that already exist are no error. The
    // overload with an error code reports failure through `ec` instead of throwing, which lets it
    // go back as a Result like the other failures here.
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(ec.message());
    // Mode 0644 lets the owner write and everyone read; the document is text to be read, so it
    // gets no execute bit.
    if (auto written = platform::replace_file(place, BUILTIN_GITHUB_SKILL, 0644); !written)
      return std::unexpected(written.error());
  }
  // Reached both when the file was already right and after a successful write, so the returned
  // path names a file whose bytes matched the constant at that moment.
  return PromptSkill{document->front.name, document->front.description, place, false};
}

}  // namespace plovern_lib::skills

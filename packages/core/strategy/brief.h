#pragma once

// The brief of one writing task: both published strategies merged and cut to
// the task, with the task's defaults for what neither set.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "strategy/member.h"
#include "strategy/org.h"

namespace plovern_core::strategy::brief {

// Codes order the tasks: below comment are the post tasks.
enum class Task { org_post = 0, member_post = 1, comment = 2, reply = 3 };

constexpr bool is_post(Task task) {
  return static_cast<int>(task) < static_cast<int>(Task::comment);
}

inline constexpr std::size_t MAX_EXAMPLES = 3;

struct Author {
  std::optional<std::string> role;
  std::vector<std::string> expertise;
  std::vector<member::Fact> facts;
  std::vector<member::Aim> goals;
  std::optional<std::string> instructions;
  bool operator==(const Author&) const = default;
};

// Only ever written.
struct Brief {
  Task task = Task::org_post;
  org::Positioning positioning;
  std::vector<org::Audience> audiences;
  org::Messaging messaging;
  std::vector<pillars::Pillar> pillars;
  voice::Voice voice;
  style::Style style;
  std::vector<examples::Example> examples;
  std::vector<org::Goal> goals;
  std::vector<org::ChannelNote> channels;
  std::vector<std::string> design_system;
  std::optional<Author> author;
  bool operator==(const Brief&) const = default;
};

// The style a task falls back on where neither strategy set one.
style::Style defaults(Task task);

// The upper's settings where it set them, else the lower's; the lists add up,
// the lower's items whose key (compared lower-cased) the upper has left out.
style::Style merge_style(const style::Style& upper, const style::Style& lower);

// Never fails; for an org post the member's strategy is not read.
Brief make_brief(const org::Strategy& org, const member::MemberStrategy& member, Task task);

}  // namespace plovern_core::strategy::brief

namespace plovern_core::json {
namespace brief_ = strategy::brief;

template <>
inline constexpr auto description<brief_::Task> = enumeration<brief_::Task>(
    "plovern_core::strategy::brief::Task", value(brief_::Task::org_post, "org-post"),
    value(brief_::Task::member_post, "member-post"), value(brief_::Task::comment, "comment"),
    value(brief_::Task::reply, "reply"));
PLOVERN_JSON_CODEC_DECLARE(brief_::Task);

template <>
inline constexpr auto description<brief_::Author> = record<brief_::Author>(
    "plovern_core::strategy::brief::Author", closed,
    "The member a brief writes for: who they are, what may be said of them, and their\ninstructions.",
    field("role", &brief_::Author::role, optional), field("expertise", &brief_::Author::expertise, required),
    field("facts", &brief_::Author::facts, required), field("goals", &brief_::Author::goals, required),
    field("instructions", &brief_::Author::instructions, optional));
PLOVERN_JSON_CODEC_DECLARE(brief_::Author);

template <>
inline constexpr auto description<brief_::Brief> = record<brief_::Brief>(
    "plovern_core::strategy::brief::Brief", closed,
    "What one writing task reads. In JSON, as `get_brief` answers it for a comment:\n"
    "\n"
    "```json\n"
    "{ \"task\": \"comment\",\n"
    "  \"positioning\": { \"oneLiner\": \"Payroll for teams of 5\u2013200 in Egypt and the Gulf.\", \u2026 "
    "},\n"
    "  \"audiences\": [{ \"id\": \"founders\", \u2026 }], \"messaging\": { \"valueProposition\": \u2026, "
    "\u2026 },\n"
    "  \"pillars\": [],\n"
    "  \"voice\": { \"traits\": [{ \"is\": \"warm\", \"isNot\": \"cute\", \"example\": null }], \u2026 },\n"
    "  \"style\": { \"emoji\": \"sparing\", \"hashtags\": 0, \"links\": \"never\", \"mentions\": true, "
    "\u2026 },\n"
    "  \"examples\": [], \"goals\": [], \"channels\": [], \"designSystem\": [],\n"
    "  \"author\": { \"role\": \"Head of Payroll Compliance\", \u2026 } }\n"
    "```",
    field("task", &brief_::Brief::task, required),
    field("positioning", &brief_::Brief::positioning, required,
          "The org's, whoever writes: what is said of it holds for all."),
    field("audiences", &brief_::Brief::audiences, required),
    field("messaging", &brief_::Brief::messaging, required),
    field("pillars", &brief_::Brief::pillars, required,
          "What a post may be about; none for a comment or a reply, which follow the lead's post."),
    field("voice", &brief_::Brief::voice, required), field("style", &brief_::Brief::style, required),
    field("examples", &brief_::Brief::examples, required, "At most [`MAX_EXAMPLES`], the member's first."),
    field("goals", &brief_::Brief::goals, required,
          "The org's goals, its channels' notes and its design system's assets: a post's only."),
    field("channels", &brief_::Brief::channels, required),
    field("designSystem", &brief_::Brief::design_system, required),
    field("author", &brief_::Brief::author, optional,
          "The member written for; `None` on the org's own channels."));
PLOVERN_JSON_CODEC_DECLARE(brief_::Brief);

}  // namespace plovern_core::json

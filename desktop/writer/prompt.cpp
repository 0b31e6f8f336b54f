/*
 * Turns a lead's records into headed blocks of prompt text. Some sections are fixed instructions;
 * the others format what they are given, with the helpers at the top and the two describe
 * functions writing the single lines. No state is kept between calls, and the sections are
 * returned one by one, so their order, and the choice among the three that ask for an answer,
 * belong to the caller. Earlier activity is clipped to keep the lists short, while the text to be
 * answered goes in whole. A missing value becomes a phrase such as "(no text)", so that no
 * sentence is left with a gap.
 */
#include "desktop/writer/prompt.h"

#include <fmt/format.h>

#include <chrono>

#include "json/record.h"

namespace plovern_lib::prompt {
namespace {

namespace activities = plovern_core::activities;
namespace media = plovern_core::media;
namespace stage = plovern_core::stages::stage;

// Gets an enum's word by writing it as JSON and reading the string back, so the prompt spells it
// as the JSON does. It works only for enums whose JSON form is a string.
template <class E>
std::string word_of(E value) {
  return plovern_core::json::to_json(value).template get<std::string>();
}

// Fills a body template ending in a line feed and takes that one line feed off.
std::string strip_one(std::string body) {
  // Only one line feed goes: a body ending in two keeps the first, so a line feed that belongs to
  // the inserted text survives. An empty body is returned as it is, since back() needs a
  // character.
  if (!body.empty() && body.back() == '\n') body.pop_back();
  return body;
}

// Null and empty text both give the fallback. The text is not clipped, which is why the sections
// asking for an answer use this one.
std::string whole_or(const std::optional<std::string>& text, std::string_view fallback) {
  return text && !text->empty() ? *text : std::string(fallback);
}

// Each text follows "Where they stand: " in lead_section, so it starts in lower case and names the
// stage itself. The returned views point at string literals and so stay valid after the call.
std::string_view stage_text(std::optional<stage::Stage> s) {
  if (!s) return "not decided yet; write as to a lead you haven't engaged.";
  switch (*s) {
    case stage::Stage::new_:
      return "new. You haven't engaged them yet, or they haven't answered. Make a first impression on this "
             "post "
             "alone: specific to what they wrote, with no familiarity you haven't earned.";
    case stage::Stage::warming:
      return "warming. They have started to answer you. Build on it, warmer than to a stranger, but refer to "
             "an "
             "exchange only if it shows in what follows; never invent one.";
    case stage::Stage::warm:
      return "warm. They answered you lately, more than once. Be more personal and conversational: it is the "
             "moment to get to know them. The user connects with them themselves: never ask to connect.";
    case stage::Stage::invited:
      return "invited. The user sent them an invitation to connect, still pending. Engage lightly and "
             "genuinely, "
             "on the post alone. Never mention or pitch the invitation.";
    case stage::Stage::connected:
      return "connected. You are contacts on LinkedIn now. Write as to a contact; anything private, or a "
             "first "
             "message, belongs in LinkedIn's messages, never in a comment.";
    case stage::Stage::messaged:
      return "messaged. The user has written to them in private. Keep the comment about the post; never "
             "refer to "
             "the private conversation.";
    case stage::Stage::converted:
      return "converted: a customer. Support them as a valued customer would be: warm, on their side, never "
             "selling.";
    case stage::Stage::cold:
      return "cold. Many of the user's comments went unanswered. Keep it short and genuine; never push, and "
             "never "
             "remark on their silence.";
    // Leaves the switch for the return below it, which also gives the function an answer for a
    // value that matches no case.
    case stage::Stage::abandoned:
      break;
  }
  return "abandoned: the user put them aside. Keep it short and genuine, as to a stranger.";
}

// Says what was proposed for one earlier activity, from the least to the most: no proposal, one
// that isn't in the written status, then the suggestion with the picked choice. Only a written
// proposal gets as far as its suggestion and choices.
std::string proposed_line(const std::optional<models::proposals::proposal::Proposal>& proposal) {
  using plovern_core::proposals::Action;
  if (!proposal) return "You proposed nothing for it.";
  if (proposal->status != plovern_core::proposals::Status::written)
    return "Your proposal for it was never written.";
  std::string line;
  // With a suggestion the line names the reaction and what goes on top of it; without one, only
  // the proposal's kind is left to tell a reply from a comment.
  if (const auto& s = proposal->suggestion) {
    const auto reaction = word_of(s->reaction);
    switch (s->action) {
      case Action::none:
        line = fmt::format("You suggested: react with {}.", reaction);
        break;
      case Action::repost:
        line = fmt::format("You suggested: react with {} and repost.", reaction);
        break;
      case Action::comment:
        line = fmt::format("You suggested: react with {} and comment.", reaction);
        break;
    }
  } else {
    line = proposal->kind == plovern_core::proposals::Kind::reply ? "You suggested a reply."
                                                                  : "You suggested a comment.";
  }
  // The first choice marked as the pick is quoted and ends the search. With no pick the line
  // stands alone, as in "You suggested a reply."
  for (const auto& choice : proposal->choices)
    if (choice.pick) return fmt::format("{} Your pick: \"{}\"", line, clip_text(choice.text));
  return line;
}

// Joins what was done in the order given, as in: Done: reposted; commented: "..." An empty list is
// an answer too: the user chose to do nothing, which truth_section asks the model to learn from.
std::string done_line(const std::vector<models::engagements::Engagement>& engagements) {
  if (engagements.empty()) return "Done: nothing, the user let it pass";
  std::vector<std::string> parts;
  for (const auto& e : engagements) {
    namespace parts_ = plovern_core::engagements::parts;
    if (const auto* react = std::get_if<parts_::React>(&e.content)) {
      const auto name = word_of(react->reaction);
      // A reaction taken back is still told, with its undoing, since both show what the user
      // wanted.
      parts.push_back(e.undone_at ? fmt::format("reacted with {}, then took it back", name)
                                  : fmt::format("reacted with {}", name));
    } else if (std::holds_alternative<parts_::Repost>(e.content)) {
      parts.push_back("reposted");
    } else if (const auto* comment = std::get_if<parts_::Comment>(&e.content)) {
      parts.push_back(fmt::format("commented: \"{}\"", clip_text(comment->text)));
    }
  }
  return fmt::format("Done: {}", join_texts(parts, "; "));
}

}  // namespace

std::string format_day(std::optional<std::int64_t> millis) {
  using namespace std::chrono;
  // Beyond about ±290,000 years the day count no longer fits the calendar.
  constexpr std::int64_t bound = 8'000'000'000'000'000;
  if (!millis || *millis > bound || *millis < -bound) return "an unknown date";
  // floor rounds towards the earlier day, also before 1970: 0 gives 1970-01-01 and -1 gives
  // 1969-12-31, where a plain cast would round -1 up to 1970-01-01.
  const auto day = floor<days>(sys_time<milliseconds>(milliseconds(*millis)));
  const year_month_day ymd(day);
  if (!ymd.ok() || int(ymd.year()) < 0 || int(ymd.year()) > 9999) return "an unknown date";
  return fmt::format("{:04}-{:02}-{:02}", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
}

// Makes one list line. A comment without text or target, made at 86,400,000 ms, reads "-
// 1970-01-02, commented on someone's post: (no text)".
std::string describe_feed_activity(const Activity& a) {
  const std::string name = a.target && a.target->author ? *a.target->author : "someone";
  std::string done;
  std::optional<std::string> text;
  switch (a.kind) {
    case activities::Kind::post:
      // A post with a target is a repost, and its text is then the target's, not the activity's
      // own.
      if (a.target) {
        done = fmt::format("reposted {}'s post", name);
        text = a.target->text;
      } else {
        done = "posted";
        text = a.text;
      }
      break;
    case activities::Kind::comment:
      done = fmt::format("commented on {}'s post", name);
      text = a.text;
      break;
    case activities::Kind::reaction:
      done = fmt::format("reacted to {}'s post", name);
      // A reaction has no words of its own, so the post reacted to is shown.
      if (a.target) text = a.target->text;
      break;
  }
  const std::string shown = text ? clip_text(*text) : "(no text)";
  // Without a time the date is dropped from the line; "an unknown date" appears here only for a
  // time that format_day can't show.
  if (a.occurred_at) return fmt::format("- {}, {}: {}", format_day(a.occurred_at), done, shown);
  return fmt::format("- {}: {}", done, shown);
}

// Lists what a post shows, then says which pictures come with the question. Two photos and an
// article card with a picture count as three pictures and read: It shows 2 photos; a link to an
// article: "...". They are attached as images after this question: look at them.
std::string describe_media(const media::Media& m) {
  std::vector<std::string> parts;
  std::size_t images = 0;
  // Counts by kind in this fixed order, whatever the order of the images. A kind with no images
  // adds no part, and the plural is the word with an "s", so a new word here must form its plural
  // that way.
  for (auto [kind, word] :
       {std::pair{media::ImageKind::photo, "photo"}, std::pair{media::ImageKind::video, "video cover"},
        std::pair{media::ImageKind::page, "document page"}}) {
    std::size_t n = 0;
    for (const auto& image : m.images) n += image.kind == kind;
    images += n;
    if (n) parts.push_back(fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"));
  }
  if (m.card) {
    std::string_view kind = m.card->kind == media::CardKind::article ? "a link to an article"
                            : m.card->kind == media::CardKind::job   ? "a job"
                                                                     : "a document";
    parts.push_back(m.card->subtitle ? fmt::format("{}: \"{}\" ({})", kind, m.card->title, *m.card->subtitle)
                                     : fmt::format("{}: \"{}\"", kind, m.card->title));
  }
  if (parts.empty()) return "It shows nothing besides its text.";
  // The card's own picture counts as one more, though it is not among the images listed above. A
  // card without a picture is described but adds nothing to the count.
  const std::size_t pictures = images + (m.card && m.card->image ? 1 : 0);
  std::string clause;
  // With a single picture, images == 1 means it is the post's own; otherwise it can only be the
  // card's, hence "Its picture". These sentences promise attachments, so whoever sends the
  // question must attach the same pictures, and only the first 6 when there are more.
  if (pictures == 1)
    clause = images == 1 ? " It is attached as an image after this question: look at it."
                         : " Its picture is attached as an image after this question: look at it.";
  else if (pictures >= 2 && pictures <= 6)
    clause = " They are attached as images after this question: look at them.";
  else if (pictures > 6)
    clause = fmt::format(" The first {} images are attached after this question: look at them.", 6);
  return fmt::format("It shows {}.{}", join_texts(parts, "; "), clause);
}

// The empty heading marks this as the text that renders without a title.
Section role_text() {
  return {"",
          "You decide how the person using Plovern engages on LinkedIn with the people they\n"
          "follow closely, their leads. For a lead's post, you choose the reaction it gets and\n"
          "whether it deserves more, a repost or a comment, and write the comments to choose\n"
          "from; for a lead's comment, you write replies to it. The aim is a real relationship: the lead\n"
          "should feel heard and want to answer, never feel targeted, flattered or sold to."};
}

// Names the answer's field selfCheck by its exact spelling, as notes_rule_section does, and
// your_pick_section names `pick`; renaming a field means changing these texts too. The number of
// choices, three, is also written out in the three sections headed "Answer this", so the four must
// change together.
Section your_answer_section() {
  return {"Your answer",
          "Write three choices of comment, for a post, or of reply, for a comment. Before\n"
          "writing them, recap what this lead cares about and name the language you will write\n"
          "in; give each choice its approach before its text. After its text, each choice has\n"
          "a selfCheck: one field per rule it must follow, and per note the user left about\n"
          "this lead, each saying what it asks. Answer every field honestly for the choice as\n"
          "written; a choice that fails one is refused, so rewrite it until all of them hold.\n"
          "\n"
          "For a post, the comments are one way to engage, not the answer: last, once you can\n"
          "judge them, suggest what the user does with it. Every post gets a reaction; on top\n"
          "of it, a repost, a comment, or nothing more, whichever fits the post best. Only a\n"
          "suggested comment is kept: the others are dropped, so the user is never asked to\n"
          "send a comment you did not suggest."};
}

Section language_section() {
  return {"Language",
          "Decide only the language, English or Arabic: the one of what you answer, the lead's\n"
          "post for a comment, the lead's comment for a reply. How to write in it is the\n"
          "user's, not the lead's: never copy the lead's dialect. Write it the way the user\n"
          "writes in their material, above all their own LinkedIn comments and posts: their\n"
          "dialect, register, phrasing, and the English terms they keep in Arabic. Where their\n"
          "material shows nothing in that language, write it plainly and simply."};
}

// Says "everything below", so it has to be placed before the sections about the lead.
Section your_pick_section() {
  return {"Your pick",
          "Say which choice you would post yourself and why, then set `pick` to its number:\n"
          "the one most likely to start a conversation with this lead, given everything below."};
}

// Settles conflicts in one direction: the other selfCheck rules win over a note.
// strategy_intro_section likewise puts the strategy above the notes, so a change to one ranking
// must be made in both.
Section notes_rule_section() {
  return {"The user's notes",
          "The user's notes about a lead come from reviewing your earlier proposals. Follow\n"
          "every one, within the strategy: where one conflicts with another check in a\n"
          "choice's selfCheck, that check wins."};
}

// Explains how to read the pairs that past_proposals_section lists, the line from proposed_line
// against the one from done_line. "Another choice than your pick" can be noticed only because
// proposed_line quotes the pick.
Section truth_section() {
  return {"What was done is the truth",
          "Your earlier proposals to this lead were only suggestions; what was done on LinkedIn\n"
          "is what the user actually wanted. Where the two differ, learn from it: another\n"
          "reaction than yours, a comment of their own or another choice than your pick, a\n"
          "reaction alone where you suggested commenting, a comment where you suggested none,\n"
          "or nothing at all. Write like what they actually sent, suggest what they actually do\n"
          "with posts like this one, and never repeat a comment already made to this lead."};
}

// Speaks of the strategy "below", so the strategy's own text must follow this section.
Section strategy_intro_section() {
  return {"The strategy",
          "Everything you write follows the strategy below: the org's, and the user's own on\n"
          "top of it, merged with the org's above. It ranks above the user's notes about a lead\n"
          "and any request: where one conflicts with it, follow the strategy."};
}

// The heading line promises newest first and without the activity being answered. Nothing is
// sorted or filtered here, so the list must arrive that way.
Section recent_activity_section(const std::vector<Activity>& list) {
  std::vector<std::string> lines;
  for (const auto& a : list) lines.push_back(describe_feed_activity(a));
  const std::string items = lines.empty() ? "(nothing else yet)" : join_texts(lines, "\n");
  return {"Their recent activity",
          strip_one(fmt::format("Newest first, besides the one you answer:\n{}\n", items))};
}

Section past_proposals_section(const std::vector<models::past::Past>& past) {
  std::vector<std::string> items;
  // Three lines for each item: the activity, then the proposal and the outcome, indented by two
  // spaces so that they read as part of the activity's bullet. The order is again the caller's,
  // and must be newest first.
  for (const auto& p : past)
    items.push_back(fmt::format("{}\n  {}\n  {}", describe_feed_activity(p.activity),
                                proposed_line(p.proposal), done_line(p.engagements)));
  const std::string list = items.empty() ? "(nothing yet)" : join_texts(items, "\n");
  return {"What came of your earlier proposals to this lead",
          strip_one(fmt::format(
              "Newest first: their earlier posts and comments that the user is done with, what you\n"
              "proposed for each, and what was actually done on LinkedIn.\n{}\n",
              list))};
}

Section lead_notes_section(const std::vector<models::notes::Note>& notes) {
  std::vector<std::string> lines;
  // Notes go in whole, not clipped, because the model is told to follow each one.
  for (const auto& n : notes) lines.push_back(fmt::format("- {}", n.text));
  return {"What the user taught you about this lead",
          strip_one(fmt::format("{}\n", lines.empty() ? "(nothing yet)" : join_texts(lines, "\n")))};
}

// The name and profile share the first line. A null stage is passed on as it is, and stage_text
// words it as not decided yet.
Section lead_section(std::string_view name, std::string_view profile, std::optional<stage::Stage> s) {
  return {"The lead", strip_one(fmt::format("{}, {}\nWhere they stand: {}\n", name, profile, stage_text(s)))};
}

Section answer_post_section(const Activity& a) {
  // The lead's words are passed as arguments, not as part of the format string, so braces in a
  // post are printed as they stand.
  return {"Answer this",
          strip_one(fmt::format("Their post, from {}:\n{}\n\n{}\n\nPropose three comments on it.\n",
                                format_day(a.occurred_at), whole_or(a.text, "(no text)"),
                                describe_media(a.media)))};
}

Section answer_repost_section(const Activity& a) {
  // An empty optional with a name, so that both branches below are lvalues of one type and the
  // references bind to them without a copy. It must outlive those references.
  const std::optional<std::string> none;
  const auto& author = a.target ? a.target->author : none;
  const auto& text = a.target ? a.target->text : none;
  return {"Answer this",
          strip_one(fmt::format(
              "They reposted {0}'s post, on {1}:\n{2}\n\n{3}\n\nPropose three comments on it. The "
              "comment goes on {0}'s post, where the lead's network sees it through their repost; "
              "it may speak to the post, and to why the lead shared it.\n",
              whole_or(author, "someone"), format_day(a.occurred_at), whole_or(text, "(no text)"),
              describe_media(a.media)))};
}

// Gives both texts whole: the comment to answer first, then the post it stands under, which the
// reply needs for context. The date is the comment's, and a missing target leaves "someone" and
// "(no text)" for the post.
Section answer_comment_section(const Activity& a) {
  const std::optional<std::string> none;
  const auto& author = a.target ? a.target->author : none;
  const auto& text = a.target ? a.target->text : none;
  return {"Answer this",
          strip_one(fmt::format(
              "Their comment, from {}:\n{}\n\nOn {}'s post:\n{}\n\n{}\n\nPropose three replies to "
              "their comment.\n",
              format_day(a.occurred_at), whole_or(a.text, "(no text)"), whole_or(author, "someone"),
              whole_or(text, "(no text)"), describe_media(a.media)))};
}

}  // namespace plovern_lib::prompt

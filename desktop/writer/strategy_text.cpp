/*
 * Turns a writing brief into the titled sections of a system prompt that tell the model whom it
 * writes for and how. build_strategy_sections calls one helper for each topic; a helper reads its
 * part of the brief and returns finished lines, and an empty list means the brief has nothing on
 * that topic, so no heading is written for it. The helpers share no state and don't change the
 * brief. Much of the brief is optional, so they test for presence before they format, and a new
 * field needs the same test to keep half-finished sentences out of the prompt.
 */
#include "desktop/writer/strategy_text.h"

#include <fmt/format.h>

#include <optional>
#include <string>

namespace plovern_lib::prompt {
namespace {

namespace strategy = plovern_core::strategy;
using Lines = std::vector<std::string>;

std::string quote_word(std::string_view s) {
  return fmt::format("\"{}\"", s);
}

// Each block adds its lead-in just when it has something to list, so the result is empty when the
// brief says nothing about the org.
Lines org_lines(const strategy::brief::Brief& b) {
  Lines lines;
  const auto& p = b.positioning;
  if (p.one_liner && p.category)
    lines.push_back(fmt::format("What it is: {} ({})", *p.one_liner, *p.category));
  else if (p.one_liner || p.category)
    lines.push_back(fmt::format("What it is: {}", p.one_liner ? *p.one_liner : *p.category));
  if (b.messaging.value_proposition)
    lines.push_back(fmt::format("Its value: {}", *b.messaging.value_proposition));
  if (!p.alternatives.empty()) {
    Lines parts;
    for (const auto& a : p.alternatives)
      parts.push_back(a.why ? fmt::format("{} ({})", a.name, *a.why) : a.name);
    lines.push_back(fmt::format("What customers use instead: {}", join_texts(parts, "; ")));
  }
  if (!p.differentiators.empty()) {
    Lines parts;
    for (const auto& d : p.differentiators) parts.push_back(fmt::format("{}, so: {}", d.attribute, d.value));
    lines.push_back(fmt::format("What only it does: {}", join_texts(parts, "; ")));
  }
  if (!b.audiences.empty()) {
    lines.push_back("Who reads it:");
    for (const auto& a : b.audiences) {
      Lines groups;
      // Pointers let the loop walk four lists without copying them; the initializer list needs all
      // four to have the same type. Roles CTO and VP Engineering with the one pain slow hiring
      // give "roles: CTO, VP Engineering; pains: slow hiring", the empty lists leaving no label.
      for (auto [label, list] : {std::pair{"roles", &a.roles}, std::pair{"goals", &a.goals},
                                 std::pair{"pains", &a.pains}, std::pair{"objections", &a.objections}})
        if (!list->empty()) groups.push_back(fmt::format("{}: {}", label, join_texts(*list, ", ")));
      // Taken from the audience's own flag, not from its place in the list, so two primary
      // audiences both read ", first".
      const std::string_view first = a.primary ? ", first" : "";
      lines.push_back(groups.empty() ? fmt::format("- {}{}", a.name, first)
                                     : fmt::format("- {}{}: {}", a.name, first, join_texts(groups, "; ")));
    }
  }
  if (!b.messaging.messages.empty()) {
    lines.emplace_back("What it says, with the only facts about it you may state:");
    for (const auto& m : b.messaging.messages) {
      lines.push_back(fmt::format("- {}", m.text));
      for (const auto& proof : m.proof) {
        // The date comes first whatever else is known: 2024 and Survey give "(as of 2024;
        // Survey)". A proof with no particulars is its bare claim, without brackets.
        Lines particulars;
        if (proof.as_of) particulars.push_back(fmt::format("as of {}", *proof.as_of));
        if (proof.evidence) particulars.push_back(*proof.evidence);
        if (proof.source) particulars.push_back(*proof.source);
        lines.push_back(particulars.empty()
                            ? fmt::format("  - {}", proof.claim)
                            : fmt::format("  - {} ({})", proof.claim, join_texts(particulars, "; ")));
      }
    }
  }
  return lines;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can flag a new
// Aim here. The final return serves community and also covers a value outside the enum.
std::string_view aim_words(strategy::member::Aim aim) {
  switch (aim) {
    case strategy::member::Aim::thought_leadership:
      return "to be known for what they know";
    case strategy::member::Aim::hiring:
      return "to hire";
    case strategy::member::Aim::sales:
      return "to sell";
    case strategy::member::Aim::community:
      break;
  }
  return "to be part of a community";
}

// Three outcomes: a brief with no author speaks as the org, an author with details as "I", and an
// author with none of these details gives no lines, which drops the section.
Lines author_lines(const strategy::brief::Brief& b) {
  if (!b.author) return {"The org itself, on its own channel: write as \"we\"."};
  const auto& a = *b.author;
  Lines lines;
  if (a.role) lines.push_back(fmt::format("Their role: {}", *a.role));
  if (!a.expertise.empty())
    lines.push_back(fmt::format("What they know best: {}", join_texts(a.expertise, ", ")));
  if (!a.goals.empty()) {
    Lines aims;
    for (auto g : a.goals) aims.emplace_back(aim_words(g));
    lines.push_back(fmt::format("Why they post: {}", join_texts(aims, ", ")));
  }
  if (!a.facts.empty()) {
    lines.emplace_back("Facts about them you may state, besides their material's:");
    for (const auto& f : a.facts)
      lines.push_back(f.source ? fmt::format("- {} ({})", f.text, *f.source) : fmt::format("- {}", f.text));
  }
  // Tested before the "write as I" line goes in front; with that line already inserted the list
  // could not be empty, and a section saying nothing about the author would stay.
  if (lines.empty()) return lines;
  const std::string_view where =
      b.task == strategy::brief::Task::member_post ? "on their own channel" : "on a lead's post";
  lines.insert(lines.begin(), fmt::format("The user, {}: write as \"I\".", where));
  return lines;
}

std::string_view purpose_word(strategy::pillars::Purpose p) {
  using P = strategy::pillars::Purpose;
  switch (p) {
    case P::awareness:
      return "awareness";
    case P::trust:
      return "trust";
    case P::demand:
      return "demand";
    case P::hiring:
      return "hiring";
    case P::community:
      break;
  }
  return "community";
}

// A pillar is one line grown piece by piece, in an order the punctuation relies on. A pillar named
// Work with share 30, goal trust, about "Our craft." and topics x and y reads "- Work, 30% of
// posts, for trust: Our craft. Topics: x; y."
Lines pillar_lines(const strategy::brief::Brief& b) {
  Lines lines;
  for (const auto& p : b.pillars) {
    std::string line = fmt::format("- {}", p.name);
    if (p.share) line += fmt::format(", {}% of posts", *p.share);
    if (p.goal) line += fmt::format(", for {}", purpose_word(*p.goal));
    if (p.about) line += fmt::format(": {}", *p.about);
    if (!p.topics.empty()) line += fmt::format(" Topics: {}.", join_texts(p.topics, "; "));
    lines.push_back(std::move(line));
  }
  return lines;
}

// The sign picks the word and the size its strength: first for positive values, second for
// negative ones. With serious and funny, 2 gives "very serious", 0 "neither serious nor funny" and
// -1 "funny"; values beyond 2 or -2 read like 2 and -2.
std::string tone_word(std::int8_t value, std::string_view first, std::string_view second) {
  if (value >= 2) return fmt::format("very {}", first);
  if (value == 1) return std::string(first);
  if (value == 0) return fmt::format("neither {} nor {}", first, second);
  if (value == -1) return std::string(second);
  return fmt::format("very {}", second);
}

Lines sound_lines(const strategy::brief::Brief& b) {
  Lines lines;
  for (const auto& t : b.voice.traits) {
    std::string line = fmt::format("- {}", t.is);
    if (t.is_not) line += fmt::format(", not {}", *t.is_not);
    if (t.example) line += fmt::format(": \"{}\"", *t.example);
    lines.push_back(std::move(line));
  }
  const auto& tone = b.voice.tone;
  Lines words;
  // These tests ask whether a value is set, not whether it is nonzero: a set 0 still writes its
  // "neither ... nor" phrase, while an unset scale writes nothing.
  if (tone.serious) words.push_back(tone_word(*tone.serious, "serious", "funny"));
  if (tone.formal) words.push_back(tone_word(*tone.formal, "formal", "casual"));
  if (tone.respectful) words.push_back(tone_word(*tone.respectful, "respectful", "irreverent"));
  if (tone.matter_of_fact) words.push_back(tone_word(*tone.matter_of_fact, "matter-of-fact", "enthusiastic"));
  if (!words.empty()) lines.push_back(fmt::format("Tone: {}", join_texts(words, ", ")));
  for (const auto& s : b.voice.situations) lines.push_back(fmt::format("On {}: {}", s.when, s.how));
  return lines;
}

Lines form_lines(const strategy::brief::Brief& b) {
  namespace style = strategy::style;
  const auto& s = b.style;
  Lines lines;
  for (const auto& l : s.languages)
    lines.push_back(l.notes ? fmt::format("In {} ({})", l.code, *l.notes) : fmt::format("In {}", l.code));
  for (const auto& p : s.prefer) {
    Lines words;
    for (const auto& w : p.instead_of) words.push_back(quote_word(w));
    lines.push_back(fmt::format("Say \"{}\", not {}.", p.term, join_texts(words, " or ")));
  }
  if (!s.avoid.empty()) lines.push_back(fmt::format("Never write: {}", join_texts(s.avoid, ", ")));
  if (s.emoji) {
    std::string_view how = *s.emoji == style::Emoji::never     ? "none"
                           : *s.emoji == style::Emoji::mirror  ? "only if what you answer has some"
                           : *s.emoji == style::Emoji::sparing ? "at most 2"
                                                               : "as you see fit";
    lines.push_back(fmt::format("Emoji: {}.", how));
  }
  if (s.hashtags) {
    // Zero is checked before own_hashtags, so a ban wins over a list of the org's tags. With no
    // limit set, the tags aren't mentioned at all.
    if (*s.hashtags == 0) {
      lines.push_back("No hashtags.");
    } else if (!s.own_hashtags.empty()) {
      Lines tags;
      // The "#" is added here, so the stored tags are expected without it.
      for (const auto& t : s.own_hashtags) tags.push_back("#" + t);
      lines.push_back(
          fmt::format("Hashtags: at most {}, these first: {}.", *s.hashtags, join_texts(tags, " ")));
    } else {
      lines.push_back(fmt::format("Hashtags: at most {}.", *s.hashtags));
    }
  }
  if (s.links)
    lines.push_back(*s.links == style::Links::in_post ? "Links: in the post."
                    : *s.links == style::Links::first_comment
                        ? "Links: in the first comment, never in the post."
                        : "No links.");
  // False is the one value that writes a line; a set true needs no rule, and an empty optional
  // doesn't equal false.
  if (s.mentions == false) lines.push_back("No @-mentions.");
  if (s.length.comment)
    lines.push_back(fmt::format("A comment or reply: at most {} characters.", *s.length.comment));
  if (s.length.post) lines.push_back(fmt::format("A post: at most {} characters.", *s.length.post));
  if (s.spelling)
    lines.push_back(fmt::format("English spelling: {}.", *s.spelling == style::Spelling::us ? "us" : "uk"));
  if (s.formatting) lines.push_back(fmt::format("Layout: {}", *s.formatting));
  return lines;
}

Lines example_lines(const strategy::brief::Brief& b) {
  Lines lines;
  for (const auto& e : b.examples) {
    const std::string_view verdict =
        e.verdict == strategy::examples::Verdict::bad ? "Done wrong" : "Done right";
    const std::string pillar = e.pillar_id ? fmt::format(", for {}", *e.pillar_id) : "";
    // The example's own text wins over a ref; with just a ref, the model is told to fetch it with
    // get_ref.
    const std::string shown = e.text     ? quote_word(*e.text)
                              : e.ref_id ? fmt::format("the ref {} (read it with get_ref)", *e.ref_id)
                                         : "";
    lines.push_back(fmt::format("- {}{}: {} Why: {}", verdict, pillar, shown, e.why));
  }
  return lines;
}

// Goals and channels share one list, so a brief with either of them gets the section.
Lines goal_lines(const strategy::brief::Brief& b) {
  Lines lines;
  for (const auto& g : b.goals)
    lines.push_back(g.measure ? fmt::format("- {} ({})", g.what, *g.measure) : fmt::format("- {}", g.what));
  for (const auto& c : b.channels) {
    Lines particulars;
    if (c.cadence) particulars.push_back(*c.cadence);
    if (c.notes) particulars.push_back(*c.notes);
    lines.push_back(fmt::format("- {}: {}", c.channel, join_texts(particulars, ". ")));
  }
  return lines;
}

}  // namespace

std::vector<Section> build_strategy_sections(const strategy::brief::Brief& brief) {
  std::vector<Section> sections;
  auto add = [&](std::string heading, const Lines& lines) {
    if (!lines.empty()) sections.push_back({std::move(heading), join_texts(lines, "\n")});
  };
  add("The org", org_lines(brief));
  add("Who you write as", author_lines(brief));
  add("What to post about", pillar_lines(brief));
  add("How it sounds", sound_lines(brief));
  add("Words and form", form_lines(brief));
  add("Examples", example_lines(brief));
  add("Goals and channels", goal_lines(brief));
  if (brief.author && brief.author->instructions)
    sections.push_back(
        {"The user's instructions",
         fmt::format("The user wrote these for everything written for them; follow them within the "
                     "strategy above:\n\n{}",
                     *brief.author->instructions)});
  // The intro goes in last because its presence would hide that there is nothing to introduce. A
  // brief with nothing but a blank author therefore returns an empty vector.
  if (sections.empty()) return sections;
  sections.insert(sections.begin(), strategy_intro_section());
  return sections;
}

}  // namespace plovern_lib::prompt

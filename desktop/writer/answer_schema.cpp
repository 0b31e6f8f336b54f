/*
 * Builds the JSON Schema for the writer's structured answer. build_self_checks turns the brief and
 * notes into checks, build_ranking_parts turns the ranking into ready-made properties, and
 * build_answer_schema takes both and sets them into one closed object. The order in which keys are
 * inserted is part of the result, since the agent works through them in that order.
 * build_stored_attempt stands apart and records how one attempt ended, with its messages.
 */
#include "desktop/writer/answer_schema.h"

#include <fmt/format.h>

#include "desktop/writer/prompt.h"

namespace plovern_lib::writer {
namespace {

namespace style = plovern_core::strategy::style;
using prompt::join_texts;

// Sets no minimum length, so an empty string passes; the properties that must not be empty are
// written out with `minLength` 1 instead.
Json string_of(std::string_view description) {
  return Json{{"type", "string"}, {"description", description}};
}

// Requires each property given and refuses others. The `required` list is read from the properties
// themselves, so the two cannot drift apart; with no properties it is an empty array.
Json closed_object(Json properties) {
  std::vector<std::string> keys;
  // The keys are copied out first, because `properties` is moved away in the return below.
  for (const auto& [key, value] : properties.items()) keys.push_back(key);
  return Json{{"type", "object"},
              {"properties", std::move(properties)},
              {"required", keys_to_json_array(keys)},
              {"additionalProperties", false}};
}

// Same frame with a description between `type` and `properties`.
Json described_object(std::string description, Json properties) {
  // closed_object works out `required`; its entries are then moved into a new object, because a
  // description added to the finished one would come last.
  Json object = closed_object(std::move(properties));
  Json out = Json::object();
  out["type"] = "object";
  out["description"] = std::move(description);
  for (auto& [key, value] : object.items())
    if (key != "type") out[key] = std::move(value);
  return out;
}

// The check's text describes the object as a whole, so the agent meets the statement first, then
// its verdict and the rationale.
Json check_object(const SelfCheck& check) {
  Json properties = Json{{"isSatisfied", {{"type", "boolean"}}},
                         {"rationale", string_of("Briefly, where the choice shows it holds or breaks.")}};
  return described_object(check.description, std::move(properties));
}

// One choice: the approach is named before the text is written, and the self checks come last,
// when there is a text to judge. Check keys become property names here, so they must differ: a
// second check with the same key would replace the first.
Json choice_object(const std::vector<SelfCheck>& checks) {
  Json self_check = Json::object();
  for (const auto& check : checks) self_check[check.key] = check_object(check);
  Json properties = Json::object();
  properties["approach"] = string_of(
      "Before writing it: the angle this choice takes, in a few words, e.g. \"asks which roles are "
      "remote\".");
  properties["text"] =
      Json{{"type", "string"}, {"minLength", 1}, {"description", "The comment or reply, ready to post."}};
  properties["reason"] = Json{
      {"type", "string"}, {"minLength", 1}, {"description", "One line for the user: what this choice does."}};
  properties["selfCheck"] = closed_object(std::move(self_check));
  return closed_object(std::move(properties));
}

// Used for posts alone. build_answer_schema also caps the answer at 300 characters, which this
// text does not mention.
constexpr std::string_view summary_text =
    "Before anything else, for the user to grasp the post at a glance: what it is about, in one or two short "
    "sentences of Modern Standard Arabic, whatever the post's language. Keep English terms the post uses, "
    "such as "
    "AI. For a repost, what the shared post is about.";

// Explains the keys and values that suggestion_object defines, in the same order: `reason`,
// `reaction`, `action`. A value added or renamed there needs its words here too.
constexpr std::string_view suggestion_text =
    "Last, what the user should do with this post, whatever you wrote above. Start with `reason`: why, in "
    "one "
    "short line of English, for the user. Then `reaction`, which every post gets: the one LinkedIn members "
    "would "
    "give it, \"like\" for a nod, \"celebrate\" for news of a job or a milestone, \"support\" for hard news "
    "or a "
    "cause, \"love\" for something heartfelt, \"insightful\" for a sharp idea, \"funny\" for humour. Then "
    "`action`, what it gets on top: \"comment\" when one of your choices can start a real conversation with "
    "this "
    "lead; \"repost\" when the post is worth showing to the user's own network, useful to their audience and "
    "in "
    "their field; \"none\" when the reaction is enough. Only with \"comment\" are your choices kept for the "
    "user; "
    "otherwise they are dropped. Where the user's instructions or notes say what to do with posts like this "
    "one "
    "(e.g. no comments on reposts, only a like on job posts), follow them here.";

Json suggestion_object() {
  Json properties = Json::object();
  properties["reason"] = Json{{"type", "string"}, {"minLength", 1}};
  properties["reaction"] = Json{{"enum", {"like", "celebrate", "support", "love", "insightful", "funny"}}};
  properties["action"] = Json{{"enum", {"none", "repost", "comment"}}};
  return described_object(std::string(suggestion_text), std::move(properties));
}

// Added to the checks on instructions and notes. The schema asks for three choices whatever the
// advice, so a note such as "no comments on reposts" would otherwise fail each of them; this
// leaves that question to `suggestion`.
constexpr std::string_view suggestion_clause =
    "An instruction about whether to comment at all (only react to, or repost, some posts) is followed by "
    "the "
    "suggestion, not by this choice: it holds for this choice if what it says is written as the rest asks.";

std::string quote_word(std::string_view word) {
  return fmt::format("\"{}\"", word);
}

// Refers by name to `evidence`, `fits` and `level`, the keys build_ranking_parts writes, so a key
// renamed there must be renamed here.
constexpr std::string_view importance_text =
    "Before writing anything, rank the activity you answer by how much it matters to the user: the lead's "
    "post, "
    "the post they reposted, or their comment with the post it is on; never your proposal. Each level the "
    "user "
    "described is a check: first its `evidence`, then whether it `fits`, reading the user's description "
    "literally, as a test: the activity fits when it is what the description says, not when it merely "
    "touches "
    "the same subject. Last, the `level`: one whose check fits, the one that fits best when several do, or "
    "medium when neither high nor low fits.";

// Refers to the `applies` verdict of each tag. No closing key follows as `level` does for
// importance, because several tags, or none, may hold.
constexpr std::string_view tags_text =
    "Then tag the activity you answer, judged as for its importance. Each of the user's tags is a check: "
    "first "
    "its `evidence`, then whether it `applies`, reading the tag's description literally, as a test: it "
    "applies "
    "when the activity is what the description says, not when it merely touches the same subject. Any number "
    "of "
    "tags may apply, or none.";

}  // namespace

// Starts from an array so that an empty list gives [] rather than null.
Json keys_to_json_array(const std::vector<std::string>& keys) {
  Json array = Json::array();
  for (const auto& key : keys) array.push_back(key);
  return array;
}

// `evidence` goes in before the verdict, so the agent has to point to something in the activity
// before it decides, and the minimum length keeps it from being left blank. Levels use "fits" as
// the verdict key and tags use "applies", matching the texts above.
Json build_check_part_schema(std::string description, std::string_view verdict_key) {
  Json properties = Json::object();
  properties["evidence"] =
      Json{{"type", "string"},
           {"minLength", 1},
           {"description",
            "First, in a sentence: what in the activity speaks for or against it, quoted or pointed to."}};
  properties[std::string(verdict_key)] = Json{{"type", "boolean"}};
  return described_object(std::move(description), std::move(properties));
}

// Inserts the properties in working order: understand, rank, write, pick, then advise. A comment
// without ranking parts gets five, from `leadRecap` to `pick`; a post with both parts gets nine,
// with `summary` first and `suggestion` last.
Json build_answer_schema(const std::vector<SelfCheck>& checks, bool is_post,
                         std::vector<RankingPart> ranking_parts) {
  Json properties = Json::object();
  if (is_post)
    properties["summary"] =
        Json{{"type", "string"}, {"minLength", 1}, {"maxLength", 300}, {"description", summary_text}};
  // Placed before the recap and the choices, so the activity is ranked before anything is written.
  // A part must not share a key with a property set further down, which would replace its schema.
  for (auto& [key, schema] : ranking_parts) properties[key] = std::move(schema);
  properties["leadRecap"] = string_of(
      "Before writing: in one or two sentences, what this lead cares about lately, from their activity, and "
      "what "
      "the user's notes ask of you for them.");
  properties["language"] =
      Json{{"type", "string"},
           {"enum", {"english", "arabic"}},
           {"description",
            "The language of what you answer, English or Arabic. Every choice is written in "
            "it, the way the user writes in it (see Language), whatever dialect the lead uses."}};
  // Exactly three choices. The range of `pick` below and the wording of the differsFromTheOthers
  // check, "the other two choices", rest on the same number.
  properties["choices"] =
      Json{{"type", "array"}, {"minItems", 3}, {"maxItems", 3}, {"items", choice_object(checks)}};
  properties["pickRationale"] = string_of(
      "Which choice is most likely to start a conversation with this lead, and why, in a sentence.");
  // Counts from 1, so its maximum must equal the number of choices.
  properties["pick"] = Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 3}};
  if (is_post) properties["suggestion"] = suggestion_object();
  return closed_object(std::move(properties));
}

// Takes the messages over and keeps their order. The outcome is written as given, without a check
// that it is a known one.
Json build_stored_attempt(std::vector<Json> messages, std::string_view outcome,
                          std::optional<std::string> reason) {
  Json attempt = Json::object();
  attempt["outcome"] = outcome;
  // The key is written even without a reason, so a reader finds null rather than a gap.
  attempt["reason"] = reason ? Json(std::move(*reason)) : Json(nullptr);
  Json list = Json::array();
  for (auto& message : messages) list.push_back(std::move(message));
  attempt["messages"] = std::move(list);
  return attempt;
}

// The result's order is the order in which the agent judges each choice. Seven fixed checks come
// first, and the rest depend on what the brief and notes set. Keys stay distinct because notes and
// traits are numbered and each other key is added at most once.
std::vector<SelfCheck> build_self_checks(const plovern_core::strategy::brief::Brief& brief,
                                         const std::vector<models::notes::Note>& notes) {
  std::vector<SelfCheck> checks = {
      {"readyToPost", "It is ready to post as it is, in plain text, with nothing to fill in."},
      {"inTheirLanguage",
       "It is in the language of what it answers, English or Arabic, written the way the user writes in that "
       "language, not in the lead's dialect (see Language)."},
      {"soundsHuman",
       "It sounds like a person, not a brand: no empty praise such as \"Great post!\", \"Thanks for "
       "sharing\" or "
       "\"This resonates\"."},
      {"noInventedFacts",
       "It states no fact about the user (their experience, employer, clients or results) that is not given "
       "here "
       "or found in their material; if an idea needs one, it is written without."},
      {"noPitch", "It does not sell, pitch, or ask for a call or a private message."},
      {"fitsTheMoment",
       "On loss, illness or other hard news, it is short, sincere support; on politics or religion, it stays "
       "brief "
       "and about the person, not the subject."},
      {"differsFromTheOthers",
       "Its approach differs from the other two choices', not just its wording: for example, one adds a "
       "point the "
       "lead did not make, one asks a question they would enjoy answering, one relates it briefly to the "
       "user's "
       "work."},
  };
  if (brief.author && brief.author->instructions)
    checks.push_back({"userInstructions",
                      fmt::format("It follows every one of the user's instructions. {}", suggestion_clause)});
  // Numbered from 1 by position: the first note becomes note1. The key belongs to the place in the
  // list, not to the note, so it shifts when the notes are reordered.
  for (std::size_t n = 1; n <= notes.size(); ++n)
    checks.push_back({fmt::format("note{}", n), fmt::format("It follows the user's note: {}. {}",
                                                            notes[n - 1].text, suggestion_clause)});
  const auto& traits = brief.voice.traits;
  for (std::size_t n = 1; n <= traits.size(); ++n) {
    const auto& trait = traits[n - 1];
    // A trait "warm" with the opposite "gushing" reads "It sounds warm, not gushing."; without an
    // opposite, "plain" reads "It sounds plain."
    checks.push_back({fmt::format("trait{}", n), fmt::format("It sounds {}{}.", trait.is,
                                                             trait.is_not ? ", not " + *trait.is_not : "")});
  }
  const auto& s = brief.style;
  if (s.length.comment)
    checks.push_back({"length", fmt::format("It is at most {} characters.", *s.length.comment)});
  // Emoji left unset or free put no limit on the choice, so no check is added.
  if (s.emoji && *s.emoji != style::Emoji::free) {
    switch (*s.emoji) {
      case style::Emoji::never:
        checks.push_back({"emoji", "It has no emoji."});
        break;
      case style::Emoji::mirror:
        checks.push_back({"emoji", "It has no emoji, unless the lead uses them in their activity."});
        break;
      // Takes the sparing setting, with two as the limit. A value later added to the enum would
      // also land here unless it gets its own case.
      default:
        checks.push_back({"emoji", fmt::format("It has at most {} emoji.", 2)});
        break;
    }
  }
  // Both must hold: zero hashtags while links are still allowed adds no check.
  if (s.hashtags == 0 && s.links == style::Links::never)
    checks.push_back({"noHashtagsOrLinks", "It has no hashtags or links."});
  if (s.mentions == false) checks.push_back({"noMentions", "It has no @-mentions."});
  if (!s.avoid.empty())
    checks.push_back({"avoidedWords", fmt::format("It uses none of these: {}.", join_texts(s.avoid, ", "))});
  if (!s.prefer.empty()) {
    std::vector<std::string> pieces;
    // The term "clients" in place of "customers" and "users" gives: "clients", not "customers" or
    // "users". Several preferences are joined with semicolons into a single check.
    for (const auto& preference : s.prefer) {
      std::vector<std::string> words;
      for (const auto& word : preference.instead_of) words.push_back(quote_word(word));
      pieces.push_back(fmt::format("{}, not {}", quote_word(preference.term), join_texts(words, " or ")));
    }
    checks.push_back({"preferredTerms", fmt::format("It says {}.", join_texts(pieces, "; "))});
  }
  return checks;
}

// Returns at most two parts, importance before tags, and leaves out one with nothing to judge.
// build_answer_schema inserts them in this order.
std::vector<RankingPart> build_ranking_parts(const ranking::Ranking& ranking) {
  std::vector<RankingPart> parts;
  // Two lists are at work: levels_to_judge decides whether the part exists and which values
  // `level` may take, while described_levels gives the checks that come before it.
  const auto levels = ranking::levels_to_judge(ranking);
  if (!levels.empty()) {
    Json properties = Json::object();
    for (const auto& [level, text] : ranking::described_levels(ranking)) {
      const auto name = ranking::level_name(level);
      // For the level high described as "h", the question reads "Does the activity fit what the
      // user calls high importance: h?"
      properties[std::string(name)] = build_check_part_schema(
          fmt::format("Does the activity fit what the user calls {} importance: {}?", name, text), "fits");
    }
    Json names = Json::array();
    for (auto level : levels) names.push_back(ranking::level_name(level));
    // Added after the checks, so the level is chosen once their verdicts are given.
    properties["level"] = Json{{"enum", std::move(names)}};
    parts.emplace_back("importance", described_object(std::string(importance_text), std::move(properties)));
  }
  if (!ranking.tags.empty()) {
    Json properties = Json::object();
    // Keys go by position, tag1 for the first, and the user's own name for the tag appears just in
    // the question. Whoever reads the answer must map tag1 back to the first entry of the same
    // list, in the same order.
    for (std::size_t n = 1; n <= ranking.tags.size(); ++n) {
      const auto& tag = ranking.tags[n - 1];
      properties[fmt::format("tag{}", n)] = build_check_part_schema(
          fmt::format("Does the user's tag {} apply: {}?", tag.name, tag.description), "applies");
    }
    parts.emplace_back("tags", described_object(std::string(tags_text), std::move(properties)));
  }
  return parts;
}

}  // namespace plovern_lib::writer

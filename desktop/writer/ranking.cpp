/*
 * Turns the writer's JSON answer into checked content, or into one sentence saying why it is
 * refused. The importance and tags members are lifted out first, because whether they must be
 * present depends on the ranking; the rest is then read as a fixed record. After that come the
 * self checks on each choice and finally the core proposal checks, and the first failure ends the
 * reading. The private structs mirror the JSON shape, and their descriptions further down drive
 * the reader. Linting the written choices is a separate call that works on the untrimmed texts.
 */
#include "desktop/writer/ranking.h"

#include <fmt/format.h>

#include <map>

#include "desktop/result.h"
#include "json/record.h"
#include "strategy/lint.h"

namespace plovern_lib::ranking {
namespace {

struct Fits {
  std::string evidence;
  bool fits = false;
};

struct Applies {
  std::string evidence;
  bool applies = false;
};

// Each level is optional because a check may appear only for a level the ranking describes. The
// reader accepts any combination, and read_importance then compares presence with the ranking.
struct ImportanceAnswer {
  std::optional<Fits> high;
  std::optional<Fits> medium;
  std::optional<Fits> low;
  Importance level = Importance::medium;
};

enum class AnswerLanguage { english, arabic };

struct Verdict {
  bool is_satisfied = false;
  std::string rationale;
};

struct AnswerChoice {
  std::string approach;
  std::string text;
  std::string reason;
  std::map<std::string, Verdict> self_check;
};

// Holds what remains once importance and tags have been taken out. The two optional members are
// not judged here: whether a summary or suggestion is required or forbidden depends on the answer
// being for a post or a reply, which the core checks decide.
struct Answer {
  std::optional<std::string> summary;
  std::string lead_recap;
  AnswerLanguage language = AnswerLanguage::english;
  std::vector<AnswerChoice> choices;
  std::string pick_rationale;
  // Counts from 1, so 2 means choices[1]. It is unsigned and wide, so the reader itself refuses -1
  // or 2.0, while a number such as 4 gets through to the core checks.
  std::uint64_t pick = 0;
  std::optional<plovern_core::proposals::Suggestion> suggestion;
};

using TagChecks = std::map<std::string, Applies>;

}  // namespace
}  // namespace plovern_lib::ranking

namespace plovern_core::json {
namespace r_ = plovern_lib::ranking;

// These specialisations sit between the two halves of the ranking namespace because they need the
// structs complete and must be declared before from_value first uses them below. A closed record
// refuses members it does not list, so a new field in a struct also needs an entry here or answers
// carrying it fail.
template <>
inline constexpr auto description<r_::Fits> = [] {
  using T = r_::Fits;
  return record<T>("plovern_lib::ranking::Fits", closed, "", field("evidence", &T::evidence, required),
                   field("fits", &T::fits, required));
}();

template <>
inline constexpr auto description<r_::Applies> = [] {
  using T = r_::Applies;
  return record<T>("plovern_lib::ranking::Applies", closed, "", field("evidence", &T::evidence, required),
                   field("applies", &T::applies, required));
}();

template <>
inline constexpr auto description<r_::ImportanceAnswer> = [] {
  using T = r_::ImportanceAnswer;
  return record<T>("plovern_lib::ranking::ImportanceAnswer", closed, "", field("high", &T::high, optional),
                   field("medium", &T::medium, optional), field("low", &T::low, optional),
                   field("level", &T::level, required));
}();

template <>
inline constexpr auto description<r_::AnswerLanguage> = enumeration<r_::AnswerLanguage>(
    "plovern_lib::ranking::AnswerLanguage", value(r_::AnswerLanguage::english, "english"),
    value(r_::AnswerLanguage::arabic, "arabic"));

template <>
inline constexpr auto description<r_::Verdict> = [] {
  using T = r_::Verdict;
  // The JSON names are camel case while the C++ members are not, so the string here is what the
  // answer must spell.
  return record<T>("plovern_lib::ranking::Verdict", closed, "",
                   field("isSatisfied", &T::is_satisfied, required),
                   field("rationale", &T::rationale, required));
}();

template <>
inline constexpr auto description<r_::AnswerChoice> = [] {
  using T = r_::AnswerChoice;
  return record<T>("plovern_lib::ranking::AnswerChoice", closed, "",
                   field("approach", &T::approach, required), field("text", &T::text, required),
                   field("reason", &T::reason, required), field("selfCheck", &T::self_check, required));
}();

template <>
inline constexpr auto description<r_::Answer> = [] {
  using T = r_::Answer;
  return record<T>("plovern_lib::ranking::Answer", closed, "", field("summary", &T::summary, optional),
                   field("leadRecap", &T::lead_recap, required), field("language", &T::language, required),
                   field("choices", &T::choices, required),
                   field("pickRationale", &T::pick_rationale, required), field("pick", &T::pick, required),
                   field("suggestion", &T::suggestion, optional));
}();

}  // namespace plovern_core::json

namespace plovern_lib::ranking {
namespace {

// The order decides which level is reported first when several are wrong, and the order in which
// described_levels returns its pairs.
constexpr Importance all_levels[] = {Importance::high, Importance::medium, Importance::low};

// Returns a reference into the ranking, so the result must not outlive it. Low is handled after
// the switch, which gives every path a return value.
const std::optional<std::string>& description_of(const Ranking& ranking, Importance level) {
  switch (level) {
    case Importance::high:
      return ranking.levels.high;
    case Importance::medium:
      return ranking.levels.medium;
    case Importance::low:
      break;
  }
  return ranking.levels.low;
}

const std::optional<Fits>& check_of(const ImportanceAnswer& answer, Importance level) {
  switch (level) {
    case Importance::high:
      return answer.high;
    case Importance::medium:
      return answer.medium;
    case Importance::low:
      break;
  }
  return answer.low;
}

// A level with no check counts as not fitting. That is what refuses a high or low verdict for a
// level nobody described, and what sends an unchecked medium on to the comparison with the other
// levels.
bool fits(const ImportanceAnswer& answer, Importance level) {
  const auto& check = check_of(answer, level);
  return check && check->fits;
}

// Takes `key` out of the object; none when it is not there (a null is there).
std::optional<Json> take_member(Json& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  Json value = std::move(*found);
  // Erasing matters as much as reading: the remaining object goes to a closed record that has no
  // such member and would refuse it as unknown.
  object.erase(found);
  return value;
}

// Success has two forms: an empty optional when no level is described and the member is absent, or
// the agreed level. A null member counts as present, so it is refused when importance was not
// asked for.
Result<std::optional<Importance>> read_importance(std::optional<Json> member,
                                                                      const Ranking& ranking) {
  const bool asked = !levels_to_judge(ranking).empty();
  if (!member) {
    if (asked) return std::unexpected(std::string("the activity has no importance"));
    return std::nullopt;
  }
  if (!asked) return std::unexpected(std::string("importance was not asked for"));
  auto read = plovern_core::json::from_value<ImportanceAnswer>(*member);
  if (!read) return std::unexpected(fmt::format("importance: {}", read.error()));
  for (auto level : all_levels) {
    // Checks and descriptions must match one to one. With only high described, a missing high
    // check is refused, and so is an added medium check, even one that says it does not fit.
    const bool described = description_of(ranking, level).has_value();
    const bool checked = check_of(*read, level).has_value();
    if (described && !checked)
      return std::unexpected(fmt::format("importance did not check {}", level_name(level)));
    if (!described && checked)
      return std::unexpected(fmt::format("importance checked {}, never described", level_name(level)));
  }
  const auto level = read->level;
  // High and low need their own check to fit. Medium is also the fallback: if its check is absent
  // or negative, it still stands as long as neither high nor low fits. With only high described,
  // high not fitting plus level medium passes, while high fitting plus level medium is refused.
  if (level != Importance::medium) {
    if (!fits(*read, level))
      return std::unexpected(
          fmt::format("importance is {0}, but its own check says {0} does not fit", level_name(level)));
  } else if (!fits(*read, Importance::medium)) {
    for (auto other : {Importance::high, Importance::low})
      if (fits(*read, other))
        return std::unexpected(fmt::format("importance is medium, but {} fits", level_name(other)));
  }
  return level;
}

// Tags are matched by position: the first tag of the ranking is answered under "tag1", the second
// under "tag2". The ranking must therefore hold the same order as when the question was put, or
// verdicts land on the wrong tags.
Result<std::vector<std::string>> read_tags(std::optional<Json> member,
                                                               const Ranking& ranking) {
  const bool asked = !ranking.tags.empty();
  if (!member) {
    if (asked) return std::unexpected(std::string("the activity's tags were not checked"));
    return std::vector<std::string>{};
  }
  if (!asked) return std::unexpected(std::string("tags were not asked for"));
  auto read = plovern_core::json::from_value<TagChecks>(*member);
  if (!read) return std::unexpected(fmt::format("tags: {}", read.error()));
  // Together with the loop below this proves the keys are exactly tag1 to tagN. For three tags,
  // four entries stop here; tag1, tag3 and tag4 pass the count but then fail on the absent tag2.
  if (read->size() > ranking.tags.size())
    return std::unexpected(
        fmt::format("tags checked {} tags, but there are {}", read->size(), ranking.tags.size()));
  std::vector<std::string> applied;
  for (std::size_t n = 1; n <= ranking.tags.size(); ++n) {
    const auto& tag = ranking.tags[n - 1];
    // Looking up by number keeps the ranking's order. Walking the map would go by string order,
    // where "tag10" comes before "tag2".
    auto found = read->find(fmt::format("tag{}", n));
    if (found == read->end())
      return std::unexpected(fmt::format("tags did not check tag{} ({})", n, tag.name));
    if (found->second.applies) applied.push_back(tag.id);
  }
  return applied;
}

// Returns the first problem, going choice by choice and then in the order of the requested checks.
// Verdicts under keys that were not requested are never looked at, so a negative one there does no
// harm.
std::optional<std::string> check_self_checks(const Answer& answer, const std::vector<SelfCheck>& checks) {
  for (std::size_t n = 1; n <= answer.choices.size(); ++n) {
    const auto& verdicts = answer.choices[n - 1].self_check;
    for (const auto& check : checks) {
      auto found = verdicts.find(check.key);
      if (found == verdicts.end()) return fmt::format("choice {} did not check {}", n, check.key);
      if (!found->second.is_satisfied)
        return fmt::format("choice {} breaks {}: {}", n, check.key, found->second.rationale);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view level_name(Importance level) {
  switch (level) {
    case Importance::high:
      return "high";
    case Importance::medium:
      return "medium";
    case Importance::low:
      break;
  }
  return "low";
}

// Medium is added as soon as any level is described, even without a description of its own,
// because read_importance accepts it as the answer when neither high nor low fits.
std::vector<Importance> levels_to_judge(const Ranking& ranking) {
  const auto& l = ranking.levels;
  if (!l.high && !l.medium && !l.low) return {};
  std::vector<Importance> levels;
  if (l.high) levels.push_back(Importance::high);
  levels.push_back(Importance::medium);
  if (l.low) levels.push_back(Importance::low);
  return levels;
}

std::vector<std::pair<Importance, std::string>> described_levels(const Ranking& ranking) {
  std::vector<std::pair<Importance, std::string>> described;
  for (auto level : all_levels)
    if (const auto& text = description_of(ranking, level)) described.emplace_back(level, *text);
  return described;
}

// Takes the answer by value because reading removes members from it. The order also settles which
// sentence is returned when several things are wrong: importance, tags, record shape, self checks,
// then the proposal checks.
Result<AnswerContent> read_writer_answer(Json answer,
                                                             const std::vector<SelfCheck>& checks,
                                                             bool is_post, const Ranking& ranking) {
  if (!answer.is_object()) return std::unexpected(std::string("the answer is not an object"));
  auto importance = read_importance(take_member(answer, "importance"), ranking);
  if (!importance) return std::unexpected(std::move(importance.error()));
  auto tags = read_tags(take_member(answer, "tags"), ranking);
  if (!tags) return std::unexpected(std::move(tags.error()));
  auto read = plovern_core::json::from_value<Answer>(answer);
  if (!read) return std::unexpected(std::move(read.error()));
  if (auto broken = check_self_checks(*read, checks)) return std::unexpected(std::move(*broken));

  std::vector<WrittenChoice> written;
  std::vector<plovern_core::checks::Choice> to_check;
  for (auto& choice : read->choices) {
    // Copies before the next line moves the same strings away; swapping the two lines would leave
    // the written version with moved-from text.
    written.push_back({choice.text, choice.reason});
    to_check.push_back({std::move(choice.text), std::move(choice.reason)});
  }
  // A pick past what a size can hold is no choice's number either.
  const auto pick = static_cast<std::size_t>(std::min<std::uint64_t>(read->pick, SIZE_MAX));
  // The first argument is true for a reply, hence the negation. The choices handed over come back
  // trimmed, which is why the untrimmed copies were kept.
  auto checked = plovern_core::checks::check_proposal_answer(
      !is_post, std::move(read->summary), std::move(read->suggestion), std::move(to_check), pick);
  if (!checked) return std::unexpected(std::move(checked.error()));
  return AnswerContent{std::move(*checked), std::move(written), read->pick, std::move(*tags), *importance};
}

Result<plovern_core::proposals::Suggestion> parse_suggestion(const Json& value) {
  return plovern_core::json::from_value<plovern_core::proposals::Suggestion>(value);
}

// Looks at each choice's text and not its reason, and reports one finding even if there are more.
// Choices are numbered from 1 in the sentence, as in the other refusals.
std::optional<std::string> lint_written_choices(const std::vector<WrittenChoice>& choices,
                                                const plovern_core::strategy::brief::Brief& brief) {
  for (std::size_t n = 1; n <= choices.size(); ++n) {
    auto findings = plovern_core::strategy::lint::lint_text(choices[n - 1].text, brief);
    if (findings.empty()) continue;
    // Goes through JSON to get the kind's published name, such as "avoided-word", so the sentence
    // uses the same spelling as serialised findings.
    const auto kind = plovern_core::json::to_json(findings.front().kind);
    return fmt::format("choice {} breaks {}: {}", n, kind.get<std::string>(), findings.front().says);
  }
  return std::nullopt;
}

}  // namespace plovern_lib::ranking

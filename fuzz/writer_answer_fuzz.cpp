// Any text, read as JSON, through the writer's answer reading (under a ranking
// with every level described and two tags, and under none) and the
// suggestion reader: a reading passes or refuses with a sentence, and what
// passes holds three choices, a pick among them and tags it was given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/writer/ranking.h"
#include "json/json.h"

namespace {
using namespace plovern_lib::ranking;

void check(const std::expected<AnswerContent, std::string>& read, const Ranking& ranking) {
  if (!read) {
    if (read.error().empty()) std::abort();
    return;
  }
  if (read->checked.choices.size() != 3 || read->written.size() != 3) std::abort();
  if (read->pick < 1 || read->pick > 3) std::abort();
  if (read->applied_tags.size() > ranking.tags.size()) std::abort();
  if (levels_to_judge(ranking).empty() == read->importance.has_value()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  const std::vector<SelfCheck> checks = {{"readyToPost", "Ready."}, {"note1", "A note."}};
  Ranking full{{{"a", "Hiring", "jobs", {}, 0}, {"b", "Launch", "news", {}, 0}}, {"big", "mid", "small"}};
  const Ranking none;
  for (bool is_post : {true, false}) {
    check(read_writer_answer(value, checks, is_post, full), full);
    check(read_writer_answer(value, checks, is_post, none), none);
  }
  auto suggestion = parse_suggestion(value);
  if (!suggestion && suggestion.error().empty()) std::abort();
  if (value.is_object() && value.contains("suggestion")) {
    auto inner = parse_suggestion(value["suggestion"]);
    if (!inner && inner.error().empty()) std::abort();
  }
  return 0;
}

// Arbitrary bytes through the strategy readers (as the server's answers and
// the tools' arguments bring them): a record or a message, never a crash; what
// reads back writes and reads again equal, from text and from a parsed value.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "json/record.h"
#include "strategy/brief.h"
#include "strategy/lint.h"
#include "strategy/versions.h"

namespace {
using namespace plovern_core;
using namespace plovern_core::strategy;

template <class T>
std::optional<T> check(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (!r) {
    if (r.error().find(" at line ") == std::string::npos) std::abort();
    return std::nullopt;
  }
  auto again = json::from_text<T>(json::to_text(*r));
  if (!again || !(*again == *r)) std::abort();
  auto from_value = json::from_value<T>(json::to_json(*r));
  if (!from_value || !(*from_value == *r)) std::abort();
  return r.value();
}

template <class T>
void check_value(std::string_view text) {
  const json::Json parsed = json::Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return;
  auto r = json::from_value<T>(parsed);
  if (r && !(json::from_text<T>(json::to_text(*r)).value() == *r)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto org = check<versions::Versioned<org::Strategy>>(text);
  const auto member = check<versions::Versioned<member::MemberStrategy>>(text);
  check<versions::Draft<org::Strategy>>(text);
  check<std::optional<versions::Draft<member::MemberStrategy>>>(text);
  check<versions::History<org::Strategy>>(text);
  const auto bare_org = check<org::Strategy>(text);
  const auto bare_member = check<member::MemberStrategy>(text);
  check<brief::Task>(text);
  check_value<org::Strategy>(text);
  check_value<member::MemberStrategy>(text);
  // Whatever strategies read, every brief is made and lints its own example text.
  if (bare_org || bare_member) {
    const org::Strategy o = bare_org ? *bare_org : org::Strategy{};
    const member::MemberStrategy m = bare_member ? *bare_member : member::MemberStrategy{};
    for (auto task :
         {brief::Task::org_post, brief::Task::member_post, brief::Task::comment, brief::Task::reply}) {
      const auto b = brief::make_brief(o, m, task);
      (void)json::to_text(b);
      for (const auto& f : lint::lint_text(text, b))
        if (f.span && f.span->from >= f.span->to) std::abort();
    }
  }
  (void)org;
  (void)member;
  return 0;
}

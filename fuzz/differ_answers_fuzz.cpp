// Reads what reaches the pull-request differ from outside: the server's lease
// and keep answers, Claude Code's structured answers of each kind of pass
// (read, then checked against a fixed pass), and stream events counted as
// patch reads. The first byte picks the reader.

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/differ/answers.h"
#include "desktop/differ/progress.h"
#include "desktop/differ/run.h"
#include "fuzz/read_back.h"
#include "json/record.h"

namespace {
namespace json = plovern_core::json;
using namespace plovern_lib::differ;

const std::vector<std::string> fuzz_pass{"src/a.rs", "src/b.rs", "README.md"};
const std::vector<plovern_core::layers::Layer> fuzz_layers{{"data", "Data", "Tables."}, {"ui", "UI", "Views."}};

template <class T, class Read, class Check>
void check_answer(std::string_view text, Read read, Check check) {
  plovern_fuzz::check_read_back<answers::Keyed<T>>(text);
  auto value = json::from_text<json::Json>(text);
  if (!value) return;
  auto keyed = read(*value);
  if (keyed) (void)check(*keyed);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      plovern_fuzz::check_read_back<run::Leased>(text);
      break;
    case 1:
      plovern_fuzz::check_read_back<run::Until>(text);
      break;
    case 2:
      check_answer<answers::Place>(text, answers::read_place_answer, [](const auto& a) {
        return answers::check_place_answer(a, fuzz_pass, fuzz_layers);
      });
      break;
    case 3:
      check_answer<answers::Whole>(text, answers::read_whole_answer, [](const auto& a) {
        return answers::check_whole_answer(a, fuzz_pass, fuzz_layers);
      });
      break;
    case 4:
      check_answer<answers::Ordered>(text, answers::read_ordered_answer, [](const auto& a) {
        return answers::check_ordered_answer(a, fuzz_pass, std::string("ui"), fuzz_layers);
      });
      break;
    case 5: {
      auto value = json::from_text<json::Json>(text);
      if (!value) break;
      progress::ProgressTracker tracker("d1", 3, {});
      tracker.note_patch_reads(*value);
      break;
    }
  }
  return 0;
}

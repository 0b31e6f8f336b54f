// Arbitrary bytes as Apify's answers: a run's envelope, a dataset's items, a
// refusal's body. Every input gives a record or a reading error and every
// refusal a sentence, never a crash; a run read keeps what it was given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/apify/apify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::apify;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto run = read_actor_run_answer(text)) {
    // A final status is final exactly as written.
    if (is_final_status(run->status) && run->status != "SUCCEEDED" && run->status != "FAILED" &&
        run->status != "TIMED-OUT" && run->status != "ABORTED")
      std::abort();
  }
  if (auto items = read_dataset_answer(text)) {
    for (const auto& item : *items) (void)item.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  const std::uint16_t status = size > 0 ? static_cast<std::uint16_t>(300 + data[0]) : 500;
  const std::string sentence =
      describe_apify_error(ApifyError{ApifyError::Answered{status, std::string(text)}});
  if (sentence.size() > 40 + 200 * 4) std::abort();
  return 0;
}

// A refused answer's body as the server sends it, with the secret the
// request carried: the first byte picks the status, the bytes up to the
// first line feed are the secret, the rest is the body. No refusal may show
// the secret, as sent or as written inside a JSON string, however the server
// quotes it.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/cloud/error.h"
#include "desktop/cloud/secrets.h"
#include "json/json.h"

namespace {

// A secret none of whose bytes the marker holds: a cut can then neither
// leave nor make a whole one.
bool apart_from_marker(std::string_view secret) {
  return secret.find_first_of(plovern_lib::cloud::hidden_secret) == std::string_view::npos;
}

void check_hidden(std::string_view text, const std::string& secret) {
  if (secret.empty() || !apart_from_marker(secret)) return;
  if (text.find(secret) != std::string_view::npos) std::abort();
  const std::string quoted = plovern_core::json::dump(plovern_core::json::Json(secret));
  if (text.find(std::string_view(quoted).substr(1, quoted.size() - 2)) != std::string_view::npos)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovern_lib::cloud;
  static constexpr std::array<std::uint16_t, 8> statuses = {401, 403, 404, 409, 422, 500, 503, 302};
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::uint16_t status = statuses[data[0] % statuses.size()];
  const auto line_end = input.find('\n');
  const std::string secret(input.substr(0, line_end));
  const std::string_view body =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  const Secrets secrets{secret};
  const CloudError error = map_refusal(status, body, secrets);
  // Only the server's own sentence can quote the secret.
  if (error.text != signed_out_sentence && error.text != server_failed_sentence(status))
    check_hidden(error.text, secret);
  check_hidden(without_secrets(body, {std::string_view(secret)}), secret);
  return 0;
}

// A refused answer's body as the server sends it, with the secrets the
// request carried: the first byte picks the status, the bytes up to the
// first line feed are the secrets, up to four, split at each tab (the last
// one keeps any further tabs), and the rest is the body. However the server
// quotes them, and whatever they hold (a piece of another, a piece of the
// marker), the cut text must read as the text that came with stretches of
// it, none touching the next, each replaced by one marker, where every byte
// of every place a secret stands in any of its written forms lies in a
// replaced stretch. A text that already holds the marker's letters or a
// secret the markers spell is then read as it is, with no false alarm.

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/error.h"
#include "desktop/cloud/secrets.h"

namespace {

using plovern_lib::cloud::hidden_secret;

// A set of the positions 0..n of a text.
class Positions {
 public:
  explicit Positions(std::size_t n) : words_(n / 64 + 1) {}
  bool has(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1U; }
  void add(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
  bool empty() const {
    for (const auto w : words_)
      if (w) return false;
    return true;
  }
  std::size_t first() const {
    for (std::size_t k = 0; k < words_.size(); ++k)
      if (words_[k]) return k * 64 + static_cast<std::size_t>(std::countr_zero(words_[k]));
    return words_.size() * 64;
  }
  void clear() { words_.assign(words_.size(), 0); }
  // Every position after `i` up to `last`.
  void add_after(std::size_t i, std::size_t last) {
    for (std::size_t k = i + 1; k <= last; ++k) add(k);
  }
  // Into `next`: each of these in `mask`, moved one on.
  void step(const Positions& mask, Positions& next) const {
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < words_.size(); ++k) {
      const std::uint64_t w = words_[k] & mask.words_[k];
      next.words_[k] = (w << 1) | carry;
      carry = w >> 63;
    }
  }
  void unite(const Positions& other) {
    for (std::size_t k = 0; k < words_.size(); ++k) words_[k] |= other.words_[k];
  }

 private:
  std::vector<std::uint64_t> words_;
};

// Whether `cut` reads as `text` with stretches of it, none touching the
// next, replaced by one marker each, every byte a secret stands on among
// them. Walks `cut` once, holding every place in `text` it may have reached
// so far: by a kept byte (`kept`) or by the end of a replaced stretch
// (`replaced`, a few steps ahead, since a marker is several bytes long).
bool cut_from(std::string_view text, std::string_view cut, const plovern_lib::cloud::Secrets& secrets) {
  const std::size_t n = text.size();
  std::vector<int> starts(n + 1, 0);
  for (const auto& secret : secrets)
    for (const auto& form : plovern_lib::cloud::written_forms(secret))
      for (auto at = text.find(form); at != std::string_view::npos; at = text.find(form, at + 1)) {
        ++starts[at];
        --starts[at + form.size()];
      }
  // Where each byte value stands on no secret, and so may be kept.
  std::vector<Positions> keepable(256, Positions(n));
  int depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    depth += starts[i];
    if (depth == 0) keepable[static_cast<unsigned char>(text[i])].add(i);
  }
  static constexpr std::size_t ahead = hidden_secret.size() + 1;
  Positions kept(n), next(n), reached(n);
  std::vector<Positions> replaced(ahead, Positions(n));
  kept.add(0);
  for (std::size_t j = 0; j < cut.size(); ++j) {
    Positions& here = replaced[j % ahead];
    if (cut.substr(j).starts_with(hidden_secret) && !kept.empty())
      replaced[(j + hidden_secret.size()) % ahead].add_after(kept.first(), n);
    reached = kept;
    reached.unite(here);
    here.clear();
    reached.step(keepable[static_cast<unsigned char>(cut[j])], next);
    std::swap(kept, next);
  }
  return kept.has(n) || replaced[cut.size() % ahead].has(n);
}

void check(std::string_view text, std::string_view cut, const plovern_lib::cloud::Secrets& secrets) {
  if (!cut_from(text, cut, secrets)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovern_lib::cloud;
  static constexpr std::array<std::uint16_t, 8> statuses = {401, 403, 404, 409, 422, 500, 503, 302};
  static constexpr std::size_t most_secrets = 4;
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::uint16_t status = statuses[data[0] % statuses.size()];
  const auto line_end = input.find('\n');
  std::string_view line = input.substr(0, line_end);
  Secrets secrets;
  while (secrets.size() + 1 < most_secrets && line.find('\t') != std::string_view::npos) {
    secrets.emplace_back(line.substr(0, line.find('\t')));
    line.remove_prefix(line.find('\t') + 1);
  }
  secrets.emplace_back(line);
  const std::string_view body =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  const CloudError error = map_refusal(status, body, secrets);
  // Only the server's own sentence can quote the secrets, and it is cut as
  // any text is.
  const auto said = refusal_sentence(body);
  if (!said) {
    if (error.text != (status == 401 ? std::string(signed_out_sentence) : server_failed_sentence(status)))
      std::abort();
  } else {
    if (error.text != without_secrets(*said, secrets)) std::abort();
    check(*said, error.text, secrets);
  }
  check(body, without_secrets(body, secrets), secrets);
  return 0;
}

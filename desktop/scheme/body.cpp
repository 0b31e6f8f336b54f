/*
 * Holds bytes as a list of views, each with the owner that keeps its memory alive. Construction
 * and append skip empty input, so no piece is ever empty. Joining copies the views in order, while
 * taking hands the original string over if nothing else shares it.
 */
#include "desktop/scheme/body.h"

#include <algorithm>
#include <ostream>

namespace plovern_lib::scheme {

Body::Body(std::string bytes) {
  if (bytes.empty()) return;
  auto held = std::make_shared<std::string>(std::move(bytes));
  own_ = held.get();
  size_ = held->size();
  // The view is taken from the string at its final heap place and before `held` is moved away.
  const std::string_view view(*held);
  pieces_.push_back({std::move(held), view});
}

void Body::append(std::shared_ptr<const void> owner, std::string_view bytes) {
  if (bytes.empty()) return;
  // With a borrowed piece added, the first string is no longer the whole body, so take() must
  // copy.
  own_ = nullptr;
  size_ += bytes.size();
  pieces_.push_back({std::move(owner), bytes});
}

std::string Body::joined() const {
  std::string out;
  out.reserve(size_);
  for (const auto& piece : pieces_) out.append(piece.bytes);
  return out;
}

std::string Body::take() && {
  if (own_ && pieces_.size() == 1 && pieces_.front().owner.use_count() == 1) {
    std::string out = std::move(*own_);
    pieces_.clear();
    own_ = nullptr;
    size_ = 0;
    return out;
  }
  return joined();
}

bool operator==(const Body& a, const Body& b) {
  if (a.size_ != b.size_) return false;
  // Walk both runs of pieces side by side.
  std::size_t i = 0, j = 0, at_a = 0, at_b = 0;
  while (i < a.pieces_.size() && j < b.pieces_.size()) {
    const auto x = a.pieces_[i].bytes.substr(at_a);
    const auto y = b.pieces_[j].bytes.substr(at_b);
    const std::size_t n = std::min(x.size(), y.size());
    if (x.substr(0, n) != y.substr(0, n)) return false;
    at_a += n;
    at_b += n;
    // Each round finishes at least one piece: cuts of 3, 1, 4 against 6, 2 compare 3, 1, 2, then 2
    // bytes.
    if (at_a == a.pieces_[i].bytes.size()) ++i, at_a = 0;
    if (at_b == b.pieces_[j].bytes.size()) ++j, at_b = 0;
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const Body& body) {
  for (const auto& piece : body.pieces_) out << piece.bytes;
  return out;
}

}  // namespace plovern_lib::scheme

#pragma once

// The bytes of an answer as a run of shared pieces: a range joined from the
// block cache points into the cached blocks instead of copying them, and
// whoever sends the answer hands the pieces out in turn. A body made of one
// string is one piece.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_lib::scheme {

class Body {
 public:
  // Bytes kept alive by `owner` for as long as any copy of the body lives.
  struct Piece {
    std::shared_ptr<const void> owner;
    std::string_view bytes;
  };

  Body() = default;
  Body(std::string bytes);  // NOLINT: a string is a body of one piece
  Body(const char* bytes) : Body(std::string(bytes)) {}  // NOLINT
  Body(std::string_view bytes) : Body(std::string(bytes)) {}  // NOLINT

  // Adds `bytes` (held by `owner`) at the end; nothing is copied.
  void append(std::shared_ptr<const void> owner, std::string_view bytes);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::vector<Piece>& pieces() const { return pieces_; }

  // Every byte in one string.
  std::string joined() const;
  // The bytes as one string: moved out when this body alone holds the one
  // string it was made of, else copied.
  std::string take() &&;

  // The bytes compare, however they are cut into pieces.
  friend bool operator==(const Body& a, const Body& b);
  friend std::ostream& operator<<(std::ostream& out, const Body& body);

 private:
  std::vector<Piece> pieces_;
  // The string the body was made of, while it is its only piece.
  std::string* own_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace plovern_lib::scheme

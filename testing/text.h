#pragma once

// Small text helpers the tests share. For tests only.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace plovern_lib::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Copied a buffer at a time: a large file reads quickly under the sanitizers.
  std::ostringstream out;
  if (in) out << in.rdbuf();
  return std::move(out).str();
}

inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace plovern_lib::testing

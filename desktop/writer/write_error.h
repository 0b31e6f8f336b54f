#pragma once

// How writing one proposal can fail; the sentence is what the server is
// told as the failure's reason.

#include <string>
#include <utility>

namespace plovern_lib::writer {

struct WriteError {
  enum class Kind { engine, refused, knowledge, message };
  Kind kind = Kind::message;
  // The engine error's sentence, the last refusal, the knowledge's error
  // sentence, or the message itself.
  std::string text;

  static WriteError engine(std::string t) { return {Kind::engine, std::move(t)}; }
  static WriteError refused(std::string t) { return {Kind::refused, std::move(t)}; }
  static WriteError knowledge(std::string t) { return {Kind::knowledge, std::move(t)}; }
  static WriteError message(std::string t) { return {Kind::message, std::move(t)}; }

  std::string sentence() const;
  bool operator==(const WriteError&) const = default;
};

}  // namespace plovern_lib::writer

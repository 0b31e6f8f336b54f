#pragma once

// How large a pass may be in bytes: its schema goes to Claude Code as one
// argument of the command line, which the kernel bounds, so paths long
// enough to pass that bound make smaller passes, and a path too long for a
// pass of its own is refused before any pass, with a sentence that names it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "desktop/agent/run.h"
#include "desktop/differ/answers.h"
#include "desktop/differ/plan.h"
#include "layers/layer.h"

namespace plovern_lib::differ::pass_room {

// The longest schema text one pass may send.
inline constexpr std::size_t max_schema_bytes = agent::max_argument_bytes - 1;

// The schema costs of the three kinds of pass over the diff's layers.
struct PassCosts {
  explicit PassCosts(const std::vector<plovern_core::layers::Layer>& layers);
  answers::SchemaCost whole;
  answers::SchemaCost place;
  answers::SchemaCost ordered;
};

// The room a pass of that kind leaves its paths.
plan::ByteRoom room_of(const answers::SchemaCost& cost);

// Whether the paths fit one pass of that kind.
bool fit_one_pass(const answers::SchemaCost& cost, const std::vector<std::string>& paths);

// The sentence for the paths that fit no placing or ordering pass even
// alone, or none when every path fits.
std::optional<std::string> refuse_long_paths(const std::vector<std::string>& paths, const PassCosts& costs);

}  // namespace plovern_lib::differ::pass_room

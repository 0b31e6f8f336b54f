#pragma once

// Preparing one leased diff: its files, repository and the member's AI
// settings fetched, every patch written into the diff's working folder, and
// Claude Code asked, pass by pass, to place, order and explain the files
// that are not tests. Every failure becomes the outcome; nothing throws.
//
//   auto outcome = order_diff_files(sink, session, leased.diff, diffs / leased.diff.id, setup, stop);

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/agent/question.h"
#include "desktop/cloud/client.h"
#include "desktop/differ/progress.h"
#include "desktop/result.h"
#include "diffs/diff.h"

namespace plovern_lib::differ::build {

using plovern_core::diffs::Diff;
using plovern_core::diffs::File;
using plovern_core::diffs::Group;

struct DiffOutcome {
  enum class Kind {
    gone,    // the diff or its repository no longer exists, or the lease was lost: nothing is reported
    failed,  // reported as the diff's failure
    built,   // the groups, reported as the diff's answer
  };
  Kind kind = Kind::failed;
  std::string text;
  std::vector<Group> groups;

  static DiffOutcome gone(std::string text) { return {Kind::gone, std::move(text), {}}; }
  static DiffOutcome failed(std::string text) { return {Kind::failed, std::move(text), {}}; }
  static DiffOutcome built(std::vector<Group> groups) { return {Kind::built, {}, std::move(groups)}; }
  bool operator==(const DiffOutcome&) const = default;
};

// Where Claude Code is found and how long a run may take.
struct BuildSetup {
  agent::QuestionSetup question;
};

// Makes `folder` (its parent made when missing), its "patches" and one file
// per file with a patch, named by its position; none of them through a link.
// Fails with "its patches couldn't be written: {}".
Result<void> write_patches(const std::filesystem::path& folder, const std::vector<File>& files);

// The paths of the files that are not tests, in the list's order.
std::vector<std::string> paths_to_place(const std::vector<File>& files);

// How many of the files carry a patch.
std::size_t count_patches(const std::vector<File>& files);

DiffOutcome order_diff_files(const progress::ProgressSink& sink, const cloud::OrgSession& session,
                             const Diff& diff, const std::filesystem::path& folder, const BuildSetup& setup,
                             std::stop_token stop = {});

}  // namespace plovern_lib::differ::build

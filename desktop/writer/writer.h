#pragma once

// The proposal writer: a background task that leases the next proposal to
// write from the server, writes it, and leases again at once; when there is
// nothing to write, no session, a pending data move, or a failure, it waits
// (300 s, or until woken) before asking again.
//
//   auto writer = std::make_shared<ProposalWriter>(cloud, knowledge, skills, announce, handle);
//   std::jthread task([writer](std::stop_token stop) { run_writer_loop(*writer, stop); });
//   handle->wake.wake();                 // ask at once
//   handle->stop_writing({"p1"});        // drop p1 if it is being written

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "desktop/cloud/client.h"
#include "desktop/cloud/http.h"
#include "desktop/db/handle.h"
#include "desktop/knowledge/handle.h"
#include "desktop/skills/handle.h"
#include "desktop/writer/handle.h"
#include "desktop/writer/write.h"

namespace plovern_lib::writer {

using cloud::CloudClient;
using plovern_core::json::Json;

inline constexpr std::chrono::milliseconds writer_pause{300'000};

struct WriterSettings {
  WriteSetup write;  // its http is the writer's own when not set
  std::chrono::milliseconds pause = writer_pause;
};

struct ProposalWriter {
  ProposalWriter(std::shared_ptr<CloudClient> cloud, std::shared_ptr<KnowledgeStore> knowledge,
                 std::shared_ptr<SkillsStore> skills, std::function<void()> announce,
                 std::shared_ptr<WriterHandle> handle, WriterSettings settings = {});

  const std::shared_ptr<CloudClient> cloud;
  const std::shared_ptr<KnowledgeStore> knowledge;
  const std::shared_ptr<SkillsStore> skills;
  const Flag signed_in;
  const Flag data_move_pending;
  // Tells the window to read the proposals again.
  const std::function<void()> announce;
  // The wake-up and the proposal being written, shared with the callers.
  const std::shared_ptr<WriterHandle> handle;
  WriterSettings settings;
  // For the activities' pictures: never the cloud connection.
  cloud::HttpClient http;
};

// POST /proposals/lease with {}: the lease, none for a 204, or the error's
// sentence (a 401 forgets the session).
Result<std::optional<Leased>> lease_proposal(const cloud::OrgSession& session, std::stop_token stop = {});

enum class PassEnd {
  next,  // a proposal was written or stopped: lease again at once
  wait,  // nothing to write, no session, or a failure
};

// One pass: the session checked, one lease, and its write raced against
// stop_writing.
PassEnd run_writer_pass(ProposalWriter& writer, std::stop_token stop);

// Passes until one ends in a wait, then the pause or a wake; until `stop`.
void run_writer_loop(ProposalWriter& writer, std::stop_token stop);

// The writer's task on its own thread, holding the writer; stopping it
// (or dropping it) stops a write under way and joins.
std::jthread spawn_writer(std::shared_ptr<ProposalWriter> writer);

}  // namespace plovern_lib::writer

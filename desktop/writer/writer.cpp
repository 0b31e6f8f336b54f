/*
 * Runs the background loop that leases proposals and has them written one after another.
 * spawn_writer starts the thread, run_writer_loop repeats passes, and a pass leases at most one
 * proposal, registers it with the handle, writes it and announces the end. A pass returns next to
 * go on at once, or wait to pause first.
 */
#include "desktop/writer/writer.h"

#include <mutex>
#include <utility>

#include "desktop/cloud/requests.h"
#include "desktop/tasks/either_stop.h"
#include "desktop/tasks/pool.h"
#include "json/record.h"

namespace plovern_lib::writer {

// Members initialise in declaration order, so cloud has to be declared before the two flags read
// from it.
ProposalWriter::ProposalWriter(std::shared_ptr<CloudClient> cloud_,
                               std::shared_ptr<KnowledgeStore> knowledge_,
                               std::shared_ptr<SkillsStore> skills_, std::function<void()> announce_,
                               std::shared_ptr<WriterHandle> handle_, WriterSettings settings_)
    : cloud(std::move(cloud_)),
      knowledge(std::move(knowledge_)),
      skills(std::move(skills_)),
      signed_in(cloud->signed_in()),
      data_move_pending(cloud->moving()),
      announce(std::move(announce_)),
      handle(std::move(handle_)),
      settings(std::move(settings_)) {
  if (!settings.write.http) settings.write.http = &http;
}

Result<std::optional<Leased>> lease_proposal(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::post_org_json_or_no_content<Leased>(session, "/proposals/lease", Json::object(), stop);
}

PassEnd run_writer_pass(ProposalWriter& writer, std::stop_token stop) {
  if (!writer.signed_in->load() || writer.data_move_pending->load()) return PassEnd::wait;
  auto session = cloud::require_org_session(writer.cloud);
  if (!session) return PassEnd::wait;
  auto leased = lease_proposal(*session, stop);
  if (!leased || !*leased) return PassEnd::wait;

  const auto& lease = **leased;
  std::stop_token writing = writer.handle->start_writing(lease.proposal.id);
  std::expected<void, WriteError> written;
  {
    // The app stopping stops the write too.
    tasks::EitherStop both(stop, writing);
    written = write_leased_proposal(*session, *writer.knowledge, *writer.skills, lease, writer.settings.write,
                                    both.token());
  }
  // Looks at this write's own token alone: a write stopped by itself leads straight to the next
  // proposal, while the app's stop is left to the loop.
  const bool stopped = writing.stop_requested();
  writer.handle->done_writing();
  if (writer.announce) writer.announce();
  return stopped || written ? PassEnd::next : PassEnd::wait;
}

void run_writer_loop(ProposalWriter& writer, std::stop_token stop) {
  while (!stop.stop_requested()) {
    // Starts as wait, so a pass that throws is followed by the pause, not by an immediate retry.
    PassEnd end = PassEnd::wait;
    try {
      end = run_writer_pass(writer, stop);
    } catch (...) {
      tasks::log_fault("proposal-writer");
    }
    if (stop.stop_requested()) return;
    if (end == PassEnd::next) continue;
    writer.handle->wake.wait_for(writer.settings.pause, stop);
  }
}

std::jthread spawn_writer(std::shared_ptr<ProposalWriter> writer) {
  // The lambda holds a share of the writer, which keeps it alive while the loop runs.
  return std::jthread([writer = std::move(writer)](std::stop_token stop) { run_writer_loop(*writer, stop); });
}

}  // namespace plovern_lib::writer

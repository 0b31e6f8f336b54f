#include "desktop/state/changes.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "desktop/state/app_state.h"

namespace plovern_lib {

using cloud::Topic;
using cloud::Topics;

Json topic_names(const Topics& topics) {
  Json names = Json::array();
  for (Topic topic : topics) names.push_back(std::string(cloud::topic_name(topic)));
  return names;
}

cloud::ChangeNotifier make_change_notifier(EventSink sink) {
  return [sink = std::move(sink)](const Topics& topics) {
    try {
      if (sink) sink("monitor-changed", topic_names(topics));
    } catch (...) {
      // The window missing one event never fails the change it reports.
    }
  };
}

void emit_monitor_live(const EventSink& sink, const cloud::LiveEvent& event) {
  if (!sink) return;
  try {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, cloud::live_event::Presences>)
            sink("monitor-presence", cloud::presences_json(e.list));
          else if constexpr (std::is_same_v<E, cloud::Told>)
            sink("monitor-live", Json::parse(cloud::write_told(e)));
          else
            sink("monitor-live-reset", Json());
        },
        static_cast<const cloud::LiveEvent::variant&>(event));
  } catch (...) {
    // A window that misses one live message still gets the next.
  }
}

namespace state {

namespace {

bool any_of(const Topics& topics, std::initializer_list<Topic> wanted) {
  return std::ranges::any_of(topics, [&](Topic t) {
    return cloud::means_everything(t) || std::ranges::find(wanted, t) != wanted.end();
  });
}

}  // namespace

void drop_leads_snapshot(AppState& state) {
  SharedSnapshot dropped;
  {
    std::lock_guard lock(state.leads.lock);
    dropped = std::move(state.leads.snapshot);
    state.leads.snapshot.reset();
  }
  // The last share of a big snapshot goes here, outside the lock.
}

void topics_changed(AppState& state, const Topics& topics) {
  if (any_of(topics, {Topic::leads, Topic::companies, Topic::tags})) drop_leads_snapshot(state);
  state.notify_changed(topics);
  // Neither the writer nor the differ is woken here: each change the server
  // reports of their own work would ask for another lease at once, and the
  // feed's connect-time "everything" one more each time it connects. Those who
  // make work for them wake them themselves (sign-in, an accepted invitation,
  // the monitor's notify, a retried proposal, a started diff, the end of the
  // data move).
}

void leads_changed(AppState& state, const Topics& topics) {
  drop_leads_snapshot(state);
  state.notify_changed(topics);
}

void wake_writer(AppState& state) {
  if (state.workers.writer) state.workers.writer->wake.wake();
}

void stop_writing(AppState& state, const std::vector<std::string>& ids) {
  if (state.workers.writer) state.workers.writer->stop_writing(ids);
}

void wake_differ(AppState& state) {
  if (state.workers.differ) state.workers.differ->wake.wake();
}

}  // namespace state
}  // namespace plovern_lib

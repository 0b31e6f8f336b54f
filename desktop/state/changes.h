#pragma once

// How the window learns what changed, and the state's reaction to the
// change feed.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/changes.h"
#include "desktop/cloud/topics.h"
#include "json/json.h"

namespace plovern_lib {

class AppState;

// Where window events go: (event name, payload). May throw; the notifier
// drops whatever it throws.
using EventSink = std::function<void(std::string_view event, plovern_core::json::Json payload)>;

// The names of the topics, in the order given, as one JSON array; a code past
// the table's end is "everything".
plovern_core::json::Json topic_names(const cloud::Topics& topics);

// The change notifier over a window event sink: emits "monitor-changed" with
// the topics' names. A failure to emit is dropped; it never fails its caller.
cloud::ChangeNotifier make_change_notifier(EventSink sink);

// The live relay's sink: "monitor-presence" (the list), "monitor-live" (the
// told message) or "monitor-live-reset" (null). Never fails the feed.
void emit_monitor_live(const EventSink& sink, const cloud::LiveEvent& event);

namespace state {

// The change feed's callback, given a batch of topics in the feed's order:
// drops the leads snapshot when leads, companies, tags or everything may have
// changed; tells the window of the batch unchanged (an empty one included).
// It wakes neither the writer nor the differ.
void topics_changed(AppState& state, const cloud::Topics& topics);
// Drops the leads snapshot, then tells the window of the topics.
void leads_changed(AppState& state, const cloud::Topics& topics);
void drop_leads_snapshot(AppState& state);

void wake_writer(AppState& state);
void stop_writing(AppState& state, const std::vector<std::string>& ids);
void wake_differ(AppState& state);

}  // namespace state
}  // namespace plovern_lib

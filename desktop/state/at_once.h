#pragma once

// The operations the window's commands answer at once, on the thread that
// delivers the call: each takes one small lock at a time, only to copy or
// change what it guards, and waits on nothing.

#include <stop_token>
#include <string>
#include <vector>

#include "desktop/backup/wire.h"
#include "desktop/cloud/live.h"
#include "desktop/differ/progress.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib {
class AppState;
namespace state {

// Queues "live:" and the message on the change feed's outgoing queue.
Result<void> say(AppState& state, const cloud::Said& said, std::stop_token stop = {});
Result<std::vector<cloud::Presence>> presences(AppState& state, std::stop_token stop = {});
// Where the move of this computer's data to the cloud stands.
Result<backup::BackupStatus> backup(AppState& state, std::stop_token stop = {});
// The differ's latest report; none before its first and when it carried none.
Result<std::optional<differ::progress::Progress>> diff_progress(AppState& state, std::stop_token stop = {});
// Forgets the chosen file of that token and stops the upload of that id;
// true when either was there. Otherwise the id is cancelled in advance.
Result<bool> cancel_upload(AppState& state, const std::string& id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

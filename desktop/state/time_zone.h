#pragma once

// Tells the server which time zone this computer is set to, in the signed-in
// member's settings of the working org, so the member's figures count days
// in it. Silent: nothing is answered, logged or notified.

#include <stop_token>

namespace plovern_lib {
class AppState;
namespace state {

void save_time_zone(AppState& state, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

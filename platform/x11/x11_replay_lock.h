#pragma once

#include <memory>
#include <string>

#include "platform/replay_lock.h"

namespace vellumar {

// The replay lock of one X server, whatever the spelling of its display's
// name and whoever runs the replay: a selection the server arbitrates, owned
// through a connection of the lock's own, which the server frees when that
// connection closes, also when its process is killed.
std::unique_ptr<ReplayLock> OpenX11ReplayLock(const std::string& display_name, const std::string& holder);

}  // namespace vellumar

#pragma once

#include <optional>
#include <string>

#include "engine/core.h"
#include "engine/panel_layout.h"
#include "platform/desktop.h"

namespace vellumar {

// Who shows the hint: each front end has its own last way to stop a run
// (closing the window, Ctrl+C) besides what the desktop lets it see.
enum class FrontEnd { Window, CommandLine };

// How a person stops a recording or a replay on a desktop of these
// abilities, in the words of that front end: the window's status panel, or
// the command line's start line (after "; "). The window shows nothing
// where Esc can be read, since Esc is what its replay has always stopped on.
std::optional<std::string> StopHint(const DesktopAbilities& abilities, Activity activity, FrontEnd front_end);

// The hint a part of the window shows on a desktop of these abilities: the
// layout's, but for Auto where Esc cannot be read, whose second sentence
// (Esc interrupts a replay) gives way to what stops a replay there.
std::string PartHint(const PartLayout& row, const DesktopAbilities& abilities);

}  // namespace vellumar

#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/panel.h"

namespace vellumar {

// The enabled state of some controls, to put back when a command that
// disabled them cannot go on, so the window is never left stuck.
class ControlSnapshot {
public:
    ControlSnapshot(const Panel& panel, std::initializer_list<Control> controls) {
        states_.reserve(controls.size());
        for (Control control : controls) states_.emplace_back(control, panel.IsEnabled(control));
    }

    void Restore(Panel& panel) const {
        for (const auto& [control, enabled] : states_) panel.SetEnabled(control, enabled);
    }

private:
    std::vector<std::pair<Control, bool>> states_;
};

}  // namespace vellumar

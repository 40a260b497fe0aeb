#pragma once

#include <array>
#include <initializer_list>
#include <utility>

#include "engine/panel.h"

namespace vellumar {

// The enabled state of some controls, to put back when a command that
// disabled them cannot go on, so the window is never left stuck.
class ControlSnapshot {
public:
    ControlSnapshot(const Panel& panel, std::initializer_list<Control> controls) {
        for (Control control : controls) states_[count_++] = {control, panel.IsEnabled(control)};
    }

    void Restore(Panel& panel) const {
        for (std::size_t i = 0; i < count_; ++i) panel.SetEnabled(states_[i].first, states_[i].second);
    }

private:
    std::array<std::pair<Control, bool>, 11> states_{};
    std::size_t count_ = 0;
};

}  // namespace vellumar

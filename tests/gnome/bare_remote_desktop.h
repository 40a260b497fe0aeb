#pragma once

#include <string>

struct sd_bus;

namespace vellumar::testing {

// mutter's remote desktop with nothing of the program in between, the
// reference for the replay figures: a session bound to a screen cast of the
// primary monitor whose stream nobody reads, driven with motions that expect
// no answer. Throws std::runtime_error when mutter refuses a step.
class BareRemoteDesktop {
public:
    BareRemoteDesktop();
    ~BareRemoteDesktop();
    BareRemoteDesktop(const BareRemoteDesktop&) = delete;
    BareRemoteDesktop& operator=(const BareRemoteDesktop&) = delete;

    void Move(double x, double y);
    // A press and release of Esc, which GNOME Shell's overview closes on.
    void PressEscape();

private:
    sd_bus* bus_ = nullptr;
    std::string session_;
    std::string stream_;
};

}  // namespace vellumar::testing

#pragma once

#include <optional>
#include <ostream>
#include <string>

struct _XDisplay;

namespace vellumar::testing {

struct ButtonSeen {
    bool press = false;
    unsigned button = 0;  // logical X button
    int root_x = 0;
    int root_y = 0;
    friend bool operator==(const ButtonSeen&, const ButtonSeen&) = default;
};

inline void PrintTo(const ButtonSeen& b, std::ostream* os) {
    *os << (b.press ? "press " : "release ") << b.button << " at " << b.root_x << "," << b.root_y;
}

// A second X client with a window over the whole screen, reporting the button
// presses and releases that reach it, and where they happened.
class ButtonWatcher {
public:
    // Throws std::runtime_error when it cannot connect or show its window.
    explicit ButtonWatcher(const std::string& display_name);
    ~ButtonWatcher();
    ButtonWatcher(const ButtonWatcher&) = delete;
    ButtonWatcher& operator=(const ButtonWatcher&) = delete;

    // The next button event, waiting up to a second for it.
    std::optional<ButtonSeen> Next();

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace vellumar::testing

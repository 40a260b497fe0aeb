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
    // Takes the button events that come until the left (1) and right (3)
    // buttons they leave down are as asked, waiting up to a second; whether
    // they are. At once where they are already.
    bool AwaitHeld(bool left, bool right);

private:
    void Take(const ButtonSeen& seen);

    _XDisplay* display_ = nullptr;
    bool left_ = false;
    bool right_ = false;
};

}  // namespace vellumar::testing

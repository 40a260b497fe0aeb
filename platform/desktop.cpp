#include "platform/desktop.h"

namespace vellumar {

namespace {

// Esc as KeyDown tells it at each call, for a desktop that reads the keys
// without being asked to (Windows).
class KeyDownWatch final : public Watch {
public:
    KeyDownWatch(Desktop& desktop, bool escape) : desktop_(desktop), escape_(escape) {}
    bool EscapePressed() override { return escape_ && desktop_.KeyDown(Key::Escape); }

private:
    Desktop& desktop_;
    bool escape_;
};

}  // namespace

std::unique_ptr<Watch> Desktop::StartWatch(const WatchRequest& request) {
    return std::make_unique<KeyDownWatch>(*this, request.escape && Abilities().watches_escape);
}

}  // namespace vellumar

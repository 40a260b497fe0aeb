#include "platform/simulated/simulated_desktop.h"

#include <utility>

namespace vellumar {

namespace {

// Counts only the change from up to down: Press, Press, Release, Press from an idle button gives
// two presses and leaves it down. The count must come before down is set, or no press would ever
// be counted. Any other action leaves both values alone.
void Apply(ButtonAction action, bool& down, std::uint32_t& presses) {
    if (action == ButtonAction::Press && !down) ++presses;
    if (action == ButtonAction::Press) down = true;
    if (action == ButtonAction::Release) down = false;
}

}  // namespace

class SimulatedDesktop::SimulatedWatch final : public Watch {
public:
    SimulatedWatch(SimulatedDesktop& desktop, const WatchRequest& request) : desktop_(desktop) {
        std::lock_guard lock(desktop_.mutex_);
        desktop_.watched_ = true;
        desktop_.escape_watched_ = request.escape;
        desktop_.watched_each_tick_ = request.pointer_each_tick;
    }
    ~SimulatedWatch() override {
        std::lock_guard lock(desktop_.mutex_);
        desktop_.watched_ = false;
        desktop_.escape_watched_ = false;
        desktop_.watched_each_tick_ = false;
        desktop_.begun_reading_.reset();
    }
    SimulatedWatch(const SimulatedWatch&) = delete;
    SimulatedWatch& operator=(const SimulatedWatch&) = delete;

    bool EscapePressed() override {
        std::lock_guard lock(desktop_.mutex_);
        return desktop_.escape_watched_ && desktop_.abilities_.watches_escape && desktop_.escape_;
    }

private:
    SimulatedDesktop& desktop_;
};

SimulatedDesktop::SimulatedDesktop(std::int32_t width, std::int32_t height) : screen_{width, height} {}

DesktopAbilities SimulatedDesktop::Abilities() const {
    std::lock_guard lock(mutex_);
    return abilities_;
}

PointerReaderOrWhyNot SimulatedDesktop::Reader() {
    std::lock_guard lock(mutex_);
    if (reads_pointer_) return {this, {}};
    return {nullptr, why_no_reader_};
}

PointerReading SimulatedDesktop::ReadPointer() {
    std::lock_guard lock(mutex_);
    PointerReading reading = begun_reading_ ? *std::exchange(begun_reading_, std::nullopt) : ReadNow();
    if (reads_begun_ahead_ && watched_each_tick_) begun_reading_ = ReadNow();
    return reading;
}

PointerReading SimulatedDesktop::ReadNow() {
    PointerReading reading;
    if (!readings_lost_.empty()) {
        reading.lost = readings_lost_;
        return reading;
    }
    if (!position_reads_fail_) reading.position = pointer_;
    reading.left = left_;
    reading.right = right_;
    reading.left_presses = std::exchange(left_presses_, 0);
    reading.right_presses = std::exchange(right_presses_, 0);
    return reading;
}

// The settings that make injections fail have no effect here: a placement always succeeds.
bool SimulatedDesktop::PlacePointer(Pixel target) {
    std::lock_guard lock(mutex_);
    pointer_ = target;
    actions_.push_back({DesktopAction::Kind::Placement, PointerEvent{target}});
    return true;
}

InjectionResult SimulatedDesktop::Inject(const PointerEvent& event) {
    std::lock_guard lock(mutex_);
    // Logged before the checks below, so a refused event still shows in Actions.
    actions_.push_back({DesktopAction::Kind::Injection, event});
    if (!injection_failure_.empty()) return {injection_failure_};
    // An event that carries both a move and a button is refused whole, so its button part does not
    // reach Apply either.
    if (mouse_taken_back_ && event.move_to) return {"The pointer was moved by hand.", true};
    if (event.move_to) pointer_ = *event.move_to;
    Apply(event.left, left_, left_presses_);
    Apply(event.right, right_, right_presses_);
    return {};
}

std::unique_ptr<Watch> SimulatedDesktop::StartWatch(const WatchRequest& request) {
    return std::make_unique<SimulatedWatch>(*this, request);
}

bool SimulatedDesktop::Watched() const {
    std::lock_guard lock(mutex_);
    return watched_;
}

void SimulatedDesktop::SetReadsBegunAhead(bool ahead) {
    std::lock_guard lock(mutex_);
    reads_begun_ahead_ = ahead;
}

void SimulatedDesktop::SetReadingsLost(std::string why) {
    std::lock_guard lock(mutex_);
    readings_lost_ = std::move(why);
}

void SimulatedDesktop::SetReader(bool reads, std::string why_not) {
    std::lock_guard lock(mutex_);
    reads_pointer_ = reads;
    why_no_reader_ = std::move(why_not);
}

bool SimulatedDesktop::EscapeWatched() const {
    std::lock_guard lock(mutex_);
    return escape_watched_;
}

InjectionResult SimulatedDesktop::ConfirmInjected() {
    std::lock_guard lock(mutex_);
    // Counted before the outcome is known, so failed confirmations are included.
    ++confirmations_;
    return {confirmation_failure_};
}

InjectionResult SimulatedDesktop::PrepareReplay(Pixel first_target) {
    std::lock_guard lock(mutex_);
    preparations_.push_back(first_target);
    return {preparation_failure_};
}

bool SimulatedDesktop::KeyDown(Key key) {
    std::lock_guard lock(mutex_);
    // The stored key states survive while the ability is off and show again once it is back.
    if (!abilities_.reads_keys) return false;
    switch (key) {
        case Key::Escape: return escape_;
        case Key::Shift: return shift_;
        case Key::Control: return control_;
    }
    return false;
}

ScreenSize SimulatedDesktop::PrimaryScreen() {
    std::lock_guard lock(mutex_);
    return screen_;
}

void SimulatedDesktop::SetPointer(Pixel position) {
    std::lock_guard lock(mutex_);
    pointer_ = position;
}

Pixel SimulatedDesktop::Pointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}

void SimulatedDesktop::SetButton(MouseButton button, bool down) {
    std::lock_guard lock(mutex_);
    bool& held = button == MouseButton::Left ? left_ : right_;
    // Compares with the old state, so it must run before held changes: setting a button down twice
    // counts one press.
    if (down && !held) ++(button == MouseButton::Left ? left_presses_ : right_presses_);
    held = down;
}

void SimulatedDesktop::Click(MouseButton button) {
    std::lock_guard lock(mutex_);
    // The held state is not touched, so the click shows only in the press count, and a button
    // already held stays held.
    ++(button == MouseButton::Left ? left_presses_ : right_presses_);
}

bool SimulatedDesktop::ButtonDown(MouseButton button) const {
    std::lock_guard lock(mutex_);
    return button == MouseButton::Left ? left_ : right_;
}

void SimulatedDesktop::SetKey(Key key, bool down) {
    std::lock_guard lock(mutex_);
    switch (key) {
        case Key::Escape: escape_ = down; break;
        case Key::Shift: shift_ = down; break;
        case Key::Control: control_ = down; break;
    }
}

void SimulatedDesktop::SetScreenSize(std::int32_t width, std::int32_t height) {
    std::lock_guard lock(mutex_);
    screen_ = {width, height};
}

void SimulatedDesktop::SetAbilities(DesktopAbilities abilities) {
    std::lock_guard lock(mutex_);
    abilities_ = abilities;
}

void SimulatedDesktop::SetPositionReadsFail(bool fail) {
    std::lock_guard lock(mutex_);
    position_reads_fail_ = fail;
}

void SimulatedDesktop::SetMouseTakenBack(bool taken_back) {
    std::lock_guard lock(mutex_);
    mouse_taken_back_ = taken_back;
}

void SimulatedDesktop::SetInjectionFailure(std::string failure) {
    std::lock_guard lock(mutex_);
    injection_failure_ = std::move(failure);
}

void SimulatedDesktop::SetConfirmationFailure(std::string failure) {
    std::lock_guard lock(mutex_);
    confirmation_failure_ = std::move(failure);
}

void SimulatedDesktop::SetPreparationFailure(std::string failure) {
    std::lock_guard lock(mutex_);
    preparation_failure_ = std::move(failure);
}

int SimulatedDesktop::Confirmations() const {
    std::lock_guard lock(mutex_);
    return confirmations_;
}

std::vector<Pixel> SimulatedDesktop::Preparations() const {
    std::lock_guard lock(mutex_);
    return preparations_;
}

std::vector<DesktopAction> SimulatedDesktop::Actions() const {
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so a test can walk through it while another thread goes on
    // injecting.
    return actions_;
}

void SimulatedDesktop::ClearActions() {
    std::lock_guard lock(mutex_);
    // Only this log is emptied; Confirmations and Preparations keep counting from construction.
    actions_.clear();
}

}  // namespace vellumar

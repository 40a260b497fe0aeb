#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace vellumar {

// One thing the program did to the desktop, in order.
struct DesktopAction {
    enum class Kind { Injection, Placement };
    Kind kind = Kind::Injection;
    // Injection: the event as asked; Placement: move_to is the target.
    PointerEvent event;

    friend bool operator==(const DesktopAction&, const DesktopAction&) = default;
};

// An in-memory desktop for tests, with two faces: the Desktop the program uses,
// and an inspection side on which a test sets the pointer, buttons, keys,
// screen size and abilities, makes injections fail, and reads back every
// injected event and placement. It has no edges: every target is kept as
// given, so a test sees exactly what the program asked for.
class SimulatedDesktop final : public Desktop {
public:
    explicit SimulatedDesktop(std::int32_t width = 1024, std::int32_t height = 768);

    std::string Name() const override { return "simulated"; }
    DesktopAbilities Abilities() const override;
    PointerReading ReadPointer() override;
    // Only while SetReadsBegunAhead asks for it.
    void BeginReading() override;
    bool PlacePointer(Pixel target) override;
    InjectionResult Inject(const PointerEvent& event) override;
    InjectionResult ConfirmInjected() override;
    InjectionResult PrepareReplay(Pixel first_target) override;
    bool KeyDown(Key key) override;
    void StartWatching(bool escape) override;
    void StopWatching() override;
    std::string HowToReadPointer() const override;
    ScreenSize PrimaryScreen() override;

    void SetPointer(Pixel position);
    Pixel Pointer() const;
    // Holds a mouse button down or lets it go, as the person would; a press
    // counts towards the next reading's presses. Injected button events
    // change the same state and count the same way.
    void SetButton(MouseButton button, bool down);
    // Presses and lets go again, as a click between two readings.
    void Click(MouseButton button);
    bool ButtonDown(MouseButton button) const;
    void SetKey(Key key, bool down);
    void SetScreenSize(std::int32_t width, std::int32_t height);
    void SetAbilities(DesktopAbilities abilities);
    // While set, ReadPointer gives no position (the buttons still read).
    void SetPositionReadsFail(bool fail);
    // While not empty, every reading says the desktop was lost, for this
    // reason.
    void SetReadingsLost(std::string why);
    void SetHowToReadPointer(std::string how);
    // While set, a reading begun while watched is taken at BeginReading and
    // returned by the next ReadPointer, as the X11 desktop does.
    void SetReadsBegunAhead(bool ahead);
    // Whether a recording or replay watches now, and whether Esc.
    bool Watched() const;
    bool EscapeWatched() const;
    // While not empty, every injection fails with this sentence and changes
    // nothing; it is still logged.
    void SetInjectionFailure(std::string failure);
    // While set, every move injected is refused as the mouse taken back by
    // hand (button-only events still go through, as a release must).
    void SetMouseTakenBack(bool taken_back);
    // While not empty, ConfirmInjected fails with this sentence.
    void SetConfirmationFailure(std::string failure);
    // While not empty, PrepareReplay fails with this sentence.
    void SetPreparationFailure(std::string failure);
    // How many times ConfirmInjected was asked.
    int Confirmations() const;
    // The first targets PrepareReplay was given, in order.
    std::vector<Pixel> Preparations() const;

    std::vector<DesktopAction> Actions() const;
    void ClearActions();

private:
    PointerReading ReadNow();

    mutable std::mutex mutex_;
    Pixel pointer_;
    bool left_ = false;
    bool right_ = false;
    std::uint32_t left_presses_ = 0;
    std::uint32_t right_presses_ = 0;
    bool escape_ = false;
    bool shift_ = false;
    bool control_ = false;
    ScreenSize screen_;
    DesktopAbilities abilities_;
    bool position_reads_fail_ = false;
    std::string readings_lost_;
    std::string how_to_read_pointer_;
    bool watched_ = false;
    bool escape_watched_ = false;
    bool reads_begun_ahead_ = false;
    std::optional<PointerReading> begun_reading_;
    std::string injection_failure_;
    bool mouse_taken_back_ = false;
    std::string confirmation_failure_;
    int confirmations_ = 0;
    std::string preparation_failure_;
    std::vector<Pixel> preparations_;
    std::vector<DesktopAction> actions_;
};

}  // namespace vellumar

#pragma once

#include <cstdint>
#include <memory>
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
// given, so a test sees exactly what the program asked for. It drives no
// real pointer, so no replay lock is taken for it.
class SimulatedDesktop final : public Desktop, public PointerReader {
public:
    explicit SimulatedDesktop(std::int32_t width = 1024, std::int32_t height = 768);

    std::string Name() const override { return "simulated"; }
    DesktopAbilities Abilities() const override;
    bool DrivesSessionPointer() const override { return false; }
    PointerReaderOrWhyNot Reader() override;
    // Reads ahead only while SetReadsBegunAhead asks for it.
    PointerReading ReadPointer() override;
    bool PlacePointer(Pixel target) override;
    InjectionResult Inject(const PointerEvent& event) override;
    InjectionResult ConfirmInjected() override;
    InjectionResult PrepareReplay(Pixel first_target) override;
    bool KeyDown(Key key) override;
    // Esc as set (SetKey), where the abilities say it is watched.
    std::unique_ptr<Watch> StartWatch(const WatchRequest& request) override;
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
    // Whether the desktop has a reader (it has from the start), and where
    // not, why not.
    void SetReader(bool reads, std::string why_not = {});
    // While set and a watch reads each tick, every reading also takes the
    // next one at once, which the next ReadPointer returns, as the X11
    // desktop does.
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
    class SimulatedWatch;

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
    bool reads_pointer_ = true;
    std::string why_no_reader_;
    bool watched_ = false;
    bool escape_watched_ = false;
    bool watched_each_tick_ = false;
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

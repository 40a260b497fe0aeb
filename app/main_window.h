#pragma once

#include <QWidget>
#include <array>
#include <cstddef>
#include <memory>

#include "engine/engine.h"
#include "engine/panel.h"
#include "engine/panel_layout.h"

class QLabel;

namespace vellumar {

// The one window. It builds its controls from the panel's layout
// (engine/panel_layout.h), turns their events into the engine's handlers and
// carries out the engine's requests on them.
class TForm1 final : public QWidget, public Panel {
public:
    // Runs the window's creation (the engine's FormCreate) before returning.
    // replay_lock as for Core.
    TForm1(Desktop& desktop, TimerService& timers, ReplayLock* replay_lock = nullptr);
    ~TForm1() override;

    void SetEnabled(Control control, bool enabled) override;
    bool IsEnabled(Control control) const override;
    void SetText(Text label, const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void SetCaption(const std::string& text) override;
    int SliderPosition(Slider slider) const override;
    void SetSliderMax(Slider slider, int maximum) override;
    void SetSliderMin(Slider slider, int minimum) override;
    void SetSliderSmallChange(Slider slider, int step) override;
    bool LoopChecked() const override;
    int ProgressPosition() const override;
    void SetProgressPosition(int position) override;
    void SetProgressMax(int maximum) override;
    void ShowError(const std::string& message) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::optional<std::string> ExecuteSaveDialog(const std::string& last_name) override;
    std::optional<std::string> ExecuteOpenDialog(const std::string& last_name) override;
    void PostToWindowThread(std::function<void()> task) override;

    const Engine& engine() const { return *engine_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The hints say what the desktop lets stop a replay.
    void CreateControls(const DesktopAbilities& abilities);
    QWidget* CreatePart(const PartLayout& row);
    void ConnectControls();
    void ConnectButton(Part part, void (Engine::*handler)());
    void ConnectSlider(Slider slider, void (Engine::*handler)());
    void EndSliderPresses();
    template <typename Widget>
    Widget* PartWidget(Part part) const {
        return static_cast<Widget*>(parts_[static_cast<std::size_t>(part)]);
    }

    // Owned by the window, as Qt's children.
    std::array<QWidget*, kPartCount> parts_{};
    QLabel* status_panel_ = nullptr;
    bool digits_share_one_width_ = false;

    std::unique_ptr<Engine> engine_;
};

}  // namespace vellumar

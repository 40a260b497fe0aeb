#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "engine/engine.h"
#include "engine/panel.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;

namespace vellumar {

// The one window. It lays out the controls, turns their events into the
// engine's handlers and carries out the engine's requests on them.
class TForm1 final : public QWidget, public Panel {
public:
    // Runs the window's creation (the engine's FormCreate) before returning.
    TForm1(Desktop& desktop, TimerService& timers);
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
    void CreateControls();
    void ConnectControls();
    void ConnectButton(QPushButton* button, void (Engine::*handler)());
    void EndSliderPresses();
    QWidget* Widget(Control control) const;
    QScrollBar* ScrollBar(Slider slider) const;
    QLabel* Label(Text label) const;

    QLabel* label_x_;
    QLabel* label_y_;
    QLabel* label_step_;
    QLabel* label_buttonstate_;
    QLabel* progress_title_;
    QLabel* write_title_;
    QLabel* read_title_;
    QLabel* position_title_;
    QLabel* offset_x_title_;
    QLabel* offset_y_title_;
    QPushButton* start_;
    QPushButton* stop_;
    QPushButton* save_;
    QPushButton* auto_;
    QProgressBar* progress_bar_;
    QScrollBar* read_interval_;
    QScrollBar* write_interval_;
    QScrollBar* auto_position_;
    QScrollBar* offset_x_;
    QScrollBar* offset_y_;
    QCheckBox* loop_;
    QPushButton* load_;
    QStatusBar* status_bar_;
    QLabel* status_panel_;

    std::unique_ptr<Engine> engine_;
};

}  // namespace vellumar

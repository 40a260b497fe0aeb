#pragma once

#include <functional>

#include "engine/slider_model.h"

#include "app_win32/windows_api.h"

namespace vellumar {

// A horizontal SCROLLBAR control whose range and position live in a
// SliderModel, so a change is reported also when a new range moves the
// position, as the engine needs. The control only shows the model.
class ScrollSlider {
public:
    ScrollSlider(HWND bar, int minimum, int maximum, int position);

    HWND Handle() const { return bar_; }
    int Position() const { return model_.Position(); }
    int Minimum() const { return model_.Minimum(); }
    int Maximum() const { return model_.Maximum(); }
    int SmallChange() const { return model_.SmallChange(); }

    void SetPosition(int position);
    void SetMaximum(int maximum);
    void SetMinimum(int minimum);
    void SetSmallChange(int step) { model_.SetSmallChange(step); }

    // Called after every change of the position, with the control already
    // showing it.
    void SetOnChange(std::function<void()> handler) { on_change_ = std::move(handler); }

    // One WM_HSCROLL request of the control (SB_LINELEFT, SB_THUMBTRACK, ...).
    void Scroll(int request);

private:
    void Show() const;

    HWND bar_;
    SliderModel model_;
    std::function<void()> on_change_;
};

}  // namespace vellumar

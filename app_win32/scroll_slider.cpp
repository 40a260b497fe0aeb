#include "app_win32/scroll_slider.h"

namespace vellumar {

ScrollSlider::ScrollSlider(HWND bar, int minimum, int maximum, int position)
    : bar_(bar), model_(minimum, maximum, position) {
    model_.SetOnChange([this](int) {
        Show();
        if (on_change_) on_change_();
    });
    Show();
}

void ScrollSlider::SetPosition(int position) { model_.SetPosition(position); }

void ScrollSlider::SetMaximum(int maximum) {
    model_.SetMaximum(maximum);
    Show();
}

void ScrollSlider::SetMinimum(int minimum) {
    model_.SetMinimum(minimum);
    Show();
}

// The large change is 1, like the small one before a modifier changes it.
void ScrollSlider::Scroll(int request) {
    switch (request) {
        case SB_LINELEFT: model_.Step(-1); break;
        case SB_LINERIGHT: model_.Step(+1); break;
        case SB_PAGELEFT:
            if (Position() > Minimum()) model_.SetPosition(Position() - 1);
            break;
        case SB_PAGERIGHT:
            if (Position() < Maximum()) model_.SetPosition(Position() + 1);
            break;
        case SB_LEFT: model_.SetPosition(model_.Minimum()); break;
        case SB_RIGHT: model_.SetPosition(model_.Maximum()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit track position: the 16 bits in WM_HSCROLL's wParam
            // cannot hold negative offsets or long recordings.
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            if (::GetScrollInfo(bar_, SB_CTL, &info)) model_.SetPosition(info.nTrackPos);
            break;
        }
        default: break;
    }
}

// Page size 0: the thumb covers no range and every position is reachable.
void ScrollSlider::Show() const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = model_.Minimum();
    info.nMax = model_.Maximum();
    info.nPage = 0;
    info.nPos = model_.Position();
    ::SetScrollInfo(bar_, SB_CTL, &info, TRUE);
}

}  // namespace vellumar

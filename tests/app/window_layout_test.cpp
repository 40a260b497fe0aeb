#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

#include "app/hints.h"
#include "tests/app/window_fixture.h"

namespace vellumar::testing {
namespace {

class WindowLayoutTest : public WindowTest {
protected:
    WindowLayoutTest() { Create(); }
};

struct Placement {
    const char* name;
    QRect geometry;
};

TEST_F(WindowLayoutTest, ControlsStandWhereTheDesignPutsThem) {
    const Placement placements[] = {
        {"Start", {152, 8, 91, 25}},
        {"Stop", {152, 32, 91, 25}},
        {"Save", {152, 104, 91, 25}},
        {"Auto", {152, 56, 91, 25}},
        {"Load", {8, 104, 91, 25}},
        {"ProgressBar", {112, 208, 129, 16}},
        {"ReadInterval", {112, 184, 129, 16}},
        {"WriteInterval", {112, 160, 129, 16}},
        {"AutoPosition", {112, 232, 129, 16}},
        {"Offset_x", {112, 256, 129, 16}},
        {"Offset_y", {112, 280, 129, 16}},
        {"Loop", {192, 136, 49, 17}},
        {"StatusBar1", {0, 304, 250, 19}},
    };
    for (const Placement& p : placements) {
        EXPECT_EQ(Find<QWidget>(p.name)->geometry(), p.geometry) << p.name;
    }
}

struct LabelCase {
    const char* name;
    QPoint origin;
    const char* text;
};

TEST_F(WindowLayoutTest, LabelsStartWhereTheDesignPutsThemWithTheirFirstTexts) {
    const LabelCase labels[] = {
        {"Label_x", {8, 16}, "X : "},
        {"Label_y", {8, 48}, "Y :"},
        {"Label_step", {8, 80}, "0 Step"},
        {"Label_buttonstate", {8, 136}, "-----"},
        {"Progress_title", {8, 208}, "Automove Progress"},
        {"Write_title", {8, 160}, "Write : 20ms"},
        {"Read_title", {8, 184}, "Read : 20ms"},
        {"Position_title", {8, 232}, "Automove Position"},
        {"OffsetX_title", {8, 256}, "Offset X: 0"},
        {"OffsetY_title", {8, 280}, "Offset Y: 0"},
    };
    for (const LabelCase& l : labels) {
        const auto* label = Find<QLabel>(l.name);
        EXPECT_EQ(label->pos(), l.origin) << l.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
    }
}

TEST_F(WindowLayoutTest, ButtonTextsCarryTheirMnemonics) {
    const std::pair<const char*, const char*> buttons[] = {
        {"Start", "Reset/Start(&R)"}, {"Stop", "Stop(&S)"}, {"Save", "Save(&V)"},
        {"Auto", "Auto(&A)"},         {"Load", "Load(&L)"},
    };
    for (const auto& [name, text] : buttons) EXPECT_EQ(Find<QPushButton>(name)->text(), text) << name;
    EXPECT_EQ(Find<QCheckBox>("Loop")->text(), "Loop");
    EXPECT_FALSE(Find<QCheckBox>("Loop")->isChecked());
}

TEST_F(WindowLayoutTest, FixedClientAreaWithOnlyTheCloseBox) {
    EXPECT_EQ(form_->size(), QSize(250, 323));
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(WindowLayoutTest, HintsOnButtonsAndSlidersOnly) {
    for (const Hint& hint : kHints) {
        EXPECT_EQ(Find<QWidget>(hint.control)->toolTip(), QString::fromUtf8(hint.text)) << hint.control;
    }
    for (const char* silent : {"Label_x", "Loop", "ProgressBar", "StatusBar1"}) {
        EXPECT_TRUE(Find<QWidget>(silent)->toolTip().isEmpty()) << silent;
    }
}

// The next control that Tab reaches; labels and the progress bar take no focus.
QWidget* NextTabStop(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
}

TEST_F(WindowLayoutTest, TabOrderFollowsTheDesign) {
    const char* order[] = {"Start",        "Stop",     "Save",     "Auto", "ReadInterval", "WriteInterval",
                           "AutoPosition", "Offset_x", "Offset_y", "Loop", "Load"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_EQ(NextTabStop(Find<QWidget>(order[i])), Find<QWidget>(order[i + 1]))
            << order[i] << " -> " << order[i + 1];
    }
}

TEST_F(WindowLayoutTest, SlidersStartWithTheirDesignedRanges) {
    const struct {
        const char* name;
        int minimum, maximum, value;
    } sliders[] = {{"ReadInterval", 5, 100, 20},
                   {"WriteInterval", 5, 100, 20},
                   {"AutoPosition", 0, 100, 0},
                   {"Offset_x", -512, 512, 0},
                   {"Offset_y", -384, 384, 0}};
    for (const auto& s : sliders) {
        const auto* slider = Find<QScrollBar>(s.name);
        EXPECT_EQ(slider->minimum(), s.minimum) << s.name;
        EXPECT_EQ(slider->maximum(), s.maximum) << s.name;
        EXPECT_EQ(slider->value(), s.value) << s.name;
        EXPECT_EQ(slider->singleStep(), 1) << s.name;
        EXPECT_EQ(slider->pageStep(), 1) << s.name;
    }
    const auto* progress = Find<QProgressBar>("ProgressBar");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
}

TEST_F(WindowLayoutTest, JapaneseTextsHaveAFontThatDrawsThem) {
    const QFontMetrics metrics(form_->font());
    EXPECT_EQ(form_->font().pixelSize(), 12);
    for (const Hint& hint : kHints) {
        const QString text = QString::fromUtf8(hint.text);
        for (const QChar c : text)
            EXPECT_TRUE(metrics.inFont(c))
                << hint.control << " U+" << std::hex << static_cast<unsigned>(c.unicode());
    }
}

TEST_F(WindowLayoutTest, NoLabelRunsUnderTheControlBesideIt) {
    for (const char* name : {"Progress_title", "Write_title", "Read_title", "Position_title", "OffsetX_title",
                             "OffsetY_title", "Label_buttonstate"}) {
        const auto* label = Find<QLabel>(name);
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
        for (const char* beside : {"ProgressBar", "WriteInterval", "ReadInterval", "AutoPosition", "Offset_x",
                                   "Offset_y", "Loop"}) {
            EXPECT_FALSE(label->geometry().intersects(Find<QWidget>(beside)->geometry()))
                << name << " / " << beside;
        }
    }
}

TEST_F(WindowLayoutTest, LabelsGrowWithTheirText) {
    form_->SetText(Text::Label_x, "X : -32768(-2147450880)");
    const auto* label = Find<QLabel>("Label_x");
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
}

}  // namespace
}  // namespace vellumar::testing

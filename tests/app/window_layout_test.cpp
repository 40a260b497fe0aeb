// The real widgets, read back, against the layout table they are built from.
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <map>
#include <string>

#include "engine/panel_layout.h"
#include "tests/app/window_fixture.h"

namespace vellumar::testing {
namespace {

class WindowLayoutTest : public WindowTest {
protected:
    // The window is made in the constructor, so a test body starts with form_ filled and the
    // start-up events processed.
    WindowLayoutTest() { Create(); }

    QWidget* Widget(const PartLayout& row) const { return Find<QWidget>(row.name); }
};

// A Title counts as a label too, so the geometry test skips both kinds and the label tests take
// both.
bool IsLabel(const PartLayout& row) { return row.kind == PartKind::Label || row.kind == PartKind::Title; }

TEST_F(WindowLayoutTest, FixedClientAreaWithOnlyTheCloseBox) {
    EXPECT_EQ(form_->size(), QSize(kPanelWidth, kPanelHeight));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(WindowLayoutTest, ControlsStandWhereTheLayoutPutsThem) {
    for (const PartLayout& row : kPanelLayout) {
        // The size of a label follows its text, so only its corner can be compared with the table;
        // the next test does that.
        if (IsLabel(row)) continue;
        EXPECT_EQ(Widget(row)->geometry(),
                  QRect(row.rect.left, row.rect.top, row.rect.width, row.rect.height))
            << row.name;
    }
}

// Start-up writes the interval and offset titles before anyone sees them.
const std::map<std::string, QString> kTextsAfterStartUp = {
    {"Write_title", "Write : 20ms"},
    {"Read_title", "Read : 20ms"},
    {"OffsetX_title", "Offset X: 0"},
    {"OffsetY_title", "Offset Y: 0"},
};

TEST_F(WindowLayoutTest, LabelsStartAtTheirCornerWithTheirFirstTexts) {
    for (const PartLayout& row : kPanelLayout) {
        if (!IsLabel(row)) continue;
        const auto* label = Find<QLabel>(row.name);
        EXPECT_EQ(label->pos(), QPoint(row.rect.left, row.rect.top)) << row.name;
        const auto rewritten = kTextsAfterStartUp.find(row.name);
        // A row found in the map must show the map's text, such as "Read : 20ms" for Read_title; a
        // row that is not there must still show the text of its table row.
        EXPECT_EQ(label->text(),
                  rewritten != kTextsAfterStartUp.end() ? rewritten->second : QString::fromUtf8(row.text))
            << row.name;
        // Only titles are held to the width in their row; other labels may be wider than theirs.
        if (row.kind == PartKind::Title) {
            EXPECT_LE(label->width(), row.rect.width) << row.name;
        }
    }
}

TEST_F(WindowLayoutTest, ButtonTextsCarryTheirMnemonics) {
    for (const PartLayout& row : kPanelLayout) {
        if (row.kind != PartKind::Button && row.kind != PartKind::CheckBox) continue;
        const auto* button = Find<QAbstractButton>(row.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.text)) << row.name;
        // A mnemonic of 0 means no shortcut. Otherwise the letter is made upper case because Qt's
        // key codes for letters equal the upper-case characters: 'l' becomes 'L', 0x4C, which is
        // Qt::Key_L, and Alt is added to it.
        const QKeySequence mnemonic =
            MnemonicOf(row) == 0
                ? QKeySequence()
                : QKeySequence(Qt::ALT | Qt::Key(QChar(MnemonicOf(row)).toUpper().unicode()));
        EXPECT_EQ(button->shortcut(), mnemonic) << row.name;
    }
    EXPECT_FALSE(Find<QCheckBox>("Loop")->isChecked());
}

TEST_F(WindowLayoutTest, HintsAreTheLayouts) {
    for (const PartLayout& row : kPanelLayout) {
        // A null hint stands for no tooltip; a null QString compares equal to an empty one.
        EXPECT_EQ(Widget(row)->toolTip(), row.hint == nullptr ? QString() : QString::fromUtf8(row.hint))
            << row.name;
    }
}

// The next control that Tab reaches.
QWidget* NextTabStop(QWidget* widget) {
    // The focus chain also links widgets that Tab passes over, so the walk goes on until a focus
    // policy has the TabFocus bit. The chain is circular, so the loop relies on at least one
    // widget accepting Tab.
    QWidget* next = widget->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
}

TEST_F(WindowLayoutTest, TabOrderFollowsTheLayout) {
    // Holds the last tab stop, not the last row, so other rows may stand between two stops. With
    // stops A and C and a label B between them, C is compared with the stop that follows A.
    QWidget* previous = nullptr;
    for (const PartLayout& row : kPanelLayout) {
        if (!IsTabStop(row.kind)) {
            EXPECT_FALSE(Widget(row)->focusPolicy() & Qt::TabFocus) << row.name;
            continue;
        }
        if (previous != nullptr) {
            EXPECT_EQ(NextTabStop(previous), Widget(row))
                << previous->objectName().toStdString() << " -> " << row.name;
        }
        previous = Widget(row);
    }
}

TEST_F(WindowLayoutTest, SlidersStartWithTheirRanges) {
    // Start-up sets the offsets from the screen, half of it either way.
    const std::map<std::string, QPoint> kOffsetRanges = {{"Offset_x", {-512, 512}},
                                                         {"Offset_y", {-384, 384}}};
    for (const PartLayout& row : kPanelLayout) {
        if (row.kind != PartKind::Slider) continue;
        const auto* slider = Find<QScrollBar>(row.name);
        const auto offset = kOffsetRanges.find(row.name);
        // The QPoint serves as a pair of minimum and maximum. On the 1024 by 768 desktop the
        // offsets run from -512 to 512 and from -384 to 384, and these replace the limits in the
        // two rows.
        const QPoint range =
            offset != kOffsetRanges.end() ? offset->second : QPoint(row.minimum, row.maximum);
        EXPECT_EQ(slider->minimum(), range.x()) << row.name;
        EXPECT_EQ(slider->maximum(), range.y()) << row.name;
        EXPECT_EQ(slider->value(), row.position) << row.name;
        EXPECT_EQ(slider->singleStep(), 1) << row.name;
        EXPECT_EQ(slider->pageStep(), 1) << row.name;
    }
    // The progress bar is another widget class with no steps to check, so it is read outside the
    // slider loop.
    const PartLayout& progress_row = LayoutOf(Part::ProgressBar);
    const auto* progress = Find<QProgressBar>(progress_row.name);
    EXPECT_EQ(progress->minimum(), progress_row.minimum);
    EXPECT_EQ(progress->maximum(), progress_row.maximum);
    EXPECT_EQ(progress->value(), progress_row.position);
}

// The test above compares the sliders with the table. This one compares them with the interval
// constants, so a table row that drifts away from the constants is noticed.
TEST_F(WindowLayoutTest, BothIntervalSlidersOfferTheIntervalLimits) {
    for (const char* name : {"ReadInterval", "WriteInterval"}) {
        const auto* slider = Find<QScrollBar>(name);
        EXPECT_EQ(slider->minimum(), kMinIntervalMs) << name;
        EXPECT_EQ(slider->maximum(), kMaxIntervalMs) << name;
        EXPECT_EQ(slider->value(), kDefaultIntervalMs) << name;
    }
}

TEST_F(WindowLayoutTest, JapaneseTextsHaveAFontThatDrawsThem) {
    const QFontMetrics metrics(form_->font());
    EXPECT_EQ(form_->font().pixelSize(), 12);
    for (const PartLayout& row : kPanelLayout) {
        const QString hint = Widget(row)->toolTip();
        // Each UTF-16 unit is looked up by itself, so a character above U+FFFF would be tested as
        // two halves. A failure prints the code in hexadecimal, such as U+3042.
        for (const QChar c : hint)
            EXPECT_TRUE(metrics.inFont(c))
                << row.name << " U+" << std::hex << static_cast<unsigned>(c.unicode());
    }
}

TEST_F(WindowLayoutTest, NoLabelRunsUnderAControl) {
    for (const PartLayout& row : kPanelLayout) {
        if (!IsLabel(row)) continue;
        const auto* label = Find<QLabel>(row.name);
        // A label narrower than its size hint would cut off its text, and its small rectangle
        // would let the overlap check below pass.
        EXPECT_GE(label->width(), label->sizeHint().width()) << row.name;
        for (const PartLayout& control : kPanelLayout) {
            if (IsLabel(control)) continue;
            // Two rectangles intersect when they share at least one pixel, so a label may touch
            // the edge of a control.
            EXPECT_FALSE(label->geometry().intersects(Widget(control)->geometry()))
                << row.name << " / " << control.name;
        }
    }
}

TEST_F(WindowLayoutTest, LabelsGrowWithTheirText) {
    form_->SetText(Text::Label_x, "X : -32768(-2147450880)");
    const auto* label = Find<QLabel>("Label_x");
    // Measured after SetText with the label's own font and present text, so a label that kept too
    // small a start-up width fails.
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
}

// Where Esc cannot stop a replay, the Auto button's hint says what does.
class WindowOnAnInjectOnlyDesktopTest : public WindowTest {
protected:
    WindowOnAnInjectOnlyDesktopTest() {
        desktop_.SetReader(false);
        desktop_.SetAbilities({.reads_keys = false, .watches_escape = false, .stops_when_taken_back = true});
        Create();
    }
};

TEST_F(WindowOnAnInjectOnlyDesktopTest, AutoHintSaysWhatStopsAReplay) {
    const QString hint = Find<QWidget>("Auto")->toolTip();
    EXPECT_FALSE(hint.contains(QStringLiteral("ESC"))) << hint.toStdString();
    EXPECT_TRUE(hint.endsWith(QStringLiteral("Move the mouse to stop the replay"))) << hint.toStdString();
}

}  // namespace
}  // namespace vellumar::testing

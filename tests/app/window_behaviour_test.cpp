/*
 * Drives the whole window through its Qt widgets and checks what a person would see, together with
 * what reaches the fixture's desktop and timers. A test first writes the trace and step files it
 * needs into the working directory and then calls Create, because the window takes up the default
 * pair as it starts. From there it clicks, types or moves the slider, and ticks the timers by
 * hand, so a recording or replay advances only as far as the test says. Labels, enabled controls,
 * message boxes and the desktop's recorded actions give the result.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/captions.h"
#include "tests/app/window_fixture.h"

namespace vellumar::testing {
namespace {

using WindowBehaviourTest = WindowTest;

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next call. Binary mode keeps \r\n as written on every platform.
void WriteFile(const char* name, const char* bytes) { std::ofstream(name, std::ios::binary) << bytes; }

QString StatusText(const TForm1& form) { return form.findChild<QLabel*>("StatusPanel0")->text(); }

// Names come back in the order of this list, not of the window's layout, so expected lists must
// follow it. Each name must belong to an existing child, since the lookup is dereferenced
// unchecked.
std::vector<QString> EnabledControls(const TForm1& form) {
    std::vector<QString> enabled;
    for (const char* name : {"Start", "Stop", "Save", "Auto", "Load", "Loop", "WriteInterval", "ReadInterval",
                             "AutoPosition", "Offset_x", "Offset_y"}) {
        if (form.findChild<QWidget*>(name)->isEnabled()) enabled.push_back(name);
    }
    return enabled;
}

TEST_F(WindowBehaviourTest, StartUpWithoutDefaultPair) {
    Create();
    EXPECT_EQ(StatusText(*form_), "No File");
    EXPECT_EQ(EnabledControls(*form_),
              (std::vector<QString>{"Start", "Load", "Loop", "WriteInterval", "ReadInterval"}));
    const auto& captions = kCaptions;
    // The caption is drawn, so the test can only ask that it is one of the known ones.
    EXPECT_NE(std::find(captions.begin(), captions.end(), form_->windowTitle().toStdString()),
              captions.end());
}

TEST_F(WindowBehaviourTest, StartUpWithDefaultPair) {
    // 250 samples are numbered 0 to 249, hence 249 both in the label and as the slider's maximum.
    WriteFile("default.stp", "250\r\n");
    Create();
    EXPECT_EQ(StatusText(*form_), "Default[default.stp]");
    EXPECT_EQ(Find<QLabel>("Label_step")->text(), "249 Steps");
    EXPECT_EQ(Find<QScrollBar>("AutoPosition")->maximum(), 249);
    EXPECT_EQ(EnabledControls(*form_),
              (std::vector<QString>{"Start", "Auto", "Load", "Loop", "WriteInterval", "ReadInterval",
                                    "AutoPosition", "Offset_x", "Offset_y"}));
}

TEST_F(WindowBehaviourTest, LowerCaseZAtTheWindowDrawsAnotherCaption) {
    Create();
    form_->activateWindow();
    form_->setFocus();
    QApplication::processEvents();
    const QString first = form_->windowTitle();
    QTest::keyClick(form_.get(), 'Z', Qt::ShiftModifier);
    EXPECT_EQ(form_->windowTitle(), first);
    // A draw may repeat the caption, so type until it changes.
    bool changed = false;
    for (int i = 0; i < 50 && !changed; ++i) {
        QTest::keyClicks(form_.get(), "z");
        changed = form_->windowTitle() != first;
    }
    EXPECT_TRUE(changed);
}

TEST_F(WindowBehaviourTest, ZTypedWhileAButtonHasTheFocusIsNotTheWindows) {
    Create();
    auto* start = Find<QPushButton>("Start");
    start->setFocus();
    const QString first = form_->windowTitle();
    // A single z could draw the same caption again and hide a draw; twenty make that unlikely.
    for (int i = 0; i < 20; ++i) QTest::keyClicks(start, "z");
    EXPECT_EQ(form_->windowTitle(), first);
}

TEST_F(WindowBehaviourTest, NewRangeThatMovesTheStartSliderPreviewsTheSample) {
    WriteFile("default.stp", "100\r\n");
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "500,500,0\r\n";
    WriteFile("default.trc", lines.c_str());
    Create();
    Find<QScrollBar>("AutoPosition")->setValue(80);
    QApplication::processEvents();
    // Drops whatever the move to 80 placed, so the placement checked below can only come from what
    // follows.
    desktop_.ClearActions();

    QTest::mouseClick(Find<QPushButton>("Start"), Qt::LeftButton);
    // The pointer is set before each tick, so sample i is (i, 2i) and the last of the fifty,
    // number 49, is (49, 98).
    for (int i = 0; i < 50; ++i) {
        desktop_.SetPointer({i, 2 * i});
        timers_.TickAll();
    }
    QTest::mouseClick(Find<QPushButton>("Stop"), Qt::LeftButton);
    QApplication::processEvents();

    // The new range ends at 49, so the slider cannot stay at 80; being pulled back changes its
    // value and so previews sample 49.
    EXPECT_EQ(Find<QScrollBar>("AutoPosition")->value(), 49);
    const auto actions = desktop_.Actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), (DesktopAction{DesktopAction::Kind::Placement, PointerEvent{Pixel{49, 98}}}));
    EXPECT_EQ(Find<QLabel>("Label_step")->text(), "49 Steps");
    EXPECT_EQ(Find<QLabel>("Label_x")->text(), "X : 49(3135)");
    EXPECT_EQ(StatusText(*form_), "Default[default.trc]");
}

TEST_F(WindowBehaviourTest, AFailingPreviewShowsTheErrorBoxAndTheWindowStaysUsable) {
    WriteFile("default.stp", "3\r\n");
    WriteFile("default.trc", "1,2,0\r\n1,x,0\r\n");
    Create();
    // Samples count from 0, so value 1 is the trace's second line, which has x where a number
    // belongs.
    const auto boxes = AnsweringModalBoxes([&] { Find<QScrollBar>("AutoPosition")->setValue(1); });
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].contains("default.trc", Qt::CaseInsensitive)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("2")) << boxes[0].toStdString();
    EXPECT_TRUE(Find<QPushButton>("Start")->isEnabled());
    EXPECT_TRUE(Find<QScrollBar>("AutoPosition")->isEnabled());
}

struct Ending {
    const char* name;
    const char* started_by;
    // Expected after five ticks: a recording only reads the pointer, while the replayed trace has
    // the left button down in every sample.
    bool holds_left_button;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class WindowEndTest : public WindowTest, public ::testing::WithParamInterface<Ending> {};

// However the window ends, its end stops the running timer and lets go of any
// button a replay holds, since presses made for the replay outlive the program.
TEST_P(WindowEndTest, StopsTheTimerAndLetsGoOfTheButtons) {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += std::to_string(500 + i) + ",400,1\r\n";
    WriteFile("default.trc", lines.c_str());
    WriteFile("default.stp", "20\r\n");
    Create();
    Find<QCheckBox>("Loop")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(GetParam().started_by), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) timers_.TickAll();
    // Without these two checks the test could pass with nothing running and no button held.
    ASSERT_EQ(timers_.RunningCount(), 1U);
    ASSERT_EQ(desktop_.ButtonDown(MouseButton::Left), GetParam().holds_left_button);

    // The desktop and the timers belong to the fixture and outlive the window, so they can still
    // be asked afterwards.
    form_.reset();

    EXPECT_EQ(timers_.RunningCount(), 0U);
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Left));
    EXPECT_FALSE(desktop_.ButtonDown(MouseButton::Right));
}

INSTANTIATE_TEST_SUITE_P(Running, WindowEndTest,
                         ::testing::Values(Ending{"DuringARecording", "Start", false},
                                           Ending{"DuringAReplay", "Auto", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every step of a held slider fails here, since the trace file cannot be read.
// The box ends the press, so the slider's repeat does not bring a box after
// every OK.
TEST_F(WindowBehaviourTest, HoldingTheStartSliderOnAFailingPreviewGivesOneBox) {
    // Fifty samples leave the slider room up to 49, so a step to the right is not stopped by the
    // end of the range.
    WriteFile("default.stp", "50\r\n");
    // A directory under the trace's name cannot be read as a file, even by a user whom file
    // permissions do not hold back.
    std::filesystem::create_directory("default.trc");
    Create();
    auto* slider = Find<QScrollBar>("AutoPosition");
    const QPoint right_arrow(slider->width() - 3, slider->height() / 2);
    const auto boxes = AnsweringModalBoxes([&] {
        QTest::mousePress(slider, Qt::LeftButton, {}, right_arrow);
        // Several times the slider's repeat delay, with the button still held.
        QTest::qWait(1500);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, right_arrow);
    });
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].contains("default.trc", Qt::CaseInsensitive)) << boxes[0].toStdString();
    EXPECT_FALSE(slider->isSliderDown());

    const auto next =
        AnsweringModalBoxes([&] { QTest::mouseClick(slider, Qt::LeftButton, {}, right_arrow); });
    EXPECT_EQ(next.size(), 1U) << "a new press of the slider tries again";
}

TEST_F(WindowBehaviourTest, LoadOfATraceWithoutStepFileShowsTheMessageBox) {
    WriteFile("default.stp", "2\r\n");
    WriteFile("lonely.trc", "1,1,0\r\n");
    Create();
    // The open dialog is modal too; once it is up, the name is typed into it.
    QTimer typist;
    // The click on Load does not return while the dialog is open, so the typing has to come from a
    // timer that fires inside the dialog's own event loop.
    QObject::connect(&typist, &QTimer::timeout, [&typist] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // This is the object name inside Qt's own file dialog; a native dialog has no such child.
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (name == nullptr || !name->isVisible()) return;
        // Stopped before typing, so that the name goes in once even if the key events let the
        // timer fire again.
        typist.stop();
        QTest::keyClicks(name, "lonely.trc");
        QTest::keyClick(name, Qt::Key_Return);
    });
    typist.start(10);
    const auto boxes =
        AnsweringModalBoxes([&] { QTest::mouseClick(Find<QPushButton>("Load"), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0], QString::fromUtf8("Cannot Open Error!: ファイルが不正です"));
    EXPECT_EQ(StatusText(*form_), "FOpen ERROR[Invalid File]");
    // The failed load takes away the replay the default step file had offered, yet the engine
    // keeps the earlier trace name.
    EXPECT_FALSE(Find<QPushButton>("Auto")->isEnabled());
    EXPECT_EQ(form_->engine().TraceFileName(), "default.trc");
}

}  // namespace
}  // namespace vellumar::testing

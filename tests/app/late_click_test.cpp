// Clicks that reach a button after the window has moved on: a mnemonic
// presses its button at once and clicks it 100 ms later, and in between
// another mnemonic, the mouse or the button's own state may have changed what
// the window allows.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/app/window_fixture.h"

namespace vellumar::testing {
namespace {

// Long enough for every click an animated click has pending to arrive.
constexpr int kClickDelayPassedMs = 300;

// Cancels every file dialog that opens, but only after it has been up long
// enough for pending clicks to arrive inside its loop.
class FileDialogCanceller {
public:
    FileDialogCanceller() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (!opened_.isValid()) opened_.start();
            if (opened_.elapsed() < kClickDelayPassedMs) return;
            ++dialogs_;
            opened_.invalidate();
            dialog->reject();
        });
        poll_.start(10);
    }

    int Dialogs() const { return dialogs_; }

private:
    QTimer poll_;
    QElapsedTimer opened_;
    int dialogs_ = 0;
};

class LateClickTest : public WindowTest {
protected:
    // The default pair of 50 samples and Loop checked, as a person would set
    // it up for a replay that runs until Esc.
    void CreateReadyToReplay() {
        std::ofstream trace("default.trc", std::ios::binary);
        for (int i = 0; i < 50; ++i) trace << 400 + 7 * i << "," << 200 + 5 * i << ",0\r\n";
        trace.close();
        std::ofstream("default.stp", std::ios::binary) << "50\r\n";
        Create();
        Find<QCheckBox>("Loop")->setChecked(true);
    }

    // What the handlers that ran have left: "recording", "replaying", "file
    // dialog" and "default pair written", joined by "+", or "nothing".
    std::string Seen() const {
        std::string seen;
        const auto note = [&seen](bool happened, const char* what) {
            if (happened) seen += (seen.empty() ? "" : "+") + std::string(what);
        };
        note(form_->engine().State() == Activity::Recording, "recording");
        note(form_->engine().State() == Activity::Replaying, "replaying");
        note(dialogs_.Dialogs() > 0, dialogs_.Dialogs() == 1 ? "file dialog" : "file dialogs");
        std::ifstream step_file("default.stp", std::ios::binary);
        note(std::string(std::istreambuf_iterator<char>(step_file), {}) != "50\r\n", "default pair written");
        return seen.empty() ? "nothing" : seen;
    }

    FileDialogCanceller dialogs_;
};

struct ClickPair {
    const char* first;   // clicked by its mnemonic
    const char* second;  // by its mnemonic, or by the mouse
    bool second_by_mouse;
    const char* seen;
};

void PrintTo(const ClickPair& pair, std::ostream* out) {
    *out << pair.first << " by mnemonic, then " << pair.second
         << (pair.second_by_mouse ? " by mouse" : " by mnemonic");
}

class ClickPairTest : public LateClickTest, public ::testing::WithParamInterface<ClickPair> {};

// Whichever click is delivered first wins; the other arrives for a button the
// first one disabled, or inside the first one's file dialog, and is dropped.
TEST_P(ClickPairTest, OnlyTheFirstDeliveredClickActs) {
    CreateReadyToReplay();
    Find<QPushButton>(GetParam().first)->animateClick();
    auto* second = Find<QPushButton>(GetParam().second);
    if (GetParam().second_by_mouse) {
        QTest::mouseClick(second, Qt::LeftButton);
    } else {
        second->animateClick();
    }
    QTest::qWait(kClickDelayPassedMs);
    EXPECT_EQ(Seen(), GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    IdleWithALoopedPair, ClickPairTest,
    ::testing::Values(
        ClickPair{"Auto", "Start", false, "replaying"}, ClickPair{"Start", "Auto", false, "recording"},
        ClickPair{"Start", "Load", false, "recording"}, ClickPair{"Auto", "Load", false, "replaying"},
        ClickPair{"Load", "Start", false, "file dialog"}, ClickPair{"Load", "Auto", false, "file dialog"},
        ClickPair{"Auto", "Auto", false, "replaying"}, ClickPair{"Start", "Start", false, "recording"},
        // The mouse's click is delivered at once, before the mnemonic's.
        ClickPair{"Auto", "Start", true, "recording"}, ClickPair{"Start", "Auto", true, "replaying"},
        ClickPair{"Load", "Auto", true, "replaying"}, ClickPair{"Start", "Load", true, "file dialog"},
        ClickPair{"Auto", "Load", true, "file dialog"}),
    [](const auto& info) {
        return std::string(info.param.first) + "Then" + info.param.second +
               (info.param.second_by_mouse ? "ByMouse" : "");
    });

struct LateClick {
    const char* button;
    const char* clicked_before;  // by the mouse, to reach the state where the button is offered; or null
    const char* seen_before;     // what that click left
    const char* seen_after;      // what the button's own click leaves when it acts
};

void PrintTo(const LateClick& click, std::ostream* out) { *out << click.button; }

class DisabledMeanwhileTest : public LateClickTest, public ::testing::WithParamInterface<LateClick> {};

TEST_P(DisabledMeanwhileTest, AClickThatArrivesForADisabledButtonIsDropped) {
    CreateReadyToReplay();
    if (GetParam().clicked_before != nullptr) {
        // Comma-separated: Save is offered only once a recording has stopped.
        std::stringstream names(GetParam().clicked_before);
        for (std::string name; std::getline(names, name, ',');) {
            QTest::mouseClick(Find<QPushButton>(name.c_str()), Qt::LeftButton);
        }
    }
    auto* button = Find<QPushButton>(GetParam().button);
    button->setEnabled(true);
    button->animateClick();
    button->setEnabled(false);
    QTest::qWait(kClickDelayPassedMs);
    EXPECT_EQ(Seen(), GetParam().seen_before) << "the click for the disabled button acted";

    button->setEnabled(true);
    button->animateClick();
    QTest::qWait(kClickDelayPassedMs);
    EXPECT_EQ(Seen(), GetParam().seen_after) << "the same click for the enabled button";
}

INSTANTIATE_TEST_SUITE_P(EveryButton, DisabledMeanwhileTest,
                         ::testing::Values(LateClick{"Start", nullptr, "nothing", "recording"},
                                           LateClick{"Stop", "Start", "recording", "default pair written"},
                                           LateClick{"Save", "Start,Stop", "default pair written",
                                                     "file dialog+default pair written"},
                                           LateClick{"Auto", nullptr, "nothing", "replaying"},
                                           LateClick{"Load", nullptr, "nothing", "file dialog"}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace vellumar::testing

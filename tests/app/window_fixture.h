#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/simulated/simulated_desktop.h"
#include "tests/engine/stepped_timer_service.h"
#include "tests/support/working_folder.h"

namespace vellumar::testing {

// The real window on the simulated desktop, created in a fresh working folder.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    void Create();
    template <typename Widget>
    Widget* Find(const char* name) const {
        auto* widget = form_->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Answers every modal box that opens while body runs with OK and returns
    // their texts.
    template <typename Body>
    std::vector<QString> AnsweringModalBoxes(Body&& body);

    WorkingFolder working_folder_{"vellumar-window-"};
    SimulatedDesktop desktop_{1024, 768};
    SteppedTimerService timers_;
    std::unique_ptr<TForm1> form_;

private:
    void StartAnsweringModalBoxes(std::vector<QString>& texts);
    void StopAnsweringModalBoxes();

    std::unique_ptr<QTimer> poll_;
};

template <typename Body>
std::vector<QString> WindowTest::AnsweringModalBoxes(Body&& body) {
    std::vector<QString> texts;
    StartAnsweringModalBoxes(texts);
    body();
    StopAnsweringModalBoxes();
    return texts;
}

}  // namespace vellumar::testing

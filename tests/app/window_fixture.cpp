/*
 * Builds the window under test, answers its modal boxes from a polling timer and runs the test
 * program. Create must come before any widget lookup, since form_ is empty until then.
 */
#include "tests/app/window_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace vellumar::testing {

WindowTest::WindowTest() = default;

WindowTest::~WindowTest() { form_.reset(); }

void WindowTest::Create() {
    form_ = std::make_unique<TForm1>(desktop_, timers_);
    form_->show();
    QApplication::processEvents();
}

void WindowTest::StartAnsweringModalBoxes(std::vector<QString>& texts) {
    poll_ = std::make_unique<QTimer>();
    // A modal box runs its own event loop, so this timer keeps firing inside it and can close the
    // box that blocks the caller.
    QObject::connect(poll_.get(), &QTimer::timeout, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->windowTitle() + ": " + box->text());
            box->accept();
        }
    });
    poll_->start(10);
}

void WindowTest::StopAnsweringModalBoxes() { poll_.reset(); }

}  // namespace vellumar::testing

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

#include "app/hints.h"
#include "engine/interval_limits.h"

namespace vellumar {

namespace {

constexpr int kClientWidth = 250;
constexpr int kClientHeight = 323;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// MS PGothic, which the window's layout is made for, or the nearest Japanese
// sans font a Linux desktop has (docs/behaviour.md, "The window's font").
// Only installed families are named: fontconfig would otherwise answer a
// missing family with a Latin-only substitute before the next name is tried.
QFont WindowFont() {
    const QStringList preferred = {QStringLiteral("ＭＳ Ｐゴシック"),  QStringLiteral("MS PGothic"),
                                   QStringLiteral("IPAPGothic"),       QStringLiteral("IPAGothic"),
                                   QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")};
    const QStringList installed = QFontDatabase::families();
    QFont font;
    for (const QString& family : preferred) {
        if (installed.contains(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPixelSize(12);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

// The fixed titles left of the sliders are laid out for MS PGothic;
// where the font at hand is wider they are narrowed to end before the slider
// instead of running under it.
void NarrowToFit(QLabel* label, int room) {
    QFont font = label->font();
    for (int stretch = 99; label->sizeHint().width() > room && stretch >= 80; --stretch) {
        font.setStretch(stretch);
        label->setFont(font);
    }
    label->adjustSize();
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 91, 25);
    button->setAutoDefault(false);
    return button;
}

QScrollBar* MakeSlider(QWidget* parent, const char* name, int left, int top, int minimum, int maximum,
                       int position) {
    auto* slider = new QScrollBar(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setGeometry(left, top, 129, 16);
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

}  // namespace

TForm1::TForm1(Desktop& desktop, TimerService& timers)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(WindowFont());
    setFixedSize(kClientWidth, kClientHeight);
    // Clicking the window's background gives it the focus, which is where a
    // typed z redraws the caption.
    setFocusPolicy(Qt::ClickFocus);
    CreateControls();
    engine_ = std::make_unique<Engine>(*this, desktop, timers);
    ConnectControls();
    engine_->FormCreate();
}

// The one place where the window's end is handled: the close box, a signal
// and the window destroyed from outside all close it, which ends the
// program's loop, after which the window is destroyed. Here the timers stop
// and a replay lets go of its buttons.
TForm1::~TForm1() { engine_->FormDestroy(); }

void TForm1::CreateControls() {
    label_x_ = MakeLabel(this, "Label_x", 8, 16, "X : ");
    label_y_ = MakeLabel(this, "Label_y", 8, 48, "Y :");
    label_step_ = MakeLabel(this, "Label_step", 8, 80, "0 Step");
    label_buttonstate_ = MakeLabel(this, "Label_buttonstate", 8, 136, "-----");
    progress_title_ = MakeLabel(this, "Progress_title", 8, 208, "Automove Progress");
    write_title_ = MakeLabel(this, "Write_title", 8, 160, "Write_title");
    read_title_ = MakeLabel(this, "Read_title", 8, 184, "Read_title");
    position_title_ = MakeLabel(this, "Position_title", 8, 232, "Automove Position");
    offset_x_title_ = MakeLabel(this, "OffsetX_title", 8, 256, "OffsetX_title");
    offset_y_title_ = MakeLabel(this, "OffsetY_title", 8, 280, "OffsetY_title");
    constexpr int kRoomLeftOfSliders = 112 - 8 - 2;
    NarrowToFit(progress_title_, kRoomLeftOfSliders);
    NarrowToFit(position_title_, kRoomLeftOfSliders);

    start_ = MakeButton(this, "Start", 152, 8, "Reset/Start(&R)");
    stop_ = MakeButton(this, "Stop", 152, 32, "Stop(&S)");
    save_ = MakeButton(this, "Save", 152, 104, "Save(&V)");
    auto_ = MakeButton(this, "Auto", 152, 56, "Auto(&A)");

    progress_bar_ = new QProgressBar(this);
    progress_bar_->setObjectName(QStringLiteral("ProgressBar"));
    progress_bar_->setGeometry(112, 208, 129, 16);
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);

    read_interval_ =
        MakeSlider(this, "ReadInterval", 112, 184, kMinIntervalMs, kMaxIntervalMs, kDefaultIntervalMs);
    write_interval_ =
        MakeSlider(this, "WriteInterval", 112, 160, kMinIntervalMs, kMaxIntervalMs, kDefaultIntervalMs);
    auto_position_ = MakeSlider(this, "AutoPosition", 112, 232, 0, 100, 0);
    offset_x_ = MakeSlider(this, "Offset_x", 112, 256, 0, 0, 0);
    offset_y_ = MakeSlider(this, "Offset_y", 112, 280, 0, 0, 0);

    loop_ = new QCheckBox(QStringLiteral("Loop"), this);
    loop_->setObjectName(QStringLiteral("Loop"));
    loop_->setGeometry(192, 136, 49, 17);

    load_ = MakeButton(this, "Load", 8, 104, "Load(&L)");

    // The one panel takes the whole bar so that status texts such as a chosen
    // file name can be read in full.
    status_bar_ = new QStatusBar(this);
    status_bar_->setObjectName(QStringLiteral("StatusBar1"));
    status_bar_->setGeometry(0, 304, kClientWidth, 19);
    status_bar_->setSizeGripEnabled(false);
    status_panel_ = new QLabel(status_bar_);
    status_panel_->setObjectName(QStringLiteral("StatusPanel0"));
    status_panel_->setMinimumWidth(50);
    status_bar_->addWidget(status_panel_, 1);

    setTabOrder(start_, stop_);
    setTabOrder(stop_, save_);
    setTabOrder(save_, auto_);
    setTabOrder(auto_, read_interval_);
    setTabOrder(read_interval_, write_interval_);
    setTabOrder(write_interval_, auto_position_);
    setTabOrder(auto_position_, offset_x_);
    setTabOrder(offset_x_, offset_y_);
    setTabOrder(offset_y_, loop_);
    setTabOrder(loop_, load_);

    for (const Hint& hint : kHints) {
        findChild<QWidget*>(QString::fromLatin1(hint.control))->setToolTip(QString::fromUtf8(hint.text));
    }
}

void TForm1::ConnectControls() {
    ConnectButton(start_, &Engine::StartClick);
    ConnectButton(stop_, &Engine::StopClick);
    ConnectButton(save_, &Engine::SaveClick);
    ConnectButton(auto_, &Engine::AutoClick);
    ConnectButton(load_, &Engine::LoadClick);
    Engine& engine = *engine_;
    connect(read_interval_, &QScrollBar::valueChanged, this, [&engine] { engine.ReadIntervalChange(); });
    connect(write_interval_, &QScrollBar::valueChanged, this, [&engine] { engine.WriteIntervalChange(); });
    connect(auto_position_, &QScrollBar::valueChanged, this, [&engine] { engine.AutoPositionChange(); });
    connect(offset_x_, &QScrollBar::valueChanged, this, [&engine] { engine.Offset_xChange(); });
    connect(offset_y_, &QScrollBar::valueChanged, this, [&engine] { engine.Offset_yChange(); });
}

// A mnemonic presses its button at once and delivers the click 100 ms later,
// whatever happened in between: another mnemonic's or the mouse's handler may
// have disabled the button, or opened a box or dialog whose loop the click
// now arrives in. Such a click is one no person could have made, and the
// handler would run in a state the window never allows, so it is dropped.
void TForm1::ConnectButton(QPushButton* button, void (Engine::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, button, handler] {
        if (button->isEnabled() && QApplication::activeModalWidget() == nullptr) (engine_.get()->*handler)();
    });
}

// A scroll bar held down repeats its step on a timer until it sees the mouse
// button come up. Once a box or dialog is open, that release goes to the box,
// so the press is ended here: otherwise each repeat that fails again brings a
// box of its own, one after every OK. A release is what ends every part of the
// press (the repeat, the sunken arrow, a dragged thumb); a scroll bar that is
// not pressed ignores it.
void TForm1::EndSliderPresses() {
    for (QScrollBar* slider : {read_interval_, write_interval_, auto_position_, offset_x_, offset_y_}) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &release);
    }
}

QWidget* TForm1::Widget(Control control) const {
    switch (control) {
        case Control::Start: return start_;
        case Control::Stop: return stop_;
        case Control::Save: return save_;
        case Control::Auto: return auto_;
        case Control::Load: return load_;
        case Control::Loop: return loop_;
        case Control::WriteInterval: return write_interval_;
        case Control::ReadInterval: return read_interval_;
        case Control::AutoPosition: return auto_position_;
        case Control::Offset_x: return offset_x_;
        case Control::Offset_y: return offset_y_;
    }
    return nullptr;
}

QScrollBar* TForm1::ScrollBar(Slider slider) const {
    switch (slider) {
        case Slider::ReadInterval: return read_interval_;
        case Slider::WriteInterval: return write_interval_;
        case Slider::AutoPosition: return auto_position_;
        case Slider::Offset_x: return offset_x_;
        case Slider::Offset_y: return offset_y_;
    }
    return nullptr;
}

QLabel* TForm1::Label(Text label) const {
    switch (label) {
        case Text::Label_x: return label_x_;
        case Text::Label_y: return label_y_;
        case Text::Label_step: return label_step_;
        case Text::Label_buttonstate: return label_buttonstate_;
        case Text::Write_title: return write_title_;
        case Text::Read_title: return read_title_;
        case Text::OffsetX_title: return offset_x_title_;
        case Text::OffsetY_title: return offset_y_title_;
    }
    return nullptr;
}

void TForm1::SetEnabled(Control control, bool enabled) { Widget(control)->setEnabled(enabled); }

bool TForm1::IsEnabled(Control control) const { return Widget(control)->isEnabled(); }

// Labels grow with their text, so live texts are never clipped.
void TForm1::SetText(Text label, const std::string& text) {
    QLabel* widget = Label(label);
    widget->setText(Q(text));
    widget->adjustSize();
}

void TForm1::SetStatus(const std::string& text) { status_panel_->setText(Q(text)); }

void TForm1::SetCaption(const std::string& text) { setWindowTitle(Q(text)); }

int TForm1::SliderPosition(Slider slider) const { return ScrollBar(slider)->value(); }

// QScrollBar reports a value moved by a new range through valueChanged, which
// reaches the engine's change handler before these return.
void TForm1::SetSliderMax(Slider slider, int maximum) { ScrollBar(slider)->setMaximum(maximum); }

void TForm1::SetSliderMin(Slider slider, int minimum) { ScrollBar(slider)->setMinimum(minimum); }

void TForm1::SetSliderSmallChange(Slider slider, int step) { ScrollBar(slider)->setSingleStep(step); }

bool TForm1::LoopChecked() const { return loop_->isChecked(); }

int TForm1::ProgressPosition() const { return progress_bar_->value(); }

void TForm1::SetProgressPosition(int position) { progress_bar_->setValue(position); }

void TForm1::SetProgressMax(int maximum) { progress_bar_->setMaximum(maximum); }

void TForm1::ShowError(const std::string& message) {
    EndSliderPresses();
    QMessageBox::critical(this, QStringLiteral("Vellumar10"), Q(message));
}

void TForm1::ShowMessage(const std::string& text, const std::string& caption) {
    EndSliderPresses();
    QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok, this);
    box.exec();
}

namespace {

std::optional<std::string> RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                         const std::string& last_name) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("TraceLog(*.trc)"));
    // Qt's own dialog behaves the same on every desktop, and neither dialog
    // asks before overwriting or insists that the file exists.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (!last_name.empty()) dialog.selectFile(QString::fromStdString(last_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace

std::optional<std::string> TForm1::ExecuteSaveDialog(const std::string& last_name) {
    EndSliderPresses();
    return RunFileDialog(this, QFileDialog::AcceptSave, last_name);
}

std::optional<std::string> TForm1::ExecuteOpenDialog(const std::string& last_name) {
    EndSliderPresses();
    return RunFileDialog(this, QFileDialog::AcceptOpen, last_name);
}

void TForm1::PostToWindowThread(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// Without key preview only the window itself, not a control in it, sees keys.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (focusWidget() == nullptr || focusWidget() == this) {
        const QString text = event->text();
        if (text.size() == 1 && text.at(0).unicode() < 0x80) {
            engine_->FormKeyPress(static_cast<char>(text.at(0).unicode()));
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vellumar

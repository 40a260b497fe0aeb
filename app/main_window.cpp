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
#include <stdexcept>

#include "app/piecewise_label.h"
#include "engine/stop_hint.h"

namespace vellumar {

namespace {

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

// Whether every digit of the font is as wide as every other, so that a text
// whose digits alone changed keeps its width.
bool DigitsShareOneWidth(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != width) return false;
    }
    return true;
}

// Whether the new text is the old one with only digits changed in place.
bool OnlyDigitsChanged(const QString& before, const QString& after) {
    if (before.size() != after.size()) return false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && !(before[i].isDigit() && after[i].isDigit())) return false;
    }
    return true;
}

}  // namespace

TForm1::TForm1(Desktop& desktop, TimerService& timers, ReplayLock* replay_lock)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromLatin1(kFormCaption));
    setWindowTitle(QString::fromLatin1(kFormCaption));
    setFont(WindowFont());
    digits_share_one_width_ = DigitsShareOneWidth(font());
    setFixedSize(kPanelWidth, kPanelHeight);
    // Clicking the window's background gives it the focus, which is where a
    // typed z redraws the caption.
    setFocusPolicy(Qt::ClickFocus);
    CreateControls(desktop.Abilities());
    engine_ = std::make_unique<Engine>(*this, desktop, timers, replay_lock);
    ConnectControls();
    engine_->FormCreate();
}

// The one place where the window's end is handled: the close box, a signal
// and the window destroyed from outside all close it, which ends the
// program's loop, after which the window is destroyed. Here the timers stop
// and a replay lets go of its buttons.
TForm1::~TForm1() { engine_->FormDestroy(); }

void TForm1::CreateControls(const DesktopAbilities& abilities) {
    QWidget* previous_tab_stop = nullptr;
    for (const PartLayout& row : kPanelLayout) {
        QWidget* widget = CreatePart(row);
        if (row.kind == PartKind::Label || row.kind == PartKind::Title) {
            widget->move(row.rect.left, row.rect.top);
        } else {
            widget->setGeometry(row.rect.left, row.rect.top, row.rect.width, row.rect.height);
        }
        widget->setObjectName(QString::fromLatin1(row.name));
        if (row.hint != nullptr) widget->setToolTip(QString::fromStdString(PartHint(row, abilities)));
        if (IsTabStop(row.kind)) {
            if (previous_tab_stop != nullptr) setTabOrder(previous_tab_stop, widget);
            previous_tab_stop = widget;
        }
        parts_[static_cast<std::size_t>(row.part)] = widget;
    }
}

QWidget* TForm1::CreatePart(const PartLayout& row) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
        case PartKind::Button: {
            auto* button = new QPushButton(text, this);
            button->setAutoDefault(false);
            return button;
        }
        case PartKind::CheckBox: return new QCheckBox(text, this);
        case PartKind::Slider: {
            auto* slider = new QScrollBar(Qt::Horizontal, this);
            slider->setRange(row.minimum, row.maximum);
            slider->setValue(row.position);
            slider->setSingleStep(1);
            slider->setPageStep(1);
            slider->setFocusPolicy(Qt::StrongFocus);
            return slider;
        }
        case PartKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setRange(row.minimum, row.maximum);
            bar->setValue(row.position);
            bar->setTextVisible(false);
            return bar;
        }
        case PartKind::Label:
        case PartKind::Title: {
            if (row.kind == PartKind::Title) {
                auto* title = new QLabel(text, this);
                NarrowToFit(title, row.rect.width);
                return title;
            }
            auto* label = new PiecewiseLabel(text, this);
            label->adjustSize();
            return label;
        }
        case PartKind::StatusBar: {
            // The one panel takes the whole bar so that status texts such as a
            // chosen file name can be read in full.
            auto* bar = new QStatusBar(this);
            bar->setSizeGripEnabled(false);
            status_panel_ = new QLabel(bar);
            status_panel_->setObjectName(QStringLiteral("StatusPanel0"));
            status_panel_->setMinimumWidth(50);
            bar->addWidget(status_panel_, 1);
            return bar;
        }
    }
    throw std::logic_error("a part of an unknown kind");
}

void TForm1::ConnectControls() {
    ConnectButton(Part::Start, &Engine::StartClick);
    ConnectButton(Part::Stop, &Engine::StopClick);
    ConnectButton(Part::Save, &Engine::SaveClick);
    ConnectButton(Part::Auto, &Engine::AutoClick);
    ConnectButton(Part::Load, &Engine::LoadClick);
    ConnectSlider(Slider::ReadInterval, &Engine::ReadIntervalChange);
    ConnectSlider(Slider::WriteInterval, &Engine::WriteIntervalChange);
    ConnectSlider(Slider::AutoPosition, &Engine::AutoPositionChange);
    ConnectSlider(Slider::Offset_x, &Engine::Offset_xChange);
    ConnectSlider(Slider::Offset_y, &Engine::Offset_yChange);
}

void TForm1::ConnectSlider(Slider slider, void (Engine::*handler)()) {
    connect(PartWidget<QScrollBar>(PartOf(slider)), &QScrollBar::valueChanged, this,
            [this, handler] { (engine_.get()->*handler)(); });
}

// A mnemonic presses its button at once and delivers the click 100 ms later,
// whatever happened in between: another mnemonic's or the mouse's handler may
// have disabled the button, or opened a box or dialog whose loop the click
// now arrives in. Such a click is one no person could have made, and the
// handler would run in a state the window never allows, so it is dropped.
void TForm1::ConnectButton(Part part, void (Engine::*handler)()) {
    auto* button = PartWidget<QPushButton>(part);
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
    for (const PartLayout& row : kPanelLayout) {
        if (row.kind != PartKind::Slider) continue;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(parts_[static_cast<std::size_t>(row.part)], &release);
    }
}

void TForm1::SetEnabled(Control control, bool enabled) {
    PartWidget<QWidget>(PartOf(control))->setEnabled(enabled);
}

bool TForm1::IsEnabled(Control control) const { return PartWidget<QWidget>(PartOf(control))->isEnabled(); }

// Labels grow with their text, so live texts are never clipped. An unchanged
// text (the position while the pointer rests) costs nothing, and a count that
// only changed its digits keeps the label's size without measuring the text
// again: only its repaint lays the text out.
void TForm1::SetText(Text label, const std::string& text) {
    auto* widget = PartWidget<QLabel>(PartOf(label));
    const QString shown = Q(text);
    const QString before = widget->text();
    if (before == shown) return;
    widget->setText(shown);
    if (!(digits_share_one_width_ && OnlyDigitsChanged(before, shown))) widget->adjustSize();
}

void TForm1::SetStatus(const std::string& text) { status_panel_->setText(Q(text)); }

void TForm1::SetCaption(const std::string& text) { setWindowTitle(Q(text)); }

int TForm1::SliderPosition(Slider slider) const { return PartWidget<QScrollBar>(PartOf(slider))->value(); }

// QScrollBar reports a value moved by a new range through valueChanged, which
// reaches the engine's change handler before these return.
void TForm1::SetSliderMax(Slider slider, int maximum) {
    PartWidget<QScrollBar>(PartOf(slider))->setMaximum(maximum);
}

void TForm1::SetSliderMin(Slider slider, int minimum) {
    PartWidget<QScrollBar>(PartOf(slider))->setMinimum(minimum);
}

void TForm1::SetSliderSmallChange(Slider slider, int step) {
    PartWidget<QScrollBar>(PartOf(slider))->setSingleStep(step);
}

bool TForm1::LoopChecked() const { return PartWidget<QCheckBox>(Part::Loop)->isChecked(); }

int TForm1::ProgressPosition() const { return PartWidget<QProgressBar>(Part::ProgressBar)->value(); }

void TForm1::SetProgressPosition(int position) {
    PartWidget<QProgressBar>(Part::ProgressBar)->setValue(position);
}

void TForm1::SetProgressMax(int maximum) { PartWidget<QProgressBar>(Part::ProgressBar)->setMaximum(maximum); }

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

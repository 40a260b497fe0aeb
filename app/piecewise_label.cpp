#include "app/piecewise_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace vellumar {

PiecewiseLabel::PiecewiseLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

const PiecewiseLabel::Piece& PiecewiseLabel::PieceFor(const QString& characters) {
    auto found = pieces_.find(characters);
    if (found == pieces_.end()) {
        QStaticText text(characters);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font());
        found = pieces_.insert(characters, Piece{text, QFontMetricsF(font()).horizontalAdvance(characters)});
    }
    return *found;
}

void PiecewiseLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) pieces_.clear();
    QLabel::changeEvent(event);
}

// Whether QLabel would draw the text as one line from the left of the label,
// vertically centred, in the label's own colour: the one look drawn here.
bool PiecewiseLabel::DrawnAsOneLeftLine(const QString& shown) const {
    const bool plain_look = isEnabled() && frameWidth() == 0 && margin() == 0 && indent() <= 0;
    const bool left_line =
        alignment() == (Qt::AlignLeft | Qt::AlignVCenter) && layoutDirection() == Qt::LeftToRight;
    const bool one_run = !shown.isRightToLeft() && !shown.contains(u'\n') && !shown.contains(u'\t');
    return plain_look && left_line && one_run;
}

// Any other look is left to QLabel.
void PiecewiseLabel::paintEvent(QPaintEvent* event) {
    const QString shown = text();
    if (!DrawnAsOneLeftLine(shown)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    painter.setClipRect(room);
    QPointF at(room.left(), room.top() + (room.height() - QFontMetricsF(font()).height()) / 2);
    for (qsizetype begin = 0; begin < shown.size();) {
        qsizetype end = begin + 1;
        if (!shown[begin].isDigit()) {
            while (end < shown.size() && !shown[end].isDigit()) ++end;
        }
        const Piece& piece = PieceFor(shown.mid(begin, end - begin));
        painter.drawStaticText(at, piece.text);
        at.rx() += piece.advance;
        begin = end;
    }
}

}  // namespace vellumar

#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>

namespace vellumar {

// A one-line plain-text label that draws its text from pieces laid out once:
// each digit on its own and each run of other characters whole. A count whose
// digits change a few times a second is then drawn without laying out and
// shaping its text at every repaint, which is most of what a repaint costs.
class PiecewiseLabel final : public QLabel {
public:
    PiecewiseLabel(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Piece {
        QStaticText text;
        qreal advance = 0;
    };
    bool DrawnAsOneLeftLine(const QString& shown) const;
    const Piece& PieceFor(const QString& characters);

    QHash<QString, Piece> pieces_;
};

}  // namespace vellumar

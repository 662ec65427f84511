#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <optional>
#include <utility>

#include "engine/models.h"
#include "ui/style/tabular_figures.h"

namespace pestrel {

// The home screen's countdown: the remaining time in the mode's countdown figures, scaled into a box 2.3 times as
// wide as high, with the progress hairline under it once a session has started. Tap and long press are the
// screen's.
class CountdownView final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownView(QWidget* parent = nullptr);

    void setValues(const QString& text, FeedbackMode mode, double progress, bool showHairline);
    QString text() const { return text_; }
    // The countdown box for the current size (see the box rule in boxFor).
    QRectF box() const;
    // The box of an area of `size`: height = H - 12 (H - 14 with the hairline), at least 0, at most
    // W * 0.66 / 2.3; width = 2.3 x height; centred in the area.
    static QRectF boxFor(QSizeF size, bool showHairline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The countdown's characters, each drawn once at the current size and colour. Text this large is filled as
    // outlines on every draw, most of the cost of a repaint; a new second then only copies images.
    struct GlyphImages {
        QFont font;
        QColor color;
        qreal dpr = 0;
        QHash<char16_t, std::pair<QImage, QPointF>> images;  // the image and where it sits from the pen position
    };
    // Where `text` goes in the current box: its figures at the size that fits, the start of its baseline, and the
    // room kept around each character for strokes that reach past its advance.
    struct TextPlacement {
        TabularFigures figures;
        QPointF origin;
        qreal pad;
    };
    TextPlacement placement(const QString& text) const;
    // How many device pixels of the hairline `progress` fills.
    long fillPixels(double progress) const;
    // The cells of the characters that differ when `after` replaces `before` and every other character stays where
    // it was; nothing when the text moves (another length, a separator changed).
    std::optional<QRegion> changedCells(const QString& before, const QString& after) const;
    void drawText(QPainter& painter, const TextPlacement& placed);

    GlyphImages glyphs_;
    QString text_;
    FeedbackMode mode_ = FeedbackMode::taunt;
    double progress_ = 0;
    bool hairline_ = false;
};

}  // namespace pestrel
